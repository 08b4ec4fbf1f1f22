#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <thread>

#include "storage/runtime/platform.h"

namespace bptseg::platform {

std::size_t pageBytes() {
    static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return page;
}

void* mapPages(std::size_t bytes, std::size_t alignment, std::size_t lead) {
    // Mapped one alignment longer than asked when the kernel's own alignment
    // (a page) is not enough; what is left over on either side is unmapped.
    const std::size_t extra = alignment > pageBytes() ? alignment : 0;
    const std::size_t length = bytes + extra;
    void* mapping =
        mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) {
        return nullptr;
    }
    const auto begin = reinterpret_cast<std::uintptr_t>(mapping);
    const std::uintptr_t start =
        extra > 0 ? (begin + lead + alignment - 1) / alignment * alignment - lead : begin;
    if (start > begin) {
        munmap(mapping, start - begin);
    }
    if (begin + length > start + bytes) {
        munmap(reinterpret_cast<void*>(start + bytes), begin + length - (start + bytes));
    }
    return reinterpret_cast<void*>(start);
}

void unmapPages(void* start, std::size_t bytes) {
    munmap(start, bytes);
}

void adviseHugePages(void* start, std::size_t bytes) {
    // The kernel honours the advice in its "madvise" and "always" modes of
    // transparent huge pages and refuses it harmlessly otherwise.
    madvise(start, bytes, MADV_HUGEPAGE);
}

void adviseSmallPages(void* start, std::size_t bytes) {
    madvise(start, bytes, MADV_NOHUGEPAGE);
}

void* alignedAllocate(std::size_t bytes, std::size_t alignment) {
    void* block = nullptr;
    return posix_memalign(&block, alignment, bytes) == 0 ? block : nullptr;
}

void alignedFree(void* block) {
    std::free(block);
}

int processorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) {
            return count;
        }
    }
    const unsigned count = std::thread::hardware_concurrency();
    return count > 0 ? static_cast<int>(count) : 1;
}

void nameCurrentThread(const char* name) {
    pthread_setname_np(pthread_self(), name);
}

}  // namespace bptseg::platform
