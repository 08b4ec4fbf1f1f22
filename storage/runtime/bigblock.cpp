#include "storage/runtime/bigblock.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "storage/runtime/threadpool.h"

namespace {

// Just before every block: where its memory starts and, for a mapping, how
// long the mapping is (0 for memory from malloc).
struct BlockHeader {
    void* start;
    std::size_t mappedBytes;
};
// The data starts this far into the memory, which keeps it on a cache line.
constexpr std::size_t kHeaderBytes = 64;
static_assert(sizeof(BlockHeader) <= kHeaderBytes, "the header fits before the data");

BlockHeader* headerOf(void* block) {
    return static_cast<BlockHeader*>(block) - 1;
}

void* withHeader(void* start, std::size_t offset, std::size_t mappedBytes) {
    void* block = static_cast<unsigned char*>(start) + offset;
    *headerOf(block) = BlockHeader{start, mappedBytes};
    return block;
}

std::uintptr_t pageBytes() {
    static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    return page;
}

std::uintptr_t roundDown(std::uintptr_t value, std::uintptr_t unit) {
    return value / unit * unit;
}

std::uintptr_t roundUp(std::uintptr_t value, std::uintptr_t unit) {
    return roundDown(value + unit - 1, unit);
}

// From malloc, the data `alignment`-aligned (at least kHeaderBytes).
void* heapBlock(std::size_t bytes, std::size_t alignment, bool zero) {
    void* start = nullptr;
    if (posix_memalign(&start, alignment, alignment + bytes) != 0) {
        return nullptr;
    }
    if (zero) {
        std::memset(start, 0, alignment + bytes);
    }
    return withHeader(start, alignment, 0);
}

// A mapping of its own for the block, its data `alignment`-aligned (a page or
// a huge page); what the alignment left over on either side is unmapped again.
void* mappedBlock(std::size_t bytes, std::uintptr_t alignment) {
    const std::uintptr_t page = pageBytes();
    // The data starts at most one alignment past the mapping's start.
    const std::size_t length =
        roundUp(kHeaderBytes + bytes, page) + (alignment > page ? alignment : 0);
    void* mapping =
        mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) {
        return nullptr;
    }
    const auto begin = reinterpret_cast<std::uintptr_t>(mapping);
    const std::uintptr_t data =
        alignment > page ? roundUp(begin + kHeaderBytes, alignment) : begin + kHeaderBytes;
    const std::uintptr_t start = roundDown(data - kHeaderBytes, page);
    const std::uintptr_t end = roundUp(data + bytes, page);
    if (start > begin) {
        munmap(mapping, start - begin);
    }
    if (begin + length > end) {
        munmap(reinterpret_cast<void*>(end), begin + length - end);
    }
    return withHeader(reinterpret_cast<void*>(start), data - start, end - start);
}

bool tooLarge(std::size_t bytes) {
    return bytes > SIZE_MAX / 2;
}

}  // namespace

void* allocateBigBlock(std::size_t bytes) {
    if (tooLarge(bytes)) {
        return nullptr;
    }
    if (bytes < kMappedBlockMinBytes) {
        return heapBlock(bytes, kHeaderBytes, false);
    }
    if (!kBigBlocksMapped) {
        return heapBlock(bytes, bytes < kBigBlockMinBytes ? kHeaderBytes : kBigBlockAlignment,
                         false);
    }
    if (bytes < kBigBlockMinBytes) {
        return mappedBlock(bytes, pageBytes());
    }
    void* block = mappedBlock(bytes, kBigBlockAlignment);
    if (block != nullptr) {
        // Only whole huge pages can be backed by one; the advice is a hint,
        // and a kernel without transparent huge pages refuses it harmlessly.
        madvise(block, roundDown(bytes, kBigBlockAlignment), MADV_HUGEPAGE);
    }
    return block;
}

void* allocateSparseBlock(std::size_t bytes) {
    if (tooLarge(bytes)) {
        return nullptr;
    }
    if (!kBigBlocksMapped || bytes < kMappedBlockMinBytes) {
        return heapBlock(bytes, kHeaderBytes, true);
    }
    void* block = mappedBlock(bytes, pageBytes());
    if (block != nullptr) {
        const BlockHeader& header = *headerOf(block);
        madvise(header.start, header.mappedBytes, MADV_NOHUGEPAGE);
    }
    return block;
}

void releaseBigBlock(void* block) {
    if (block == nullptr) {
        return;
    }
    const BlockHeader header = *headerOf(block);
    if (header.mappedBytes == 0) {
        std::free(header.start);
    } else {
        munmap(header.start, header.mappedBytes);
    }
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
