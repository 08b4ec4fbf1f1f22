#include <gtest/gtest.h>

#include <string>

#include "rsst/m_rsst.h"
#include "tuning_fixture.h"

namespace {

using RegionCountTest = TuningDirTest;

TEST_F(RegionCountTest, Reg3NormalisesAndPicksTheLowestCombinedCost) {
    M_RSST engine;
    for (int i = 2; i <= 99; ++i) {
        engine.m_dStatColVariat[i] = 100.0 - i;  // 98 .. 1
        engine.m_dStatContrast[i] = 2.0 * i;     // 4 .. 198: scale 97 / 194 = 0.5
    }
    testing::internal::CaptureStderr();
    // combined = (99 - i) - 0.6 (i - 2) falls with i: the last count searched wins.
    EXPECT_EQ(engine.findOptimalNumberOfReg3(), 29);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\n l_ColorVarMax=98.000000, l_ContrastMax=198.000000");
    EXPECT_EQ(engine.m_dStatColVariat[2], 97.0);
    EXPECT_EQ(engine.m_dStatContrast[10], 8.0);

    const auto variation = lines(readFile("log_ColorVar.txt"));
    const auto contrast = lines(readFile("log_ColorContrast.txt"));
    const auto combined = lines(readFile("log_CombinedCost.txt"));
    ASSERT_EQ(variation.size(), 98u);
    ASSERT_EQ(contrast.size(), 98u);
    ASSERT_EQ(combined.size(), 98u);
    EXPECT_EQ(variation[0], "2 97.000000");
    EXPECT_EQ(variation[97], "99 0.000000");
    EXPECT_EQ(contrast[97], "99 97.000000");
    EXPECT_EQ(combined[0], "2 97.000000");
    EXPECT_EQ(combined[5], "7 89.000000");
}

TEST_F(RegionCountTest, Reg3WithEqualContrastsUsesScaleOne) {
    M_RSST engine;
    for (int i = 2; i <= 99; ++i) {
        engine.m_dStatColVariat[i] = (i - 10.0) * (i - 10.0) + 100.0;
        engine.m_dStatContrast[i] = 7.0;
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(engine.findOptimalNumberOfReg3(), 10);
    testing::internal::GetCapturedStderr();
    for (int i = 2; i <= 99; ++i) {
        EXPECT_EQ(engine.m_dStatContrast[i], 0.0) << i;  // not 0 x infinity
    }
    EXPECT_EQ(lines(readFile("log_ColorContrast.txt"))[0], "2 0.000000");
}

TEST_F(RegionCountTest, Reg3OnlySearchesUpTo29Regions) {
    M_RSST engine;
    for (int i = 2; i <= 99; ++i) {
        engine.m_dStatColVariat[i] = i == 50 ? 0.0 : 10.0;
        engine.m_dStatContrast[i] = 1.0;
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(engine.findOptimalNumberOfReg3(), 2) << "ties keep the smaller count";
    testing::internal::GetCapturedStderr();
}

TEST_F(RegionCountTest, Reg4OnTheChordReturnsTwo) {
    M_RSST engine;
    // cum[i] = 499 - i lies on the chord from (2, 497) to (499, 0).
    for (int i = 2; i < 99; ++i) {
        engine.m_dStatMinCost[i] = 1.0;
    }
    engine.m_dStatMinCost[99] = 400.0;
    EXPECT_EQ(engine.findOptimalNumberOfReg4(), 2);
    const auto costs = lines(readFile("costs.txt"));
    const auto chord = lines(readFile("line.txt"));
    ASSERT_EQ(costs.size(), 98u);
    ASSERT_EQ(chord.size(), 98u);
    EXPECT_EQ(costs[0], "2 497.000000");
    EXPECT_EQ(costs[97], "99 400.000000");
    EXPECT_EQ(chord[0], "2 497.000000");
    EXPECT_EQ(chord[97], "99 400.000000");
    // The perpendicular through (2, 497) lies above the chord everywhere else.
    EXPECT_TRUE(exists("linep.txt"));
    EXPECT_EQ(readFile("linep.txt"), "");
}

TEST_F(RegionCountTest, Reg4FindsTheKneeAndKeepsThePerpendicularAboveZero) {
    M_RSST engine;
    for (int i = 2; i <= 99; ++i) {
        engine.m_dStatMinCost[i] = 0.0;
    }
    // All cost in the last merge: cum[2] = 497, cum[3 .. 99] = 0. The chord is
    // 499 - i, its perpendicular slope 1; (3, 0) lies farthest from the chord.
    engine.m_dStatMinCost[2] = 497.0;
    EXPECT_EQ(engine.findOptimalNumberOfReg4(), 3);
    // Perpendicular f(e) = e - 3: below the chord for every e here, but only
    // e >= 4 lie above the floor of 0.
    const auto points = lines(readFile("linep.txt"));
    ASSERT_EQ(points.size(), 96u);
    EXPECT_EQ(points.front(), "4 1.000000");
    EXPECT_EQ(points.back(), "99 96.000000");
}

TEST_F(RegionCountTest, Reg4WithoutCostsReturnsTwo) {
    M_RSST engine;
    for (int i = 2; i <= 99; ++i) {
        engine.m_dStatMinCost[i] = 0.0;
    }
    EXPECT_EQ(engine.findOptimalNumberOfReg4(), 2);
}

}  // namespace
