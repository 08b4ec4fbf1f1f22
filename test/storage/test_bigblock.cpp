#include "storage/bigblock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Small blocks come from malloc as they are; big ones start on a huge-page
// boundary. Every block holds its full size and goes back with free.
TEST(BigBlock, BigBlocksStartOnAHugePageBoundaryAndAllGoBackWithFree) {
    const std::size_t sizes[] = {1,
                                 4096,
                                 kBigBlockMinBytes - 1,
                                 kBigBlockMinBytes,
                                 kBigBlockMinBytes + 12345,
                                 3 * kBigBlockAlignment};
    for (std::size_t bytes : sizes) {
        auto* block = static_cast<unsigned char*>(allocateBigBlock(bytes));
        ASSERT_NE(block, nullptr) << bytes;
        if (bytes >= kBigBlockMinBytes) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % kBigBlockAlignment, 0u) << bytes;
        }
        std::memset(block, 0xA5, bytes);
        EXPECT_EQ(block[0], 0xA5);
        EXPECT_EQ(block[bytes - 1], 0xA5);
        std::free(block);
    }
}

}  // namespace
