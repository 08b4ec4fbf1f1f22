#include <windows.h>

#include <malloc.h>

#include <cstdint>
#include <string>
#include <thread>

#include "storage/runtime/platform.h"

namespace bptseg::platform {

std::size_t pageBytes() {
    static const std::size_t page = [] {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        return static_cast<std::size_t>(info.dwPageSize);
    }();
    return page;
}

void* mapPages(std::size_t bytes, std::size_t alignment, std::size_t lead) {
    // Windows cannot give back part of a reservation: for an alignment beyond
    // its own (64 KB), one alignment more is reserved, and only the aligned
    // part is committed, so that only that part counts against the system's
    // commit limit; the whole reservation goes back together.
    if (lead == 0 && alignment <= 65536) {
        return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    }
    void* reserved = VirtualAlloc(nullptr, bytes + alignment, MEM_RESERVE, PAGE_NOACCESS);
    if (reserved == nullptr) {
        return nullptr;
    }
    const auto begin = reinterpret_cast<std::uintptr_t>(reserved);
    const std::uintptr_t start = (begin + lead + alignment - 1) / alignment * alignment - lead;
    void* committed =
        VirtualAlloc(reinterpret_cast<void*>(start), bytes, MEM_COMMIT, PAGE_READWRITE);
    if (committed == nullptr) {
        VirtualFree(reserved, 0, MEM_RELEASE);
    }
    return committed;
}

void unmapPages(void* start, std::size_t) {
    MEMORY_BASIC_INFORMATION info;
    if (VirtualQuery(start, &info, sizeof info) != 0) {
        VirtualFree(info.AllocationBase, 0, MEM_RELEASE);
    }
}

void adviseHugePages(void*, std::size_t) {}

void adviseSmallPages(void*, std::size_t) {}

void* alignedAllocate(std::size_t bytes, std::size_t alignment) {
    return _aligned_malloc(bytes, alignment);
}

void alignedFree(void* block) {
    _aligned_free(block);
}

int processorCount() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) != 0 && process != 0) {
        return __builtin_popcountll(static_cast<unsigned long long>(process));
    }
    const unsigned count = std::thread::hardware_concurrency();
    return count > 0 ? static_cast<int>(count) : 1;
}

void nameCurrentThread(const char* name) {
    // SetThreadDescription came with Windows 10 (1607); older systems go
    // without the names.
    using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    static const auto setDescription = reinterpret_cast<SetDescription>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
    if (setDescription != nullptr) {
        const std::wstring wide(name, name + std::char_traits<char>::length(name));
        setDescription(GetCurrentThread(), wide.c_str());
    }
}

}  // namespace bptseg::platform
