#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "rsst/m_rsst.h"
#include "rsst/rsst_partition.h"

namespace {

const char* const kNoMap = "T_Array::getPtr2Array( void ), Array has NOT been allocated!";

Partition halves() {
    Partition part(4, 4);
    part.fill([](int x, int) { return x < 2 ? 0 : 2; });
    part.colourRegion(0, 50.0, 0.0, 0.0);
    part.colourRegion(2, 60.0, 0.0, 0.0);
    return part;
}

TEST(JointProperties, MergingTheHalvesOfAFourByFourImage) {
    M_RSST e;
    buildPartition(e, halves(), 2);
    extractModelsAndContours(e);
    M_RSST::RSSTRegion& left = e.m_pRegions[0];
    M_RSST::RSSTRegion& right = e.m_pRegions[2];
    e.jointProperties_ColortAndContour(&right, &left);

    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) {
            EXPECT_EQ(e.m_regionMap.getPtr2Array()[x][y], 0);
        }
    }
    const M_RSST::RSSTContour& kept = e.m_pContours[e.m_pRegionCold[0].m_iContour];
    const std::pair<int, int> order[12] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 3},
                                           {2, 0}, {2, 3}, {3, 0}, {3, 1}, {3, 2}, {3, 3}};
    ASSERT_EQ(kept.m_uiNumberOfPixels, 12u);
    for (int j = 0; j < 12; ++j) {
        EXPECT_EQ(kept.m_iX[j], order[j].first) << j;
        EXPECT_EQ(kept.m_iY[j], order[j].second) << j;
        EXPECT_EQ(kept.m_fLengthWeight[j], 1.0f);
        EXPECT_EQ(kept.m_fCurvature[j], 0.0f);
    }
    EXPECT_EQ(kept.m_fLength, 12.0f);
    EXPECT_EQ(kept.m_fInnerLength, 0.0f);
    EXPECT_EQ(kept.m_iRegion, 0);

    const M_RSST::RSSTContour& gone = e.m_pContours[e.m_pRegionCold[2].m_iContour];
    EXPECT_EQ(gone.m_uiNumberOfPixels, 0u);
    EXPECT_EQ(gone.m_fLength, 0.0f);
    EXPECT_EQ(gone.m_fInnerLength, 0.0f);
    EXPECT_EQ(gone.m_iRegion, 2);

    const CLUVColorModel& model = e.m_pLUVModels[e.m_pRegionCold[0].m_iLUVModel];
    EXPECT_EQ(model.m_ulNumberOfPixels, 16u);
    ASSERT_NE(model.m_pFirstDominant, nullptr);
    ASSERT_NE(model.m_pFirstDominant->m_pNext, nullptr);
    EXPECT_EQ(model.m_pFirstDominant->m_pNext->m_pNext, nullptr);
    EXPECT_EQ(model.m_pFirstDominant->m_dWeight, 0.5);
    EXPECT_EQ(model.m_pLastDominant->m_dWeight, 0.5);
    EXPECT_NEAR(model.m_dSelfSimilarity, 0.981273, 1e-6);
    EXPECT_EQ(model.m_dMeanChroma, 0.0);
    const CLUVColorModel& absorbedModel = e.m_pLUVModels[e.m_pRegionCold[2].m_iLUVModel];
    EXPECT_EQ(absorbedModel.m_ulNumberOfPixels, 8u);
    EXPECT_EQ(absorbedModel.m_pFirstColor, absorbedModel.m_pLastColor);

    EXPECT_EQ(left.m_dL, 55.0);
    EXPECT_EQ(left.m_dU, 0.0);
    EXPECT_EQ(left.m_dV, 0.0);
    // Sizes and pixel lists are the caller's to join.
    EXPECT_EQ(left.m_uiSize, 8u);
    EXPECT_EQ(right.m_uiSize, 8u);
    EXPECT_EQ(e.rsst_nextPixel(e.m_pRegionEnds[0].m_iLastPixel), -1);
}

TEST(JointProperties, FullSurvivorRecordKeepsItsFiveThousandPixels) {
    // Stripes: region 0 (even rows and column 0) stores its first 5 000
    // boundary pixels, all at x <= 123. The single pixel 310 at (150, 1) is
    // far from them; merging it leaves them all boundary pixels.
    M_RSST e;
    Partition part(160, 80);
    part.fill([](int x, int y) {
        if (x == 150 && y == 1) {
            return 310;
        }
        return y % 2 == 0 || x == 0 ? 0 : 161;
    });
    buildPartition(e, part, 2);
    extractModelsAndContours(e);
    M_RSST::RSSTRegion& stripes = e.m_pRegions[0];
    M_RSST::RSSTRegion& dot = e.m_pRegions[310];
    const M_RSST::RSSTContour& record = e.m_pContours[e.m_pRegionCold[0].m_iContour];
    ASSERT_EQ(record.m_uiNumberOfPixels, 5000u);
    std::vector<int> xs(record.m_iX, record.m_iX + 5000);
    std::vector<int> ys(record.m_iY, record.m_iY + 5000);
    std::vector<float> weights(record.m_fLengthWeight, record.m_fLengthWeight + 5000);
    std::vector<float> curvatures(record.m_fCurvature, record.m_fCurvature + 5000);
    const float length = record.m_fLength;

    e.jointProperties_ColortAndContour(&dot, &stripes);
    EXPECT_EQ(e.m_regionMap.getPtr2Array()[150][1], 0);
    ASSERT_EQ(record.m_uiNumberOfPixels, 5000u);
    for (int j = 0; j < 5000; ++j) {
        ASSERT_EQ(record.m_iX[j], xs[j]);
        ASSERT_EQ(record.m_iY[j], ys[j]);
        ASSERT_EQ(record.m_fLengthWeight[j], weights[j]);
        ASSERT_EQ(record.m_fCurvature[j], curvatures[j]);
    }
    EXPECT_EQ(record.m_fLength, length);
    EXPECT_EQ(e.m_pContours[e.m_pRegionCold[310].m_iContour].m_uiNumberOfPixels, 0u);
}

TEST(JointProperties, NeedsTheRegionMap) {
    M_RSST e;
    buildPartition(e, halves(), 2);
    extractModelsAndContours(e);
    e.m_regionMap.deallocateArray();
    EXPECT_EQ(
        messageOf([&] { e.jointProperties_ColortAndContour(&e.m_pRegions[2], &e.m_pRegions[0]); }),
        kNoMap);
}

}  // namespace
