// The engine's colour models: allocation, release and extraction per region.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "rsst/m_rsst.h"
#include "rsst/rsst_partition.h"
#include "rsst/stage2/cluvcolormodel.h"

namespace {

const char* const kAlready = "M_RSST::allocateLUVMOdels(...), allocateLUVMOdels already allocated!";
const char* const kNotAllocated = "M_RSST::deallocateLUVMOdels(...), Models NOT allocated!";
const char* const kExceeded = "M_RSST::extractLUVModels(...) -> Number of LUV Models Excided!";

TEST(LuvModels, AllocateTwiceAndDeallocateTwiceFail) {
    M_RSST e;
    EXPECT_EQ(e.allocateLUVModels(3), 1);
    EXPECT_EQ(e.m_iNumberOfLUVModels, 3);
    CLUVColorModel* first = e.m_pLUVModels;
    EXPECT_EQ(messageOf([&] { e.allocateLUVModels(5); }), kAlready);
    EXPECT_EQ(e.m_pLUVModels, first);
    EXPECT_EQ(e.m_iNumberOfLUVModels, 3);
    e.m_pLUVModels[2].appendColor(4, 1.0, 2.0, 3.0);
    EXPECT_EQ(e.deallocateLUVModels(), 1);
    EXPECT_EQ(e.m_pLUVModels, nullptr);
    EXPECT_EQ(e.m_iNumberOfLUVModels, 0);
    EXPECT_EQ(messageOf([&] { e.deallocateLUVModels(); }), kNotAllocated);
}

// Three regions in a 4 x 4 image: a left column, a top-right block and the rest.
Partition threeRegions() {
    Partition part(4, 4);
    part.fill([](int x, int y) { return x == 0 ? 0 : (y < 2 ? 1 : 9); });
    part.colourRegion(0, 10.0, 3.0, 4.0);
    part.colourRegion(1, 20.0, 0.0, 0.0);
    part.colourRegion(9, 30.0, -6.0, 8.0);
    return part;
}

TEST(LuvModels, ExtractionGivesOneModelPerRegionInHeapOrder) {
    M_RSST e;
    buildPartition(e, threeRegions(), 2);
    ASSERT_EQ(e.m_uiNumberOfRegions, 3u);
    e.allocateLUVModels(3);
    e.extractLUVModels();

    // Expected numbering: regions in the order first met over the heap slots.
    std::vector<int> order;
    for (unsigned k = 1; k <= e.m_uiNumberOfLinks; ++k) {
        for (int r : {e.rsst_heapLink(k).m_iRegion1, e.rsst_heapLink(k).m_iRegion2}) {
            if (std::find(order.begin(), order.end(), r) == order.end()) {
                order.push_back(r);
            }
        }
    }
    ASSERT_EQ(order.size(), 3u);
    const unsigned sizes[16] = {4, 6, 0, 0, 0, 0, 0, 0, 0, 6};
    for (int i = 0; i < 3; ++i) {
        const M_RSST::RSSTRegion& region = e.m_pRegions[order[i]];
        EXPECT_EQ(e.m_pRegionCold[order[i]].m_iLUVModel, i);
        EXPECT_EQ(region.m_uiSize, sizes[order[i]]);  // restored after the visit mark
        const CLUVColorModel& m = e.m_pLUVModels[i];
        ASSERT_NE(m.m_pFirstColor, nullptr);
        EXPECT_EQ(m.m_pFirstColor, m.m_pLastColor);
        EXPECT_EQ(m.m_ulNumberOfPixels, sizes[order[i]]);
        EXPECT_EQ(m.m_pFirstColor->m_dL, region.m_dL);
        EXPECT_EQ(m.m_dSelfSimilarity, 1.0);
        EXPECT_EQ(m.m_pFirstDominant->m_dWeight, 1.0);
        EXPECT_DOUBLE_EQ(m.m_dMeanChroma,
                         std::sqrt(region.m_dU * region.m_dU + region.m_dV * region.m_dV));
    }
    EXPECT_EQ(e.m_pLUVModels[e.m_pRegionCold[0].m_iLUVModel].m_dMeanChroma, 5.0);
    EXPECT_EQ(e.m_pLUVModels[e.m_pRegionCold[9].m_iLUVModel].m_dMeanChroma, 10.0);
}

TEST(LuvModels, HundredRegionsAndNinetyNineModelsFail) {
    M_RSST e;
    Partition part(10, 10);
    part.fill([](int x, int y) { return y * 10 + x; });
    buildPartition(e, part, 2);
    ASSERT_EQ(e.m_uiNumberOfRegions, 100u);
    e.allocateLUVModels(99);
    EXPECT_EQ(messageOf([&] { e.extractLUVModels(); }), kExceeded);
    int modelled = 0;
    for (int r = 0; r < 100; ++r) {
        modelled += e.m_pRegions[r].m_uiSize == 0 ? 1 : 0;  // visit marks left behind
    }
    EXPECT_EQ(modelled, 99);
}

TEST(LuvModels, ExtractionWithoutModelsFailsAtTheFirstRegion) {
    M_RSST e;
    buildPartition(e, threeRegions(), 2);
    EXPECT_EQ(messageOf([&] { e.extractLUVModels(); }), kExceeded);
}

}  // namespace
