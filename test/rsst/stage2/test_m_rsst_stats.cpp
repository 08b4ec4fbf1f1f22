#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "rsst/m_rsst.h"
#include "rsst/rsst_images.h"
#include "rsst/rsst_observer.h"
#include "rsst/rsst_partition.h"

namespace {

const char* const kNoPlane = "T_Array::getPtr2Array( void ), Array has NOT been allocated!";

// A 2 x 1 pair of regions with the given mean colours and one link.
Partition pair(double l1, double u1, double l2, double u2) {
    Partition part(2, 1);
    part.fill([](int x, int) { return x; });
    part.colour(0, 0, l1, u1, 0.0);
    part.colour(1, 0, l2, u2, 0.0);
    return part;
}

TEST(Stats, ContrastIsTheMeanSquaredDistanceOfLinkedMeans) {
    M_RSST e;
    buildPartition(e, pair(50.0, 0.0, 60.0, 10.0), 2);
    EXPECT_EQ(e.calcAvgContrast(0.05), 200.0);
}

TEST(Stats, ContrastIsCapped) {
    M_RSST e;
    buildPartition(e, pair(0.0, 0.0, 60.0, 30.0), 2);  // mean 4500
    EXPECT_EQ(e.calcAvgContrast(0.05), 3000.0);
}

TEST(Stats, ContrastAveragesOverLinks) {
    // Three regions in a row: links 0-1 (distance^2 100) and 1-2 (400).
    M_RSST e;
    Partition part(3, 1);
    part.fill([](int x, int) { return x; });
    part.colour(0, 0, 10.0, 0.0, 0.0);
    part.colour(1, 0, 20.0, 0.0, 0.0);
    part.colour(2, 0, 40.0, 0.0, 0.0);
    buildPartition(e, part, 2);
    EXPECT_EQ(e.calcAvgContrast(0.05), 250.0);
}

TEST(Stats, ContrastWithoutLinksIsNotANumber) {
    M_RSST e;
    buildPartition(e, pair(0.0, 0.0, 1.0, 0.0), 2);
    e.m_uiNumberOfLinks = 0;
    EXPECT_TRUE(std::isnan(e.calcAvgContrast(0.05)));
}

TEST(Stats, ColourVariationSkipsTheFirstPixelOfEveryList) {
    // Pixels 0, 1, 2 form one region with colours 10, 20, 30 (mean 20); pixel
    // 3 is a region of its own.
    M_RSST e;
    Partition part(4, 1);
    part.fill([](int x, int) { return x < 3 ? 0 : 3; });
    part.colour(0, 0, 10.0, 0.0, 0.0);
    part.colour(1, 0, 20.0, 0.0, 0.0);
    part.colour(2, 0, 30.0, 0.0, 0.0);
    part.colour(3, 0, 99.0, 5.0, 5.0);
    buildPartition(e, part, 2);
    ASSERT_EQ(e.m_pRegions[0].m_dL, 20.0);
    EXPECT_EQ(e.calcAvgColVariat(0.05), 50.0);
    EXPECT_EQ(e.m_pRegions[0].m_uiSize, 3u);  // sizes come back after the visit marks
    EXPECT_EQ(e.m_pRegions[3].m_uiSize, 1u);
}

TEST(Stats, ColourVariationOfSinglePixelsIsNotANumber) {
    M_RSST e;
    Partition part(3, 2);
    part.fill([](int x, int y) { return y * 3 + x; });
    buildPartition(e, part, 2);
    EXPECT_TRUE(std::isnan(e.calcAvgColVariat(0.05)));
}

TEST(Stats, ColourVariationNeedsTheWorkingPlanes) {
    M_RSST e;
    buildPartition(e, pair(0.0, 0.0, 1.0, 0.0), 2);
    e.m_filtV.deallocateArray();
    EXPECT_EQ(messageOf([&] { e.calcAvgColVariat(0.05); }), kNoPlane);
}

// Stage 2 keeps the colour variation up to date merge by merge instead of
// summing it over the image before every merge; after every merge of a real
// build it must agree with the full sum on the same partition, up to the
// rounding of sums taken in another order. The merges are replayed on a
// second engine stopped where stage 2 begins, the full sum taken before each.
TEST(Stats, TheKeptColourVariationFollowsTheFullSumThroughStageTwo) {
    struct StopAtStage2 : RsstObserver {
        void phaseBegin(M_RSST&, bptseg::BuildPhase phase) override {
            if (phase == bptseg::BuildPhase::Stage2) {
                throw std::string("stage 2");
            }
        }
    };
    for (const std::uint32_t seed : {3u, 8u}) {
        S_CImageStorage image;
        rsst_test::fillNoise(image, 90, 70, seed);
        M_RSST built;
        CBinaryTree builtTree;
        built.processFrame(image, builtTree);

        auto e = std::make_unique<M_RSST>();
        CBinaryTree tree;
        StopAtStage2 stop;
        EXPECT_THROW(e->processFrame(image, tree, &stop), std::string);
        ASSERT_EQ(e->m_uiNumberOfRegions, INITREGNUM);
        e->m_pfLinkCost = &M_RSST::linkCost_TBM;
        e->m_pfJointProperties = &M_RSST::jointProperties_ColortAndContour;
        e->rsst_recalculateCostsAhead();
        int compared = 0;
        while (e->m_uiNumberOfRegions > 1) {
            const unsigned int n = e->m_uiNumberOfRegions;
            ASSERT_EQ(e->m_pHeap[1].m_dCost, built.m_dStatMinCost[n]) << "the same merges";
            const double full = e->calcAvgColVariat(0.05);
            const double kept = built.m_dStatColVariat[n];
            if (std::isnan(full)) {
                EXPECT_TRUE(std::isnan(kept)) << n << " regions";
            } else {
                EXPECT_NEAR(kept, full, 1e-9 * std::fabs(full)) << n << " regions, seed " << seed;
                ++compared;
            }
            const M_RSST::RSSTLink& link = e->m_pLinks[e->m_pHeap[1].m_uiLink];
            e->rsst_mergeRegions(link.m_iRegion2, link.m_iRegion1);
            e->m_uiNumberOfRegions -= 1;
        }
        EXPECT_GT(compared, 90) << seed;
    }
}

}  // namespace
