/*
 * Reads the process's resident size and its peak from the status file the Linux kernel keeps, and
 * restarts that peak. A result of 0 means that the file or the field could not be read.
 */
#include "memory.h"

#include <malloc.h>

#include <cstdio>
#include <cstring>

namespace {

std::size_t statusField(const char* name) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr) {
        return 0;
    }
    char line[256];
    std::size_t kib = 0;
    const std::size_t n = std::strlen(name);
    while (std::fgets(line, sizeof line, f) != nullptr) {
        // The colon check stops a longer field name with the same beginning from matching.
        if (std::strncmp(line, name, n) == 0 && line[n] == ':') {
            std::sscanf(line + n + 1, "%zu", &kib);
            break;
        }
    }
    std::fclose(f);
    return kib * 1024;
}

}  // namespace

std::size_t residentBytes() {
    return statusField("VmRSS");
}

std::size_t peakResidentBytes() {
    return statusField("VmHWM");
}

void resetPeakResident() {
    malloc_trim(0);
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}
