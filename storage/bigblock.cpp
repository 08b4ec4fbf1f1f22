#include "storage/bigblock.h"

#include <sys/mman.h>

#include <cstdlib>

void* allocateBigBlock(std::size_t bytes) {
    if (bytes < kBigBlockMinBytes) {
        return std::malloc(bytes);
    }
    void* block = nullptr;
    if (posix_memalign(&block, kBigBlockAlignment, bytes) != 0) {
        return nullptr;
    }
    // Only whole huge pages can be backed by one; the advice is a hint, and
    // a kernel without transparent huge pages refuses it harmlessly.
    const std::size_t whole = bytes / kBigBlockAlignment * kBigBlockAlignment;
    madvise(block, whole, MADV_HUGEPAGE);
    return block;
}
