#ifndef BPTSEG_STORAGE_BIGBLOCK_H
#define BPTSEG_STORAGE_BIGBLOCK_H

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>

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

// An array of n elements of a trivial type T in such a block, uninitialised,
// freed with the owner; std::bad_alloc (as from new) if the heap has none.
// Per-query scratch of a large photograph: on huge pages its random reads
// miss the TLB far less, and taking it costs a few page faults, not one per
// 4 KB.
struct BigBlockFree {
    void operator()(void* block) const { std::free(block); }
};
template <class T>
using BigArray = std::unique_ptr<T[], BigBlockFree>;

template <class T>
BigArray<T> allocateBigArray(std::size_t n) {
    void* block = allocateBigBlock(n > 0 ? n * sizeof(T) : 1);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return BigArray<T>(static_cast<T*>(block));
}

#endif
