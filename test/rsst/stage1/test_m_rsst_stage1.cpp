// Stage 1: the colour-and-size cost, the mean-colour update and the merge loop.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rsst/m_rsst.h"
#include "rsst/rsst_checks.h"
#include "rsst/rsst_images.h"

namespace {

using Region = M_RSST::RSSTRegion;

Region region(unsigned size, double l, double u = 0.0, double v = 0.0) {
    Region r{};
    r.m_uiSize = size;
    r.m_dL = l;
    r.m_dU = u;
    r.m_dV = v;
    return r;
}

TEST(RsstStage1, WardCost) {
    struct Case {
        Region a, b;
        double cost;
    };
    const Case cases[] = {
        {region(3, 12.0), region(1, 10.0), 3.0},                        // 4 x 3/4
        {region(1, 10.0), region(3, 12.0), 3.0},                        // symmetric
        {region(5, 7.0, 1.0, 2.0), region(9, 7.0, 1.0, 2.0), 0.0},      // equal colours
        {region(1, 0.0, 0.0, 0.0), region(1, 0.0, 3.0, 4.0), 12.5},     // 25 x 1/2
        {region(10, 0.0, 3.0, 4.0), region(10, 0.0, 0.0, 0.0), 125.0},  // larger costs more
    };
    M_RSST e;
    for (const Case& c : cases) {
        Region a = c.a, b = c.b;
        EXPECT_EQ(e.linkCost_ColorAndSize(&a, &b), c.cost);
    }
}

TEST(RsstStage1, MeanColourIsSizeWeighted) {
    M_RSST e;
    Region survivor = region(3, 10.0, -6.0, 2.0);
    Region absorbed = region(1, 30.0, 6.0, -2.0);
    e.jointProperties_ColorMean(&absorbed, &survivor);
    EXPECT_EQ(survivor.m_dL, 15.0);
    EXPECT_EQ(survivor.m_dU, -3.0);
    EXPECT_EQ(survivor.m_dV, 1.0);
    EXPECT_EQ(survivor.m_uiSize, 3u);  // the caller adds the sizes
    EXPECT_EQ(absorbed.m_dL, 30.0);
    EXPECT_EQ(absorbed.m_uiSize, 1u);
}

TEST(RsstStage1, HundredRegionsMergeNothing) {
    S_CImageStorage image;
    rsst_test::fillNoise(image, 10, 10, 8);
    CBinaryTree tree;
    M_RSST e;
    rsst_test::prepareStage1(e, image, tree);
    e.merge_AvgColorAndSize(false, INITREGNUM);
    EXPECT_EQ(e.m_uiNumberOfRegions, 100u);
    EXPECT_EQ(e.m_uiNumberOfLinks, 180u);
    EXPECT_EQ(tree.m_iNumberOfNodes, 100);
}

TEST(RsstStage1, FewerRegionsThanTheTargetMergeNothing) {
    S_CImageStorage image;
    rsst_test::fillNoise(image, 5, 5, 8);
    CBinaryTree tree;
    M_RSST e;
    rsst_test::prepareStage1(e, image, tree);
    e.merge_AvgColorAndSize(false, INITREGNUM);
    EXPECT_EQ(e.m_uiNumberOfRegions, 16u);
    EXPECT_EQ(tree.m_iNumberOfNodes, 16);
}

// In a black image every cost is and stays exactly 0 (other colours keep it
// only up to the rounding of the running means).
TEST(RsstStage1, UniformImageMergesTheFirstLinkFirst) {
    S_CImageStorage image;
    rsst_test::fillUniform(image, 8, 8, {0, 0, 0});
    CBinaryTree tree;
    M_RSST e;
    rsst_test::prepareStage1(e, image, tree);
    e.merge_AvgColorAndSize(false, 63);
    const STreeNode& node = tree.m_pNodes[64];
    EXPECT_EQ(node.m_iLeftChild, 1);   // the leaf of pixel (1, 0), absorbed
    EXPECT_EQ(node.m_iRightChild, 0);  // the leaf of pixel (0, 0), survivor
    EXPECT_EQ(node.m_iParent, -1);
    EXPECT_EQ(node.m_iRow, -1);
    EXPECT_EQ(node.m_iColumn, -1);
    EXPECT_EQ(tree.m_pNodes[0].m_iParent, 64);
    EXPECT_EQ(tree.m_pNodes[1].m_iParent, 64);
    EXPECT_EQ(e.rsst_treeNode(0), 64);
    EXPECT_EQ(e.m_pRegions[0].m_uiSize, 2u);
    e.merge_AvgColorAndSize(false, 10);
    for (unsigned k = 1; k <= e.m_uiNumberOfLinks; ++k) {
        EXPECT_EQ(e.m_pHeap[k].m_dCost, 0.0);
    }
    EXPECT_TRUE(rsst_checks::checkStructure(e));
}

std::vector<int> pixelsOf(const M_RSST& e, int region) {
    std::vector<int> out;
    for (int p = region; p >= 0; p = e.rsst_nextPixel(p)) {
        out.push_back(p);
    }
    return out;
}

// Each merge joins the cheapest link's regions, the first surviving: its size
// is the sum, its colour the size-weighted mean, its pixels its own followed by
// the absorbed region's, both in their earlier order.
TEST(RsstStage1, EachMergeFoldsTheAbsorbedRegionIntoTheSurvivor) {
    S_CImageStorage image;
    rsst_test::fillNoise(image, 14, 12, 31);
    CBinaryTree tree;
    M_RSST e;
    rsst_test::prepareStage1(e, image, tree);
    while (e.m_uiNumberOfRegions > 20) {
        const int s = e.rsst_heapLink(1).m_iRegion1;
        const int a = e.rsst_heapLink(1).m_iRegion2;
        const Region before = e.m_pRegions[s];
        const Region gone = e.m_pRegions[a];
        const int survivorNode = e.rsst_treeNode(s);
        const int absorbedNode = e.rsst_treeNode(a);
        std::vector<int> expected = pixelsOf(e, s);
        const std::vector<int> absorbedPixels = pixelsOf(e, a);
        expected.insert(expected.end(), absorbedPixels.begin(), absorbedPixels.end());
        const int node = tree.m_iNumberOfNodes;

        e.merge_AvgColorAndSize(false, e.m_uiNumberOfRegions - 1);

        const Region& after = e.m_pRegions[s];
        const double nS = before.m_uiSize, nA = gone.m_uiSize;
        EXPECT_EQ(after.m_uiSize, before.m_uiSize + gone.m_uiSize);
        EXPECT_EQ(after.m_dL, (nS * before.m_dL + nA * gone.m_dL) / (nS + nA));
        EXPECT_EQ(after.m_dU, (nS * before.m_dU + nA * gone.m_dU) / (nS + nA));
        EXPECT_EQ(after.m_dV, (nS * before.m_dV + nA * gone.m_dV) / (nS + nA));
        EXPECT_EQ(pixelsOf(e, s), expected);
        EXPECT_EQ(tree.m_iNumberOfNodes, node + 1);
        EXPECT_EQ(tree.m_pNodes[node].m_iLeftChild, absorbedNode);
        EXPECT_EQ(tree.m_pNodes[node].m_iRightChild, survivorNode);
        EXPECT_EQ(e.rsst_treeNode(s), node);
    }
}

// With recalculate, the stage-1 functions are installed again and every cost
// is recomputed before the first merge, whatever the heap held.
TEST(RsstStage1, RecalculateReinstallsTheStageOneCost) {
    S_CImageStorage image;
    rsst_test::fillNoise(image, 12, 12, 41);
    CBinaryTree tree;
    M_RSST e;
    rsst_test::prepareStage1(e, image, tree);
    e.merge_AvgColorAndSize(false, 120);
    // Find the truly cheapest link, then hide it behind stale equal costs.
    const M_RSST::RSSTLink cheapest = e.rsst_heapLink(1);
    const int survivorNode = e.rsst_treeNode(cheapest.m_iRegion1);
    const int absorbedNode = e.rsst_treeNode(cheapest.m_iRegion2);
    for (unsigned k = 1; k <= e.m_uiNumberOfLinks; ++k) {
        e.m_pHeap[k].m_dCost = 7.0;
    }
    e.m_pfLinkCost = nullptr;
    e.m_pfJointProperties = nullptr;
    const int s = cheapest.m_iRegion1;
    const int node = tree.m_iNumberOfNodes;
    e.merge_AvgColorAndSize(true, 119);
    EXPECT_TRUE(e.m_pfLinkCost == &M_RSST::linkCost_ColorAndSize);
    EXPECT_TRUE(e.m_pfJointProperties == &M_RSST::jointProperties_ColorMean);
    EXPECT_EQ(tree.m_pNodes[node].m_iLeftChild, absorbedNode);
    EXPECT_EQ(tree.m_pNodes[node].m_iRightChild, survivorNode);
    EXPECT_EQ(e.rsst_treeNode(s), node);
    for (unsigned k = 1; k <= e.m_uiNumberOfLinks; ++k) {
        const M_RSST::RSSTLink& l = e.rsst_heapLink(k);
        EXPECT_EQ(e.m_pHeap[k].m_dCost, e.linkCost_ColorAndSize(&e.m_pRegions[l.m_iRegion1],
                                                                &e.m_pRegions[l.m_iRegion2]));
    }
    EXPECT_TRUE(rsst_checks::checkStructure(e));
}

TEST(RsstStage1, StopsAtAHundredDisjointSubtreesOnNoise) {
    S_CImageStorage image;
    rsst_test::fillNoise(image, 32, 32, 5);
    CBinaryTree tree;
    M_RSST e;
    rsst_test::prepareStage1(e, image, tree);
    e.merge_AvgColorAndSize(false, INITREGNUM);
    EXPECT_EQ(e.m_uiNumberOfRegions, 100u);
    EXPECT_EQ(tree.m_iNumberOfNodes, 2 * 1024 - 100);
    EXPECT_TRUE(rsst_checks::checkStructure(e));
    EXPECT_TRUE(rsst_checks::checkMeanColours(e, 1e-9));
}

// Both photographs through stage 1 (also run by the sanitizer build).
class RsstStage1Samples : public testing::TestWithParam<std::string> {};

TEST_P(RsstStage1Samples, StopsAtAHundredDisjointSubtrees) {
    S_CImageStorage image;
    rsst_test::loadSample(image, GetParam());
    CBinaryTree tree;
    M_RSST e;
    rsst_test::prepareStage1(e, image, tree);
    const int pixels = e.m_sWidth * e.m_sHeight;
    e.merge_AvgColorAndSize(false, INITREGNUM);
    EXPECT_EQ(e.m_uiNumberOfRegions, 100u);
    EXPECT_EQ(tree.m_iNumberOfLeaves, pixels);
    EXPECT_EQ(tree.m_iNumberOfNodes, 2 * pixels - 100);
    EXPECT_TRUE(rsst_checks::checkStructure(e));
    EXPECT_TRUE(rsst_checks::checkMeanColours(e, 1e-7));
}

INSTANTIATE_TEST_SUITE_P(Photographs, RsstStage1Samples, testing::Values("coffee", "astronaut"),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

}  // namespace
