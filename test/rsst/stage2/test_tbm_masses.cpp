// The evidence masses of the boundary cost: mapping, discounting, combination.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "rsst/stage2/tbm_masses.h"

namespace {

void expectMass(const bptseg::tbm::Mass& m, float s, float d, float i, float tol = 0.0f) {
    EXPECT_NEAR(m.s, s, tol);
    EXPECT_NEAR(m.d, d, tol);
    EXPECT_NEAR(m.i, i, tol);
}

TEST(TbmMasses, BreakpointMapping) {
    expectMass(bptseg::tbm::map(0.0f, 0.0f, 104.0f, 208.0f), 1.0f, 0.0f, 0.0f);
    expectMass(bptseg::tbm::map(-5.0f, 0.0f, 104.0f, 208.0f), 1.0f, 0.0f, 0.0f);
    expectMass(bptseg::tbm::map(104.0f, 0.0f, 104.0f, 208.0f), 0.0f, 0.0f, 1.0f);
    expectMass(bptseg::tbm::map(208.0f, 0.0f, 104.0f, 208.0f), 0.0f, 1.0f, 0.0f);
    expectMass(bptseg::tbm::map(1e6f, 0.0f, 104.0f, 208.0f), 0.0f, 1.0f, 0.0f);
    expectMass(bptseg::tbm::map(52.0f, 0.0f, 104.0f, 208.0f), 0.5f, 0.0f, 0.5f, 1e-6f);
    expectMass(bptseg::tbm::map(182.0f, 0.0f, 104.0f, 208.0f), 0.0f, 0.75f, 0.25f, 1e-6f);
    expectMass(bptseg::tbm::map(0.915f, 0.74f, 1.09f, 1.44f), 0.5f, 0.0f, 0.5f, 1e-6f);
}

TEST(TbmMasses, NotANumberEvidenceLeavesOnlyANotANumberIgnorance) {
    const bptseg::tbm::Mass m =
        bptseg::tbm::map(std::numeric_limits<float>::quiet_NaN(), 0.0f, 104.0f, 208.0f);
    EXPECT_EQ(m.s, 0.0f);
    EXPECT_EQ(m.d, 0.0f);
    EXPECT_TRUE(std::isnan(m.i));
}

TEST(TbmMasses, Discounting) {
    const bptseg::tbm::Mass m{0.6f, 0.3f, 0.1f};
    expectMass(bptseg::tbm::discount(m, 0.0f), 0.0f, 0.0f, 1.0f);
    expectMass(bptseg::tbm::discount(m, 1.0f), 0.6f, 0.3f, 0.1f, 1e-7f);
    expectMass(bptseg::tbm::discount(bptseg::tbm::Mass{1.0f, 0.0f, 0.0f}, 0.1f), 0.1f, 0.0f, 0.9f,
               1e-7f);
}

TEST(TbmMasses, DempsterCombination) {
    const bptseg::tbm::Mass ignorance{0.0f, 0.0f, 1.0f};
    const bptseg::tbm::Mass m{0.6f, 0.2f, 0.2f};
    const bptseg::tbm::Mass kept = bptseg::tbm::combine(m, ignorance);
    EXPECT_EQ(kept.s, m.s);
    EXPECT_EQ(kept.d, m.d);
    EXPECT_EQ(kept.i, m.i);
    // K = 0.28: (0.52, 0.16, 0.04) / 0.72.
    expectMass(bptseg::tbm::combine(m, bptseg::tbm::Mass{0.5f, 0.3f, 0.2f}), 0.52f / 0.72f,
               0.16f / 0.72f, 0.04f / 0.72f, 1e-6f);
    // Total conflict gives a third to each.
    expectMass(bptseg::tbm::combine(bptseg::tbm::Mass{1.0f, 0.0f, 0.0f},
                                    bptseg::tbm::Mass{0.0f, 1.0f, 0.0f}),
               0.33333334f, 0.33333334f, 0.33333334f);
}

}  // namespace
