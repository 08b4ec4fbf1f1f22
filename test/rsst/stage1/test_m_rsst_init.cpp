// The initial region graph: regions, leaves in 2 x 2 block order, links
// horizontal first then vertical, the heap, the pixel lists and the maps.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "messages.h"
#include "rsst/m_rsst.h"
#include "rsst/rsst_checks.h"
#include "rsst/rsst_images.h"
#include "storage/runtime/threadpool.h"

namespace {

using rsst_test::linkRecord;

// The links of a region's list, in list order.
std::vector<unsigned> listedLinks(const M_RSST& e, int region) {
    std::vector<unsigned> links;
    for (unsigned node = e.m_pRegions[region].m_uiLinks; node != 0;
         node = e.m_pLinks[M_RSST::rsst_nodeLink(node)].m_uiNext[node & 1]) {
        links.push_back(M_RSST::rsst_nodeLink(node));
    }
    return links;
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
            EXPECT_EQ(e.rsst_treeNode(p), leaf) << p;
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
            EXPECT_EQ(e.m_pRegionEnds[p].m_iLastPixel, p);
            EXPECT_EQ(e.rsst_nextPixel(p), -1);
            const std::size_t expectedLinks = (x > 0) + (x < W - 1) + (y > 0) + (y < 7);
            EXPECT_EQ(listedLinks(e, p).size(), expectedLinks) << p;
        }
    }
    EXPECT_EQ(listedLinks(e, 0).size(), 2u);
    EXPECT_EQ(listedLinks(e, W + 1).size(), 4u);
    // The first link created joins 0 and 1, the first vertical one 0 and W.
    EXPECT_EQ(linkRecord(e, 1)->m_iRegion2, 1);
    EXPECT_EQ(linkRecord(e, 8 * (W - 1) + 1)->m_iRegion1, 0);
    EXPECT_EQ(linkRecord(e, 8 * (W - 1) + 1)->m_iRegion2, W);
    // Region 0's list: newest first, so its vertical link, then its horizontal one.
    EXPECT_EQ(listedLinks(e, 0), (std::vector<unsigned>{8 * (W - 1) + 1, 1}));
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
    EXPECT_EQ(e.m_pHeap[0].m_dCost, -1.0);
    EXPECT_EQ(e.m_pHeap[0].m_uiLink, 0u);
    const unsigned links = rsst_test::linkCount(e);
    for (unsigned k = 1; k <= links; ++k) {
        M_RSST::RSSTLink* l = linkRecord(e, k);
        EXPECT_EQ(e.rsst_linkCost(k), e.linkCost_ColorAndSize(&e.m_pRegions[l->m_iRegion1],
                                                              &e.m_pRegions[l->m_iRegion2]));
        // Both nodes of link k stand in the lists of its two regions.
        for (const int r : {l->m_iRegion1, l->m_iRegion2}) {
            const std::vector<unsigned> listed = listedLinks(e, r);
            EXPECT_EQ(std::count(listed.begin(), listed.end(), k), 1) << k;
        }
    }
}

// The graph is written straight into its blocks, in bands of rows on the
// pool; with one thread or several it must equal the graph that creating the
// links one by one (rsst_setLink, horizontal links row by row, then vertical
// ones) gives: the same heap slot by slot, the same link records and the same
// list of every region, node by node. The images are tall enough for several
// bands; the blocky one is full of equal costs.
TEST(RsstGraph, DirectBuildEqualsLinkByLinkCreation) {
    struct ThreadsRestored {
        ~ThreadsRestored() { setPoolThreadCount(0); }
    } restore;
    for (const int threads : {1, 8})
        for (const std::uint32_t seed : {5u, 6u}) {
            setPoolThreadCount(threads);
            S_CImageStorage image;
            if (seed == 5u) {
                rsst_test::fillNoise(image, 10, 70, seed);
            } else {
                rsst_test::fillStorage(image, 12, 50, [](short x, short y) {
                    return rsst_test::Rgb{static_cast<unsigned char>(x / 3 * 60),
                                          static_cast<unsigned char>(y / 2 * 80), 40};
                });
            }
            CBinaryTree tree;
            M_RSST direct;
            rsst_test::prepareStage1(direct, image, tree);

            M_RSST stepwise;
            CBinaryTree tree2;
            stepwise.convertInput2LUV(&image);
            stepwise.m_pTree = &tree2;
            tree2.allocateTree(stepwise.m_sWidth * stepwise.m_sHeight);
            stepwise.rsst_initRegionsArray(&tree2);
            const int W = stepwise.m_sWidth;
            const int H = stepwise.m_sHeight;
            const unsigned L = rsst_test::linkCount(stepwise);
            stepwise.m_pHeap = static_cast<M_RSST::RSSTHeapEntry*>(
                stepwise.rsst_emalloc(static_cast<int>((L + 1) * sizeof(M_RSST::RSSTHeapEntry))));
            stepwise.m_pLinks = static_cast<M_RSST::RSSTLink*>(
                stepwise.rsst_emalloc(static_cast<int>((L + 1) * sizeof(M_RSST::RSSTLink))));
            stepwise.m_pHeap[0] = M_RSST::RSSTHeapEntry{-1.0, 0};
            stepwise.m_uiNumberOfLinks = 0;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W - 1; ++x)
                    stepwise.rsst_setLink(y * W + x, y * W + x + 1);
            for (int y = 0; y < H - 1; ++y)
                for (int x = 0; x < W; ++x)
                    stepwise.rsst_setLink(y * W + x, (y + 1) * W + x);

            ASSERT_EQ(direct.m_uiNumberOfLinks, L);
            ASSERT_EQ(stepwise.m_uiNumberOfLinks, L);
            for (unsigned k = 1; k <= L; ++k) {
                EXPECT_EQ(direct.m_pHeap[k].m_uiLink, stepwise.m_pHeap[k].m_uiLink) << k;
                EXPECT_EQ(direct.m_pHeap[k].m_dCost, stepwise.m_pHeap[k].m_dCost) << k;
                const M_RSST::RSSTLink& a = direct.m_pLinks[k];
                const M_RSST::RSSTLink& b = stepwise.m_pLinks[k];
                EXPECT_EQ(a.m_uiHeapIndex, b.m_uiHeapIndex) << k;
                EXPECT_EQ(a.m_iRegion1, b.m_iRegion1) << k;
                EXPECT_EQ(a.m_iRegion2, b.m_iRegion2) << k;
                EXPECT_EQ(a.m_uiNext[0], b.m_uiNext[0]) << k;
                EXPECT_EQ(a.m_uiNext[1], b.m_uiNext[1]) << k;
            }
            for (int r = 0; r < W * H; ++r) {
                EXPECT_EQ(direct.m_pRegions[r].m_uiLinks, stepwise.m_pRegions[r].m_uiLinks) << r;
            }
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
        EXPECT_EQ(e.m_pHeap[k].m_uiLink, k) << k;
        EXPECT_EQ(e.m_pHeap[k].m_dCost, 0.0);
    }
    EXPECT_EQ(e.rsst_heapLink(1).m_iRegion1, 0);
    EXPECT_EQ(e.rsst_heapLink(1).m_iRegion2, 1);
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
        EXPECT_EQ(without.m_pHeap[k].m_uiLink, with.m_pHeap[k].m_uiLink);
        EXPECT_EQ(without.m_pHeap[k].m_dCost, with.m_pHeap[k].m_dCost);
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
