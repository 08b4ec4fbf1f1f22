#ifndef BPTSEG_TEST_BINDING_NATIVE_HOST_H
#define BPTSEG_TEST_BINDING_NATIVE_HOST_H

// What a host process does with a native library, on each system the jar
// carries a library for: load it as the JVM would, find its entry points,
// unload it, and count the threads of the process.

#include <string>

#ifdef _WIN32
#include <windows.h>
// After windows.h, whose types it uses.
#include <tlhelp32.h>
#else
#include <dirent.h>
#include <dlfcn.h>
#endif

namespace bptseg::host {

#ifdef _WIN32

inline void* openLibrary(const char* path, std::string& error) {
    HMODULE module = LoadLibraryA(path);
    if (module == nullptr) {
        error = "LoadLibrary failed with error " + std::to_string(GetLastError());
    }
    return reinterpret_cast<void*>(module);
}

inline void* findSymbol(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

inline bool closeLibrary(void* library) {
    return FreeLibrary(static_cast<HMODULE>(library)) != 0;
}

// Windows unloads a DLL as soon as its last reference goes.
constexpr bool unloadsOnLastClose = true;

// Whether the file is still mapped into the process.
inline bool stillMapped(const char* path) {
    HMODULE module = nullptr;
    return GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, path, &module) != 0;
}

inline int threadCount() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return -1;
    }
    int count = 0;
    THREADENTRY32 entry;
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        count += entry.th32OwnerProcessID == GetCurrentProcessId();
    }
    CloseHandle(snapshot);
    return count;
}

#else

inline void* openLibrary(const char* path, std::string& error) {
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        error = dlerror();
    }
    return library;
}

inline void* findSymbol(void* library, const char* name) {
    return dlsym(library, name);
}

inline bool closeLibrary(void* library) {
    return dlclose(library) == 0;
}

// glibc keeps a library mapped after its last dlclose when it defines unique
// symbols, as a statically linked C++ runtime does.
constexpr bool unloadsOnLastClose = false;

// Whether the file is still mapped into the process.
inline bool stillMapped(const char* path) {
    void* library = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (library != nullptr) {
        dlclose(library);
    }
    return library != nullptr;
}

inline int threadCount() {
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) {
        return -1;
    }
    int count = 0;
    while (const dirent* entry = readdir(tasks)) {
        count += entry->d_name[0] != '.';
    }
    closedir(tasks);
    return count;
}

#endif

}  // namespace bptseg::host

#endif
