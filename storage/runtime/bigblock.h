#ifndef BPTSEG_STORAGE_RUNTIME_BIGBLOCK_H
#define BPTSEG_STORAGE_RUNTIME_BIGBLOCK_H

#include <cstddef>
#include <memory>
#include <new>

// The per-image blocks of a build (region, link and heap records, the tree's
// nodes and leaf lists, the sparse tables) are mapped from the kernel one by
// one instead of being carved from the C heap:
// - a block given back is back with the system at once. The C heap keeps
//   freed blocks below its adaptive mapping threshold (which follows the
//   largest block freed, up to 32 MB) and hands that memory out again to
//   later blocks, so on a small photo a build would hold the blocks of the
//   earlier phases too, and calloc would have to clear such memory;
// - a sparse block starts as untouched zero pages and becomes resident only
//   where it is written; it is kept on small pages, where one write costs
//   one page, not 2 MB;
// - the huge-page advice of a block ends with the block and never reaches
//   other data that later takes its addresses.
// A block of at least kBigBlockMinBytes starts on a 2 MB boundary and its
// whole 2 MB pages are advised with madvise(MADV_HUGEPAGE): such blocks are
// touched at random all through a build, and on huge pages their
// translations fit the processor's TLB. The kernel honours the advice in its
// "madvise" and "always" modes and ignores or refuses it otherwise; the
// contents are the same either way, only the page size differs. Blocks below
// kMappedBlockMinBytes (where a mapping of its own would round the block up
// to a page) come from malloc, and so does every block under
// AddressSanitizer, which then sees leaks and overruns of them.
//
// Every block goes back with releaseBigBlock, whatever its size.
constexpr std::size_t kBigBlockAlignment = std::size_t{2} << 20;
constexpr std::size_t kBigBlockMinBytes = std::size_t{4} << 20;
constexpr std::size_t kMappedBlockMinBytes = std::size_t{128} << 10;
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kBigBlocksMapped = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kBigBlocksMapped = false;
#else
constexpr bool kBigBlocksMapped = true;
#endif
#else
constexpr bool kBigBlocksMapped = true;
#endif

// A block of `bytes` (> 0) bytes, uninitialised, or null if there is no memory.
void* allocateBigBlock(std::size_t bytes);
// A block of `bytes` (> 0) zero bytes whose pages become resident only where
// written, or null if there is no memory.
void* allocateSparseBlock(std::size_t bytes);
// Gives back a block of either kind; null is ignored.
void releaseBigBlock(void* block);

// Deleter for a std::unique_ptr that owns such a block.
struct BigBlockRelease {
    void operator()(void* block) const { releaseBigBlock(block); }
};

// An array of n elements of a trivial type T in such a block, uninitialised,
// given back with the owner; std::bad_alloc (as from new) if there is no
// memory. Per-query scratch of a large photograph: on huge pages its random
// reads miss the TLB far less, and taking it costs a few page faults, not one
// per 4 KB.
template <class T>
using BigArray = std::unique_ptr<T[], BigBlockRelease>;

template <class T>
BigArray<T> allocateBigArray(std::size_t n) {
    void* block = allocateBigBlock(n > 0 ? n * sizeof(T) : 1);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return BigArray<T>(static_cast<T*>(block));
}

// Makes the pages of [begin, begin + bytes) resident now, on the library's
// pool, by writing a zero byte into every 4 KB of it: for the part of a fresh
// block that a sequential pass would otherwise fault in page by page (each
// fault of a huge page zeroes 2 MB on the faulting thread). Only bytes whose
// contents are not defined yet may be passed; the bytes written are 0.
void prefaultFreshBytes(void* begin, std::size_t bytes);

#endif
