#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "storage/math/gammabytes.h"
#include "storage/math/pow4.h"
#include "storage/math/powdecimalthird.h"

namespace {

using namespace bptseg::math;

// 64-bit FNV-1a of the bit patterns.
struct Digest {
    std::uint64_t h = 1469598103934665603ull;
    void add(double v) {
        std::uint64_t b;
        std::memcpy(&b, &v, sizeof b);
        for (int i = 0; i < 8; ++i) {
            h ^= (b >> (8 * i)) & 255;
            h *= 1099511628211ull;
        }
    }
};

// The results over the engine's whole lightness domain and 4 million x^4,
// digested: the same values on linux-x86-64, linux-aarch64 and
// windows-x86-64 (MinGW-w64), where the C libraries' pow differ from each
// other. A failure here on a new platform means its arithmetic differs.
TEST(PlatformDigests, SameBitsOnEveryPlatform) {
    Digest gamma;
    for (double v : kGammaOfByte) {
        gamma.add(v);
    }
    std::vector<double> luminances;
    for (int i = 0; i < (1 << 24); ++i) {
        const double y =
            (0.212671 * kGammaOfByte[i >> 16] + 0.71516 * kGammaOfByte[(i >> 8) & 255]) +
            0.072169 * kGammaOfByte[i & 255];
        if (y >= 0.008856) {
            luminances.push_back(y);
        }
    }
    std::vector<double> powers(luminances.size());
    powDecimalThirdBatch(luminances.data(), powers.data(), luminances.size());
    Digest third;
    std::size_t unlikeScalar = 0;  // the batch as the engine runs it, against the checked function
    for (std::size_t i = 0; i < powers.size(); ++i) {
        third.add(powers[i]);
        unlikeScalar += powers[i] != powDecimalThird(luminances[i]) ? 1 : 0;
    }
    std::mt19937_64 rng(9);
    Digest four;
    for (int i = 0; i < 4000000; ++i) {
        const std::uint64_t b = (rng() & ((std::uint64_t{1} << 52) - 1)) |
                                (static_cast<std::uint64_t>(1013 + rng() % 20) << 52);
        double x;
        std::memcpy(&x, &b, sizeof x);
        four.add(pow4(x));
    }
    EXPECT_EQ(gamma.h, 0x48cf2403776b4544u);
    EXPECT_EQ(luminances.size(), 16648892u);
    EXPECT_EQ(unlikeScalar, 0u);
    EXPECT_EQ(third.h, 0xb0c02d0cc1754779u);
    EXPECT_EQ(four.h, 0x41e6ee350e2161e1u);
}

}  // namespace
