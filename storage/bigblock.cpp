#include "storage/bigblock.h"

#include <sys/mman.h>

#include <cstdlib>

#include "storage/threadpool.h"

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

namespace {

constexpr std::size_t kSmallPage = std::size_t{4} << 10;

}  // namespace

void prefaultFreshBytes(void* begin, std::size_t bytes) {
    unsigned char* const bytesAt = static_cast<unsigned char*>(begin);
    parallelForRange(bytes, kBigBlockAlignment, [&](int, std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; i += kSmallPage) {
            bytesAt[i] = 0;
        }
    });
}
