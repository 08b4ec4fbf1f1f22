#include <gtest/gtest.h>

#include "reference_log.h"
#include "storage/math/gammabytes.h"

namespace {

constexpr double kGamma = 2.22222222;

// Every entry is the correctly rounded (c / 255.0)^2.22222222: its logarithm
// brackets 2.22222222 ln(c / 255.0) between those of the midpoints around it.
TEST(GammaBytes, EveryEntryIsCorrectlyRounded) {
    EXPECT_EQ(bptseg::math::kGammaOfByte[0], 0.0);
    EXPECT_EQ(bptseg::math::kGammaOfByte[255], 1.0);
    const reference::Fixed gamma = reference::ofDouble(kGamma);
    for (int c = 1; c < 255; ++c) {
        const reference::Fixed exact = reference::multiply(gamma, reference::logOf(c / 255.0));
        EXPECT_EQ(reference::roundingOf(bptseg::math::kGammaOfByte[c], exact),
                  reference::Rounding::Correct)
            << "byte " << c;
    }
}

}  // namespace
