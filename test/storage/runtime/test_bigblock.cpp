#include "storage/runtime/bigblock.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

const std::size_t kSizes[] = {1,
                              4096,
                              kMappedBlockMinBytes - 1,
                              kMappedBlockMinBytes,
                              kMappedBlockMinBytes + 12345,
                              kBigBlockMinBytes - 1,
                              kBigBlockMinBytes,
                              kBigBlockMinBytes + 12345,
                              3 * kBigBlockAlignment};

// Every block holds its full size, big ones start on a huge-page boundary,
// and blocks of every size go back with releaseBigBlock.
TEST(BigBlock, EveryBlockHoldsItsSizeAndBigOnesStartOnAHugePageBoundary) {
    for (std::size_t bytes : kSizes) {
        auto* block = static_cast<unsigned char*>(allocateBigBlock(bytes));
        ASSERT_NE(block, nullptr) << bytes;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 64, 0u) << bytes;
        if (bytes >= kBigBlockMinBytes) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % kBigBlockAlignment, 0u) << bytes;
        }
        std::memset(block, 0xA5, bytes);
        EXPECT_EQ(block[0], 0xA5);
        EXPECT_EQ(block[bytes - 1], 0xA5);
        releaseBigBlock(block);
    }
    releaseBigBlock(nullptr);
}

// A sparse block reads zero everywhere, also where the memory it takes held
// the bytes of a block given back just before.
TEST(BigBlock, SparseBlocksAreZeroAfterOtherBlocksUsedTheMemory) {
    for (std::size_t bytes : kSizes) {
        void* used = allocateBigBlock(bytes);
        ASSERT_NE(used, nullptr) << bytes;
        std::memset(used, 0xA5, bytes);
        releaseBigBlock(used);
        auto* block = static_cast<unsigned char*>(allocateSparseBlock(bytes));
        ASSERT_NE(block, nullptr) << bytes;
        std::vector<unsigned char> zero(bytes, 0);
        EXPECT_EQ(std::memcmp(block, zero.data(), bytes), 0) << bytes;
        block[bytes / 2] = 1;
        releaseBigBlock(block);
    }
}

// Only the pages of a mapped sparse block that are written become resident,
// one small page per write, however large the block, even right after a
// block of the same size was filled and given back (memory a heap would hand
// out again, and have to clear).
TEST(BigBlock, SparseBlocksAreResidentOnlyWhereWritten) {
    if (!kBigBlocksMapped) {
        GTEST_SKIP() << "every block comes from malloc in this build";
    }
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t bytes = 4 * kBigBlockAlignment;
    void* used = allocateBigBlock(bytes);
    ASSERT_NE(used, nullptr);
    std::memset(used, 0xA5, bytes);
    releaseBigBlock(used);
    auto* block = static_cast<unsigned char*>(allocateSparseBlock(bytes));
    ASSERT_NE(block, nullptr);
    for (std::size_t at : {bytes / 4, bytes / 2, bytes - 1}) {
        block[at] = 1;
    }
    // mincore wants the page-aligned start of the range it looks at.
    const auto first = reinterpret_cast<std::uintptr_t>(block) / page * page;
    const std::size_t span = reinterpret_cast<std::uintptr_t>(block) + bytes - first;
    std::vector<unsigned char> resident((span + page - 1) / page);
    ASSERT_EQ(mincore(reinterpret_cast<void*>(first), span, resident.data()), 0);
    std::size_t pages = 0;
    for (unsigned char r : resident) {
        pages += r & 1;
    }
    // The three written pages, and the one that holds the block's header.
    EXPECT_LE(pages, 4u);
    EXPECT_GE(pages, 3u);
    releaseBigBlock(block);
}

}  // namespace
