#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "hand_engine.h"
#include "rsst/m_rsst.h"

namespace {

// Regions of a 4 x 2 image (pixel p = y * 4 + x):
//   region 0: pixels 0, 1, 4 (colours 10, 20, 30 in the L* plane, mean 20)
//   region 2: pixel 2, region 3: pixels 3 and 7, region 5: pixels 5, 6.
class MergeStatsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_engine.m_filtL.allocateArray(4, 2);
        m_engine.m_filtU.allocateArray(4, 2);
        m_engine.m_filtV.allocateArray(4, 2);
        for (short x = 0; x < 4; ++x) {
            for (short y = 0; y < 2; ++y) {
                m_engine.m_filtL.writeElement(x, y, 0.0);
                m_engine.m_filtU.writeElement(x, y, 0.0);
                m_engine.m_filtV.writeElement(x, y, 0.0);
            }
        }
    }

    // Pixel p = y * 4 + x of the planes.
    void setPixel(int p, double l, double u, double v) {
        const short x = static_cast<short>(p % 4);
        const short y = static_cast<short>(p / 4);
        m_engine.m_filtL.writeElement(x, y, l);
        m_engine.m_filtU.writeElement(x, y, u);
        m_engine.m_filtV.writeElement(x, y, v);
    }

    M_RSST m_engine;
    HandEngine m_hand{m_engine, 4, 2};
};

TEST_F(MergeStatsTest, ExtractLinkNumbersCountsOnlyLinksInTheHeap) {
    m_hand.region(0, {0, 1, 4}, 20, 0, 0);
    m_hand.region(2, {2}, 0, 0, 0);
    m_hand.region(3, {3, 7}, 0, 0, 0);
    m_hand.region(5, {5, 6}, 0, 0, 0);
    m_hand.link(0, 2);
    m_hand.link(2, 3);
    m_hand.link(0, 5);
    m_hand.link(5, 3);
    m_hand.deadLink(0, 3);
    for (int r : {0, 2, 3, 5}) {
        m_engine.m_pRegionCold[r].m_iNumberOfLinks = -7;
    }
    m_engine.extractLinkNumbers();
    EXPECT_EQ(m_engine.m_pRegionCold[0].m_iNumberOfLinks, 2);
    EXPECT_EQ(m_engine.m_pRegionCold[2].m_iNumberOfLinks, 2);
    EXPECT_EQ(m_engine.m_pRegionCold[3].m_iNumberOfLinks, 2);
    EXPECT_EQ(m_engine.m_pRegionCold[5].m_iNumberOfLinks, 2);
    EXPECT_EQ(m_engine.m_pRegions[0].m_uiSize, 3u) << "sizes are given back";
    EXPECT_EQ(m_engine.m_pRegions[5].m_uiSize, 2u);
}

TEST_F(MergeStatsTest, MedianContrastOverTheLinks) {
    m_hand.region(0, {0, 1, 4}, 0, 0, 0);
    m_hand.region(2, {2}, 10, 0, 0);      // 100 from region 0
    m_hand.region(3, {3, 7}, 10, 20, 0);  // 400 from region 2
    m_hand.region(5, {5, 6}, 50, 0, 0);   // 2500 from region 0
    m_hand.link(0, 2);
    m_hand.link(2, 3);
    m_hand.link(0, 5);
    EXPECT_EQ(m_engine.calcMedianContrast(0.0), 400.0);
    m_hand.link(3, 5);  // (40^2 + 20^2) = 2000: median (400 + 2000) / 2
    EXPECT_EQ(m_engine.calcMedianContrast(0.0), 1200.0);
}

TEST_F(MergeStatsTest, MedianContrastIsCapped) {
    m_hand.region(0, {0, 1, 4}, 0, 0, 0);
    m_hand.region(2, {2}, 100, 0, 0);
    m_hand.region(3, {3, 7}, 0, 100, 0);
    m_hand.link(0, 2);
    m_hand.link(0, 3);
    m_hand.link(2, 3);
    EXPECT_EQ(m_engine.calcMedianContrast(0.0), 2000.0);
}

TEST_F(MergeStatsTest, PsnrLeavesOutTheFirstPixelOfEveryRegion) {
    setPixel(0, 10, 0, 0);
    setPixel(1, 20, 0, 0);
    setPixel(4, 30, 0, 0);
    setPixel(2, 1000, 0, 0);  // single-pixel region: never summed
    m_hand.region(0, {0, 1, 4}, 20, 0, 0);
    m_hand.region(2, {2}, 0, 0, 0);
    m_hand.link(0, 2);
    // Sum |20 - 20| + |20 - 30| = 10 over two pixels: 20 ln(200 / ((10 / 3) / 2)).
    EXPECT_DOUBLE_EQ(m_engine.calcPSNR(0.0), 20.0 * std::log(120.0));
    EXPECT_EQ(m_engine.m_pRegions[0].m_uiSize, 3u);
}

TEST_F(MergeStatsTest, PsnrSumsAllThreeComponents) {
    setPixel(5, 0, 0, 0);
    setPixel(6, 3, -6, 9);  // |0 - 3| + |0 + 6| + |0 - 9| = 18
    m_hand.region(5, {5, 6}, 0, 0, 0);
    m_hand.region(2, {2}, 0, 0, 0);
    m_hand.link(2, 5);
    EXPECT_DOUBLE_EQ(m_engine.calcPSNR(0.0), 20.0 * std::log(200.0 / 6.0));
}

TEST_F(MergeStatsTest, PsnrWithoutLinksIsNotANumber) {
    EXPECT_TRUE(std::isnan(m_engine.calcPSNR(0.0)));
}

TEST(MergeStats, PsnrNeedsTheWorkingPlanes) {
    M_RSST engine;
    HandEngine hand(engine, 4, 2);
    try {
        engine.calcPSNR(0.0);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "T_Array::getPtr2Array( void ), Array has NOT been allocated!");
    }
}

}  // namespace
