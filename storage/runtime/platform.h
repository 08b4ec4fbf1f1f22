#ifndef BPTSEG_STORAGE_RUNTIME_PLATFORM_H
#define BPTSEG_STORAGE_RUNTIME_PLATFORM_H

#include <cstddef>

// What the library asks of the operating system beyond the C++ standard
// library: memory mapped page by page, the processors it may use, and names
// for its threads. One implementation per system: platform_posix.cpp (Linux)
// and platform_windows.cpp.
namespace bptseg::platform {

// The size of a small page, in bytes.
std::size_t pageBytes();

// A mapping of `bytes` bytes (a multiple of pageBytes()) of zero pages that
// become resident only where written, placed so that start + lead is a
// multiple of `alignment` (a power of two, at least a page; lead a multiple
// of a page below it); null if the system has no memory for it.
void* mapPages(std::size_t bytes, std::size_t alignment, std::size_t lead);

// Gives back a whole mapping of mapPages (its start and length).
void unmapPages(void* start, std::size_t bytes);

// Hints for the page size of [start, start + bytes): huge pages for data
// touched at random all over, small ones for sparse data. Ignored where the
// system offers no such advice (Windows grants large pages only to
// privileged processes, and then without paging them).
void adviseHugePages(void* start, std::size_t bytes);
void adviseSmallPages(void* start, std::size_t bytes);

// Memory of the C heap whose start is a multiple of `alignment` (a power of
// two, at least sizeof(void*)), or null; given back with alignedFree.
void* alignedAllocate(std::size_t bytes, std::size_t alignment);
void alignedFree(void* block);

// The processors this process may run on (at least 1).
int processorCount();

// Names the calling thread for debuggers and thread dumps, where the system
// lets it.
void nameCurrentThread(const char* name);

}  // namespace bptseg::platform

#endif
