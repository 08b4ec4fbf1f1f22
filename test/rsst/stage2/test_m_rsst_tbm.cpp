#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "rsst/m_rsst.h"
#include "rsst/rsst_partition.h"
#include "rsst/stage2/tbm_masses.h"

namespace {

const char* const kNoMap = "T_Array::getPtr2Array( void ), Array has NOT been allocated!";

// 8 x 8: region 18 = block x 2..3, y 2..3; region 20 = block x 4..5, y 2..3;
// region 0 the rest. The two blocks touch each other and the background only.
Partition innerBlocks(double l18, double l20) {
    Partition part(8, 8);
    part.fill([](int x, int y) {
        if (y >= 2 && y <= 3 && x >= 2 && x <= 3) {
            return 18;
        }
        if (y >= 2 && y <= 3 && x >= 4 && x <= 5) {
            return 20;
        }
        return 0;
    });
    part.colourRegion(0, 90.0, -20.0, 30.0);
    part.colourRegion(18, l18, 0.0, 0.0);
    part.colourRegion(20, l20, 0.0, 0.0);
    return part;
}

Partition halves(double left, double right) {
    Partition part(4, 4);
    part.fill([](int x, int) { return x < 2 ? 0 : 2; });
    part.colourRegion(0, left, 0.0, 0.0);
    part.colourRegion(2, right, 0.0, 0.0);
    return part;
}

double cost(M_RSST& e, int a, int b) {
    return e.linkCost_TBM(&e.m_pRegions[a], &e.m_pRegions[b]);
}

// The colour evidence of two one-colour models whose colours lie d apart in
// L* with zero chroma, as the cost defines it.
float colourEvidence(double d) {
    const double cross = (d / -267.0 + 1.0) * (1.0 * 1.0);
    const double distance = (1.0 + 1.0) + (-2.0 * cross);
    return static_cast<float>(std::pow(0.5 * (0.0 / -200.0 + 1.0) * distance, 4.0) * 44000.0);
}

TEST(TbmCost, CoincidentDominantColoursCostNothing) {
    M_RSST e;
    buildPartition(e, innerBlocks(40.0, 40.0), 2);
    extractModelsAndContours(e);
    const double sizeTerm = 4.0 * 4.0 / 8.0 / 64.0;
    EXPECT_NEAR(cost(e, 18, 20), 0.0, 1e-6 * sizeTerm);

    M_RSST far;
    buildPartition(far, innerBlocks(40.0, 80.0), 2);
    extractModelsAndContours(far);
    EXPECT_GT(cost(far, 18, 20), 0.1 * sizeTerm);
}

TEST(TbmCost, ColourAtTheMiddleBreakpointLeavesShapeAndBoundary) {
    // Two colour distances, each with the colour breakpoints placed so that
    // its evidence is exactly the middle one: ignorance, the same cost.
    double costs[2];
    const double distances[2] = {10.0, 30.0};
    for (int k = 0; k < 2; ++k) {
        M_RSST e;
        buildPartition(e, innerBlocks(40.0, 40.0 + distances[k]), 2);
        extractModelsAndContours(e);
        const float mid = colourEvidence(distances[k]);
        e.m_tbmParams[0][1] = 0.0f;
        e.m_tbmParams[0][2] = mid;
        e.m_tbmParams[0][3] = 2.0f * mid;
        costs[k] = cost(e, 18, 20);
    }
    EXPECT_EQ(costs[0], costs[1]);

    // Beyond the high breakpoint the colour says "different" for certain.
    M_RSST e;
    buildPartition(e, innerBlocks(40.0, 50.0), 2);
    extractModelsAndContours(e);
    e.m_tbmParams[0][3] = colourEvidence(10.0);
    e.m_tbmParams[0][2] = 0.5f * e.m_tbmParams[0][3];
    EXPECT_GT(cost(e, 18, 20), costs[0]);
}

TEST(TbmCost, RegionsAlongTheBorderIgnoreTheShape) {
    // Both halves lie on the image border apart from their common boundary:
    // alpha = 0, so the compactness breakpoints do not matter.
    M_RSST e;
    buildPartition(e, halves(40.0, 60.0), 2);
    extractModelsAndContours(e);
    const double before = cost(e, 0, 2);
    e.m_tbmParams[1][1] = 0.1f;
    e.m_tbmParams[1][2] = 0.2f;
    e.m_tbmParams[1][3] = 0.3f;
    EXPECT_EQ(cost(e, 0, 2), before);

    // Inner regions: the same change of breakpoints moves the cost.
    M_RSST inner;
    buildPartition(inner, innerBlocks(40.0, 60.0), 2);
    extractModelsAndContours(inner);
    const double innerBefore = cost(inner, 18, 20);
    inner.m_tbmParams[1][1] = 0.1f;
    inner.m_tbmParams[1][2] = 0.2f;
    inner.m_tbmParams[1][3] = 0.3f;
    EXPECT_NE(cost(inner, 18, 20), innerBefore);
}

TEST(TbmCost, SinglePixelInsideARegionSharesAllItsBoundary) {
    // A = the pixel (2, 2) of a 6 x 6 image, B = the rest. A's pixel is common
    // and adds 4.0, B's four pixels next to it add 1.4142 each: rho = 1.207,
    // so the unshared fraction u is 0. B's other stored pixels all lie on the
    // image border: alpha = 0, the shape source is ignorance.
    M_RSST e;
    Partition part(6, 6);
    part.fill([](int x, int y) { return x == 2 && y == 2 ? 14 : 0; });
    part.colourRegion(0, 50.0, 0.0, 0.0);
    part.colourRegion(14, 60.0, 0.0, 0.0);
    buildPartition(e, part, 2);
    extractModelsAndContours(e);

    const bptseg::tbm::Mass colour = bptseg::tbm::map(colourEvidence(10.0), 0.0f, 104.0f, 208.0f);
    const bptseg::tbm::Mass shape{0.0f, 0.0f, 1.0f};
    const bptseg::tbm::Mass boundary =
        bptseg::tbm::discount(bptseg::tbm::map(0.0f, 0.07f, 0.5f, 1.0f), 0.1f);
    const bptseg::tbm::Mass fused =
        bptseg::tbm::combine(bptseg::tbm::combine(colour, shape), boundary);
    const double factor = fused.d + (1.0 - fused.s);
    const double expected = static_cast<float>(factor * ((1.0 * 35.0) / (35.0 + 1.0) / 36.0));
    EXPECT_EQ(cost(e, 0, 14), expected);
    EXPECT_EQ(cost(e, 14, 0), expected);
}

TEST(TbmCost, SymmetricWhenBothModelsHaveDominantColours) {
    Partition part(8, 8);
    part.fill([](int x, int y) { return x < 3 ? (y < 5 ? 0 : 40) : (y < 3 ? 3 : 27); });
    part.colourRegion(0, 30.0, 12.0, -7.0);
    part.colourRegion(40, 55.0, -3.0, 9.0);
    part.colourRegion(3, 70.0, 20.0, 20.0);
    part.colourRegion(27, 61.0, 4.0, -15.0);
    M_RSST e;
    buildPartition(e, part, 2);
    extractModelsAndContours(e);
    // Give two models several dominant colours.
    CLUVColorModel& m0 = e.m_pLUVModels[e.m_pRegionCold[0].m_iLUVModel];
    m0.appendColor(9, 10.0, 40.0, 0.0);
    m0.appendColor(4, 12.0, 41.0, 3.0);
    m0.updateDominantColors();
    CLUVColorModel& m27 = e.m_pLUVModels[e.m_pRegionCold[27].m_iLUVModel];
    m27.appendColor(30, 80.0, -30.0, 10.0);
    m27.appendColor(15, 30.0, 0.0, 0.0);
    m27.updateDominantColors();
    ASSERT_GE(e.m_uiNumberOfLinks, 4u);
    for (unsigned k = 1; k <= e.m_uiNumberOfLinks; ++k) {
        const int a = e.rsst_heapLink(k).m_iRegion1;
        const int b = e.rsst_heapLink(k).m_iRegion2;
        const double ab = cost(e, a, b);
        EXPECT_EQ(ab, cost(e, b, a)) << a << "-" << b;
        EXPECT_GE(ab, 0.0);
        EXPECT_EQ(ab, static_cast<double>(static_cast<float>(ab)));
    }
}

TEST(TbmCost, NotANumberChromaCountsOnlyFromTheSecondRegion) {
    M_RSST e;
    buildPartition(e, halves(40.0, 60.0), 2);
    extractModelsAndContours(e);
    CLUVColorModel& right = e.m_pLUVModels[e.m_pRegionCold[2].m_iLUVModel];
    for (int k = 0; k < 5; ++k) {
        right.appendColor(8, 100.0 + 20.0 * k, 0.0, 0.0);
    }
    right.updateDominantColors();  // six far components: no dominant colour
    ASSERT_TRUE(std::isnan(right.m_dMeanChroma));
    const double sizeTerm = static_cast<float>((8.0 * 8.0) / (8.0 + 8.0) / 16.0);
    EXPECT_EQ(cost(e, 0, 2), sizeTerm);  // every mass not a number: F = 1
    const double swapped = cost(e, 2, 0);
    EXPECT_FALSE(std::isnan(swapped));
    EXPECT_NE(swapped, sizeTerm);
}

TEST(TbmCost, NeedsTheRegionMap) {
    M_RSST e;
    buildPartition(e, halves(40.0, 60.0), 2);
    extractModelsAndContours(e);
    e.m_regionMap.deallocateArray();
    EXPECT_EQ(messageOf([&] { cost(e, 0, 2); }), kNoMap);
}

}  // namespace
