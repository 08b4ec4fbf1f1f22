// The evidence masses of the boundary cost: mapping, discounting, combination.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "rsst/stage2/tbm_masses.h"

namespace {

void expectMass(const TbmMass& m, float s, float d, float i, float tol = 0.0f) {
    EXPECT_NEAR(m.s, s, tol);
    EXPECT_NEAR(m.d, d, tol);
    EXPECT_NEAR(m.i, i, tol);
}

TEST(TbmMasses, BreakpointMapping) {
    expectMass(tbmMap(0.0f, 0.0f, 104.0f, 208.0f), 1.0f, 0.0f, 0.0f);
    expectMass(tbmMap(-5.0f, 0.0f, 104.0f, 208.0f), 1.0f, 0.0f, 0.0f);
    expectMass(tbmMap(104.0f, 0.0f, 104.0f, 208.0f), 0.0f, 0.0f, 1.0f);
    expectMass(tbmMap(208.0f, 0.0f, 104.0f, 208.0f), 0.0f, 1.0f, 0.0f);
    expectMass(tbmMap(1e6f, 0.0f, 104.0f, 208.0f), 0.0f, 1.0f, 0.0f);
    expectMass(tbmMap(52.0f, 0.0f, 104.0f, 208.0f), 0.5f, 0.0f, 0.5f, 1e-6f);
    expectMass(tbmMap(182.0f, 0.0f, 104.0f, 208.0f), 0.0f, 0.75f, 0.25f, 1e-6f);
    expectMass(tbmMap(0.915f, 0.74f, 1.09f, 1.44f), 0.5f, 0.0f, 0.5f, 1e-6f);
}

TEST(TbmMasses, NotANumberEvidenceLeavesOnlyANotANumberIgnorance) {
    const TbmMass m = tbmMap(std::numeric_limits<float>::quiet_NaN(), 0.0f, 104.0f, 208.0f);
    EXPECT_EQ(m.s, 0.0f);
    EXPECT_EQ(m.d, 0.0f);
    EXPECT_TRUE(std::isnan(m.i));
}

TEST(TbmMasses, Discounting) {
    const TbmMass m{0.6f, 0.3f, 0.1f};
    expectMass(tbmDiscount(m, 0.0f), 0.0f, 0.0f, 1.0f);
    expectMass(tbmDiscount(m, 1.0f), 0.6f, 0.3f, 0.1f, 1e-7f);
    expectMass(tbmDiscount(TbmMass{1.0f, 0.0f, 0.0f}, 0.1f), 0.1f, 0.0f, 0.9f, 1e-7f);
}

TEST(TbmMasses, DempsterCombination) {
    const TbmMass ignorance{0.0f, 0.0f, 1.0f};
    const TbmMass m{0.6f, 0.2f, 0.2f};
    const TbmMass kept = tbmCombine(m, ignorance);
    EXPECT_EQ(kept.s, m.s);
    EXPECT_EQ(kept.d, m.d);
    EXPECT_EQ(kept.i, m.i);
    // K = 0.28: (0.52, 0.16, 0.04) / 0.72.
    expectMass(tbmCombine(m, TbmMass{0.5f, 0.3f, 0.2f}), 0.52f / 0.72f, 0.16f / 0.72f,
               0.04f / 0.72f, 1e-6f);
    // Total conflict gives a third to each.
    expectMass(tbmCombine(TbmMass{1.0f, 0.0f, 0.0f}, TbmMass{0.0f, 1.0f, 0.0f}), 0.33333334f,
               0.33333334f, 0.33333334f);
}

}  // namespace
