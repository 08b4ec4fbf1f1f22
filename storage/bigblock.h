#ifndef BPTSEG_STORAGE_BIGBLOCK_H
#define BPTSEG_STORAGE_BIGBLOCK_H

#include <cstddef>

// Large per-image blocks (region, link and heap records) are touched at
// random all through a build; on transparent huge pages their translations
// fit the processor's TLB. A block of at least kBigBlockMinBytes is aligned to
// a 2 MB huge-page boundary and advised with madvise(MADV_HUGEPAGE), which the
// kernel honours when its mode is "madvise" or "always" and ignores (or
// refuses, without transparent huge pages at all) otherwise; smaller blocks
// come from malloc as they are. Either way the block is given back with
// std::free, and the contents are the same: only the page size differs.
constexpr std::size_t kBigBlockAlignment = std::size_t{2} << 20;
constexpr std::size_t kBigBlockMinBytes = std::size_t{4} << 20;

// A block of `bytes` (> 0) bytes, uninitialised, or null if the heap has none.
void* allocateBigBlock(std::size_t bytes);

// Makes the pages of [begin, begin + bytes) resident now, on the library's
// pool, by writing a zero byte into every 4 KB of it: for the part of a fresh
// block that a sequential pass would otherwise fault in page by page (each
// fault of a huge page zeroes 2 MB on the faulting thread). Only bytes whose
// contents are not defined yet may be passed; the bytes written are 0.
void prefaultFreshBytes(void* begin, std::size_t bytes);

#endif
