// The initial region graph: regions, leaves in 2 x 2 block order, links
// horizontal first then vertical, the heap, the pixel lists and the maps.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "messages.h"
#include "rsst/m_rsst.h"
#include "rsst_checks.h"
#include "rsst_images.h"

namespace {

using rsst_test::linkRecord;

int listLength(const M_RSST::RSSTRegion& r) {
    int n = 0;
    for (const M_RSST::RSSTLinkNode* node = r.m_pLinks; node != nullptr; node = node->m_pNext) {
        ++n;
    }
    return n;
}

// 4 x 4 storages and a 5 x 5 one, which is processed as 4 x 4.
class RsstGraph4x4 : public testing::TestWithParam<int> {};

TEST_P(RsstGraph4x4, SixteenLeavesAndTwentyFourLinks) {
    const short side = static_cast<short>(GetParam());
    S_CImageStorage image;
    rsst_test::fillNoise(image, side, side, 7);
    CBinaryTree tree;
    M_RSST e;
    rsst_test::prepareStage1(e, image, tree);

    EXPECT_EQ(e.m_sWidth, 4);
    EXPECT_EQ(e.m_sHeight, 4);
    EXPECT_EQ(e.m_uiNumberOfRegions, 16u);
    EXPECT_EQ(e.m_uiNumberOfLinks, 24u);
    EXPECT_EQ(tree.m_iNumberOfLeaves, 16);
    EXPECT_EQ(tree.m_iNumberOfNodes, 16);

    // Records 1 to 12: horizontal links row by row; 13 to 24: vertical ones.
    for (unsigned k = 1; k <= 24; ++k) {
        const M_RSST::RSSTLink* l = linkRecord(e, k);
        int r1, r2;
        if (k <= 12) {
            const int y = (k - 1) / 3, x = (k - 1) % 3;
            r1 = y * 4 + x;
            r2 = r1 + 1;
        } else {
            const int y = (k - 13) / 4, x = (k - 13) % 4;
            r1 = y * 4 + x;
            r2 = r1 + 4;
        }
        EXPECT_EQ(l->m_iRegion1, r1) << "link " << k;
        EXPECT_EQ(l->m_iRegion2, r2) << "link " << k;
    }

    // Leaves 0 to 3 are the first 2 x 2 block, leaf 4 starts the next one.
    const int leafPixels[5][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 0}};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(tree.m_pNodes[k].m_iRow, leafPixels[k][0]) << "leaf " << k;
        EXPECT_EQ(tree.m_pNodes[k].m_iColumn, leafPixels[k][1]) << "leaf " << k;
    }
    EXPECT_TRUE(rsst_checks::checkStructure(e));
}

INSTANTIATE_TEST_SUITE_P(Sides, RsstGraph4x4, testing::Values(4, 5));

TEST(RsstGraph, RegionsLeavesAndPixelLists) {
    S_CImageStorage image;
    rsst_test::fillNoise(image, 6, 8, 3);
    CBinaryTree tree;
    M_RSST e;
    rsst_test::prepareStage1(e, image, tree);
    const int W = 6;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < W; ++x) {
            const int p = y * W + x;
            const M_RSST::RSSTRegion& r = e.m_pRegions[p];
            const int leaf = 4 * ((y / 2) * (W / 2) + (x / 2)) + 2 * (y % 2) + (x % 2);
            EXPECT_EQ(r.m_iTreeNode, leaf) << p;
            const STreeNode& node = tree.m_pNodes[leaf];
            EXPECT_EQ(node.m_iRow, x);
            EXPECT_EQ(node.m_iColumn, y);
            EXPECT_EQ(node.m_iLeftChild, -1);
            EXPECT_EQ(node.m_iRightChild, -1);
            EXPECT_EQ(node.m_iParent, -1);
            EXPECT_EQ(r.m_uiSize, 1u);
            EXPECT_EQ(r.m_dL, *e.m_filtL.getPtr2Element(x, y));
            EXPECT_EQ(r.m_dU, *e.m_filtU.getPtr2Element(x, y));
            EXPECT_EQ(r.m_dV, *e.m_filtV.getPtr2Element(x, y));
            EXPECT_EQ(r.m_pFirstPixel, &e.m_pPixels[p]);
            EXPECT_EQ(r.m_pLastPixel, &e.m_pPixels[p]);
            EXPECT_EQ(e.m_pPixels[p].m_iPixel, p);
            EXPECT_EQ(e.m_pPixels[p].m_pNext, nullptr);
            const int expectedLinks = (x > 0) + (x < W - 1) + (y > 0) + (y < 7);
            EXPECT_EQ(listLength(r), expectedLinks) << p;
        }
    }
    EXPECT_EQ(listLength(e.m_pRegions[0]), 2);
    EXPECT_EQ(listLength(e.m_pRegions[W + 1]), 4);
    // The first link created joins 0 and 1, the first vertical one 0 and W.
    EXPECT_EQ(linkRecord(e, 1)->m_iRegion2, 1);
    EXPECT_EQ(linkRecord(e, 8 * (W - 1) + 1)->m_iRegion1, 0);
    EXPECT_EQ(linkRecord(e, 8 * (W - 1) + 1)->m_iRegion2, W);
    // Region 0's list: newest first, so its vertical link, then its horizontal one.
    EXPECT_EQ(e.m_pRegions[0].m_pLinks->m_pLink, linkRecord(e, 8 * (W - 1) + 1));
    EXPECT_EQ(e.m_pRegions[0].m_pLinks->m_pNext->m_pLink, linkRecord(e, 1));
    // The maps are allocated, unfilled.
    EXPECT_EQ(e.m_regionMap.getWidth(), W);
    EXPECT_EQ(e.m_regionMap.getHeight(), 8);
    EXPECT_EQ(e.m_contourMap.getWidth(), W);
    EXPECT_EQ(e.m_contourMap.getHeight(), 8);
    EXPECT_TRUE(rsst_checks::checkStructure(e));
}

TEST(RsstGraph, LinkCostsAndNodePairs) {
    S_CImageStorage image;
    rsst_test::fillNoise(image, 6, 6, 4);
    CBinaryTree tree;
    M_RSST e;
    rsst_test::prepareStage1(e, image, tree);
    const M_RSST::RSSTLink* sentinel = linkRecord(e, 0);
    EXPECT_EQ(sentinel->m_dCost, -1.0);
    EXPECT_EQ(sentinel->m_iRegion1, -1);
    EXPECT_EQ(sentinel->m_iRegion2, -1);
    const unsigned links = rsst_test::linkCount(e);
    for (unsigned k = 1; k <= links; ++k) {
        M_RSST::RSSTLink* l = linkRecord(e, k);
        EXPECT_EQ(l->m_dCost, e.linkCost_ColorAndSize(&e.m_pRegions[l->m_iRegion1],
                                                      &e.m_pRegions[l->m_iRegion2]));
        // Node pair k - 1 belongs to link k.
        EXPECT_EQ(e.m_pLinkNodes[2 * (k - 1)].m_pLink, l);
        EXPECT_EQ(e.m_pLinkNodes[2 * (k - 1) + 1].m_pLink, l);
    }
}

// Equal costs never move: every link stays in the slot it was created in, and
// the first link to be merged is the first one created.
TEST(RsstGraph, UniformImageKeepsCreationOrder) {
    S_CImageStorage image;
    rsst_test::fillUniform(image, 8, 6, {90, 120, 30});
    CBinaryTree tree;
    M_RSST e;
    rsst_test::prepareStage1(e, image, tree);
    const unsigned links = rsst_test::linkCount(e);
    ASSERT_EQ(e.m_uiNumberOfLinks, links);
    for (unsigned k = 1; k <= links; ++k) {
        EXPECT_EQ(e.m_ppLPA[k], linkRecord(e, k)) << k;
        EXPECT_EQ(e.m_ppLPA[k]->m_dCost, 0.0);
    }
    EXPECT_EQ(e.m_ppLPA[1]->m_iRegion1, 0);
    EXPECT_EQ(e.m_ppLPA[1]->m_iRegion2, 1);
}

TEST(RsstGraph, TreelessVariantBuildsTheSameGraph) {
    S_CImageStorage image;
    rsst_test::fillNoise(image, 6, 6, 9);
    M_RSST with;
    CBinaryTree tree;
    rsst_test::prepareStage1(with, image, tree);

    M_RSST without;
    CBinaryTree untouched;
    untouched.allocateTree(36);
    without.convertInput2LUV(&image);
    without.m_pTree = &untouched;
    without.rsst_initRSST();
    EXPECT_EQ(untouched.m_iNumberOfNodes, 0);
    EXPECT_EQ(untouched.m_iNumberOfLeaves, 36);
    EXPECT_EQ(without.m_uiNumberOfRegions, 36u);
    ASSERT_EQ(without.m_uiNumberOfLinks, with.m_uiNumberOfLinks);
    for (unsigned k = 1; k <= with.m_uiNumberOfLinks; ++k) {
        EXPECT_EQ(without.m_ppLPA[k] - linkRecord(without, 0),
                  with.m_ppLPA[k] - linkRecord(with, 0));
        EXPECT_EQ(without.m_ppLPA[k]->m_dCost, with.m_ppLPA[k]->m_dCost);
    }
    EXPECT_TRUE(without.m_regionMap.isAllocated());
    EXPECT_TRUE(without.m_contourMap.isAllocated());
}

TEST(RsstGraph, MissingWorkingPlanesAreReported) {
    M_RSST e;
    e.m_sWidth = 4;
    e.m_sHeight = 4;
    EXPECT_EQ(messageOf([&] { e.rsst_initRegionsArray(); }),
              "T_Array::getPtr2Array( void ), Array has NOT been allocated!");
    EXPECT_EQ(e.m_uiNumberOfRegions, 16u);
}

}  // namespace
