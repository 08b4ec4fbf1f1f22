#include "storage/runtime/bigblock.h"

#include <cstdint>
#include <cstring>

#include "storage/runtime/platform.h"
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
    return bptseg::platform::pageBytes();
}

std::uintptr_t roundDown(std::uintptr_t value, std::uintptr_t unit) {
    return value / unit * unit;
}

std::uintptr_t roundUp(std::uintptr_t value, std::uintptr_t unit) {
    return roundDown(value + unit - 1, unit);
}

// From malloc, the data `alignment`-aligned (at least kHeaderBytes).
void* heapBlock(std::size_t bytes, std::size_t alignment, bool zero) {
    void* start = bptseg::platform::alignedAllocate(alignment + bytes, alignment);
    if (start == nullptr) {
        return nullptr;
    }
    if (zero) {
        std::memset(start, 0, alignment + bytes);
    }
    return withHeader(start, alignment, 0);
}

// A mapping of its own for the block, its data `alignment`-aligned (a page or
// a huge page). Data aligned beyond a page starts one page into the mapping,
// the header at the end of that page; otherwise the header starts the mapping.
void* mappedBlock(std::size_t bytes, std::uintptr_t alignment) {
    const std::uintptr_t page = pageBytes();
    const std::size_t offset = alignment > page ? page : kHeaderBytes;
    const std::size_t length = roundUp(offset + bytes, page);
    void* start = bptseg::platform::mapPages(length, alignment, alignment > page ? page : 0);
    if (start == nullptr) {
        return nullptr;
    }
    return withHeader(start, offset, length);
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
        bptseg::platform::adviseHugePages(block, roundDown(bytes, kBigBlockAlignment));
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
        bptseg::platform::adviseSmallPages(header.start, header.mappedBytes);
    }
    return block;
}

void releaseBigBlock(void* block) {
    if (block == nullptr) {
        return;
    }
    const BlockHeader header = *headerOf(block);
    if (header.mappedBytes == 0) {
        bptseg::platform::alignedFree(header.start);
    } else {
        bptseg::platform::unmapPages(header.start, header.mappedBytes);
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
