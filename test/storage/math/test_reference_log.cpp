#include <gtest/gtest.h>

#include <string>

#include "reference_log.h"

namespace {

// A two's complement value of 128 fraction bits written in hexadecimal (the
// top digits of a 160-bit word).
reference::Fixed fixedOfHex(const std::string& hex) {
    reference::Fixed f;
    const bool negative = hex.size() == 40 && hex[0] == 'f';
    int bit = reference::kFractionBits - 128;
    for (auto it = hex.rbegin(); it != hex.rend(); ++it, bit += 4) {
        const char c = *it;
        const std::uint32_t digit = c <= '9' ? c - '0' : c - 'a' + 10;
        f.w[bit / 32] |= digit << (bit % 32);
    }
    for (; negative && bit < 32 * reference::kLimbs; bit += 4) {
        f.w[bit / 32] |= 0xfu << (bit % 32);  // sign extension
    }
    return f;
}

// |a - b| below 2^-120.
bool near(const reference::Fixed& a, const reference::Fixed& b) {
    const reference::Fixed e = reference::powerOfHalf(120);
    return reference::compare(reference::subtract(a, b), e) < 0 &&
           reference::compare(reference::subtract(b, a), e) < 0;
}

// The reference's own check: logarithms to 128 bits written down from an
// independent arbitrary-precision evaluation.
TEST(ReferenceLog, MatchesIndependentValues) {
    const struct {
        double x;
        const char* log;
    } cases[] = {
        {2.0, "b17217f7d1cf79abc9e3b39803f2f6af"},
        {10.0, "24d763776aaa2b05ba95b58ae0b4c28a3"},
        {0.008856, "fffffffb45f99ad1bbb9f6ee6e2bd674f741164e"},
        {1e300, "2b2c688ff0ff6a6af3301c43f350fe2491d"},
        {5e-324, "fffffd178f577251c7938d4b02b88c3f6eb114c1"},
        {0.75, "ffffffffb65a77bb2c91b61f10522624fd558f57"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(near(reference::logOf(c.x), fixedOfHex(c.log))) << c.x;
    }
    EXPECT_EQ(reference::compare(reference::logOf(1.0), reference::Fixed{}), 0);
}

// The rounding verdict on values whose logarithm is known: ln 3 is the
// logarithm of 3.0 itself, and 3.0's neighbours are wrong.
TEST(ReferenceLog, JudgesRoundingAroundKnownValues) {
    const reference::Fixed log3 = reference::logOf(3.0);
    EXPECT_EQ(reference::roundingOf(3.0, log3), reference::Rounding::Correct);
    EXPECT_EQ(reference::roundingOf(0x1.8000000000001p+1, log3), reference::Rounding::Wrong);
    EXPECT_EQ(reference::roundingOf(0x1.7ffffffffffffp+1, log3), reference::Rounding::Wrong);
    // ln 2 is the logarithm of 2.0; the binade below starts half an ulp
    // lower.
    const reference::Fixed log2 = reference::logOf(2.0);
    EXPECT_EQ(reference::roundingOf(2.0, log2), reference::Rounding::Correct);
    EXPECT_EQ(reference::roundingOf(0x1.fffffffffffffp+0, log2), reference::Rounding::Wrong);
}

}  // namespace
