#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "rsst/m_rsst.h"
#include "rsst/rsst_checks.h"
#include "rsst/rsst_images.h"
#include "rsst/rsst_partition.h"

namespace {

constexpr double kUnwritten = -12345.0;

void markStatistics(M_RSST& e) {
    for (unsigned n = 0; n <= INITREGNUM; ++n) {
        e.m_dStatMinCost[n] = kUnwritten;
        e.m_dStatSizeRatio[n] = kUnwritten;
        e.m_dStatColVariat[n] = kUnwritten;
        e.m_dStatContrast[n] = kUnwritten;
    }
}

bool written(const M_RSST& e, unsigned n) {
    // A not-a-number counts as written.
    return !(e.m_dStatMinCost[n] == kUnwritten) && !(e.m_dStatSizeRatio[n] == kUnwritten) &&
           !(e.m_dStatColVariat[n] == kUnwritten) && !(e.m_dStatContrast[n] == kUnwritten);
}

bool untouched(const M_RSST& e, unsigned n) {
    return e.m_dStatMinCost[n] == kUnwritten && e.m_dStatSizeRatio[n] == kUnwritten &&
           e.m_dStatColVariat[n] == kUnwritten && e.m_dStatContrast[n] == kUnwritten;
}

// The finished hierarchy: W x H leaves, then W x H - 1 inner nodes whose
// children come before them, each node but the last with exactly one parent.
::testing::AssertionResult checkFinishedTree(const CBinaryTree& t, int pixels) {
    if (t.m_iNumberOfLeaves != pixels || t.m_iNumberOfNodes != 2 * pixels - 1) {
        return ::testing::AssertionFailure()
               << t.m_iNumberOfLeaves << " leaves, " << t.m_iNumberOfNodes << " nodes";
    }
    std::vector<int> parentOf(t.m_iNumberOfNodes, -1);
    for (int k = pixels; k < t.m_iNumberOfNodes; ++k) {
        const STreeNode& node = t.m_pNodes[k];
        if (node.m_iRow != -1 || node.m_iColumn != -1) {
            return ::testing::AssertionFailure() << "inner node " << k << " carries a pixel";
        }
        for (int child : {node.m_iLeftChild, node.m_iRightChild}) {
            if (child < 0 || child >= k || parentOf[child] != -1) {
                return ::testing::AssertionFailure() << "node " << k << " has child " << child;
            }
            parentOf[child] = k;
        }
    }
    for (int k = 0; k < t.m_iNumberOfNodes; ++k) {
        if (t.m_pNodes[k].m_iParent != parentOf[k]) {
            return ::testing::AssertionFailure()
                   << "node " << k << " records parent " << t.m_pNodes[k].m_iParent;
        }
        if (k < pixels && (t.m_pNodes[k].m_iLeftChild != -1 || t.m_pNodes[k].m_iRightChild != -1)) {
            return ::testing::AssertionFailure() << "leaf " << k << " has children";
        }
        if (parentOf[k] == -1 && k != t.m_iNumberOfNodes - 1) {
            return ::testing::AssertionFailure() << "node " << k << " has no parent";
        }
    }
    return ::testing::AssertionSuccess();
}

// Nothing per image is left in the engine.
::testing::AssertionResult checkEmpty(const M_RSST& e) {
    if (e.m_pRegions != nullptr || e.m_pHeap != nullptr || e.m_pLinks != nullptr ||
        e.m_pRegionEnds != nullptr || e.m_piNextPixel != nullptr || e.m_pRegionCold != nullptr ||
        e.m_pLUVModels != nullptr || e.m_pContours != nullptr || e.m_iNumberOfLUVModels != 0 ||
        e.m_iNumberOfContours != 0 || e.m_regionMap.isAllocated() || e.m_filtL.isAllocated() ||
        e.m_convV.isAllocated()) {
        return ::testing::AssertionFailure() << "per-image memory left in the engine";
    }
    return ::testing::AssertionSuccess();
}

TEST(Stage2, FourByFourImageMergesFifteenTimes) {
    S_CImageStorage image;
    rsst_test::fillNoise(image, 5, 5, 7u);
    M_RSST e;
    markStatistics(e);
    CBinaryTree tree;
    e.processFrame(image, tree);
    EXPECT_EQ(e.m_uiNumberOfRegions, 1u);
    EXPECT_EQ(e.m_uiNumberOfLinks, 0u);
    EXPECT_TRUE(checkFinishedTree(tree, 16));
    EXPECT_TRUE(checkEmpty(e));
    for (unsigned n = 0; n <= INITREGNUM; ++n) {
        if (n >= 2 && n <= 16) {
            EXPECT_TRUE(written(e, n)) << n;
            EXPECT_GE(e.m_dStatMinCost[n], 0.0) << n;
            EXPECT_GT(e.m_dStatSizeRatio[n], 0.0) << n;
            EXPECT_LE(e.m_dStatSizeRatio[n], 0.5) << n;
        } else {
            EXPECT_TRUE(untouched(e, n)) << n;
        }
    }
    // 16 single pixels before the first merge: no pixel past a list's head.
    EXPECT_TRUE(std::isnan(e.m_dStatColVariat[16]));
    EXPECT_EQ(e.m_dStatSizeRatio[16], 1.0 / 16.0);
    EXPECT_EQ(e.m_pfLinkCost, &M_RSST::linkCost_TBM);
    EXPECT_EQ(e.m_pfJointProperties, &M_RSST::jointProperties_ColortAndContour);
}

TEST(Stage2, TwoRegionsMergeOnce) {
    // A left column of 4 pixels against the other 12.
    Partition part(4, 4);
    part.fill([](int x, int) { return x == 0 ? 0 : 1; });
    part.colourRegion(0, 20.0, 0.0, 0.0);
    part.colourRegion(1, 50.0, 0.0, 0.0);
    CBinaryTree tree;
    M_RSST e;
    buildPartition(e, part, 2, &tree);
    extractModelsAndContours(e);
    markStatistics(e);
    const double expectedCost = e.linkCost_TBM(&e.m_pRegions[0], &e.m_pRegions[1]);
    const int node0 = e.rsst_treeNode(0);
    const int node1 = e.rsst_treeNode(1);
    e.merge_ColorAndContour();

    EXPECT_EQ(e.m_uiNumberOfRegions, 1u);
    EXPECT_EQ(e.m_uiNumberOfLinks, 0u);
    for (unsigned n = 0; n <= INITREGNUM; ++n) {
        EXPECT_EQ(n == 2, written(e, n)) << n;
    }
    EXPECT_EQ(e.m_dStatMinCost[2], expectedCost);
    EXPECT_EQ(e.m_dStatSizeRatio[2], 4.0 / 16.0);
    EXPECT_EQ(e.m_dStatContrast[2], 900.0);
    EXPECT_EQ(e.m_dStatColVariat[2], 0.0);  // uniform regions

    // Region 0 is the link's first region: it survives.
    ASSERT_EQ(tree.m_iNumberOfNodes, 3);
    const STreeNode& root = tree.m_pNodes[2];
    EXPECT_EQ(root.m_iRightChild, node0);
    EXPECT_EQ(root.m_iLeftChild, node1);
    EXPECT_EQ(root.m_iParent, -1);
    EXPECT_EQ(tree.m_pNodes[node0].m_iParent, 2);
    EXPECT_EQ(tree.m_pNodes[node1].m_iParent, 2);
    EXPECT_EQ(e.rsst_treeNode(0), 2);
    EXPECT_EQ(e.m_pRegions[0].m_uiSize, 16u);
    int listed = 0;
    for (int p = 0; p >= 0; p = e.rsst_nextPixel(p)) {
        ++listed;
    }
    EXPECT_EQ(listed, 16);
    EXPECT_EQ(e.m_pRegions[0].m_dL, (4.0 * 20.0 + 12.0 * 50.0) / 16.0);
}

TEST(Stage2, MoreThanHundredRegionsAreRefused) {
    // 11 x 10 pixels: a 10-pixel top row region and 100 single pixels.
    Partition part(11, 10);
    part.fill([](int x, int y) { return y == 0 && x < 10 ? 0 : y * 11 + x; });
    CBinaryTree tree;
    M_RSST e;
    buildPartition(e, part, 2, &tree);
    ASSERT_EQ(e.m_uiNumberOfRegions, 101u);
    extractModelsAndContours(e);
    EXPECT_EQ(messageOf([&] { e.merge_ColorAndContour(); }),
              "In M_RSST::merge_ColorAndContour(), nreg > INITREGNUM !");
    EXPECT_EQ(e.m_uiNumberOfRegions, 101u);
    EXPECT_EQ(tree.m_iNumberOfNodes, 101);
    // The costs were recomputed with the stage-2 cost before the refusal.
    const M_RSST::RSSTLink& first = e.rsst_heapLink(1);
    EXPECT_EQ(e.m_pHeap[1].m_dCost,
              e.linkCost_TBM(&e.m_pRegions[first.m_iRegion1], &e.m_pRegions[first.m_iRegion2]));
}

TEST(Stage2, LeavesAConsistentEngine) {
    // Stage 1 to 100 regions on a noise image, then stage 2; the engine's
    // invariants hold before and after, and the last region describes the
    // whole image.
    S_CImageStorage image;
    rsst_test::fillNoise(image, 16, 12, 3u);
    CBinaryTree tree;
    M_RSST e;
    rsst_test::prepareStage1(e, image, tree);
    e.merge_AvgColorAndSize(false, INITREGNUM);
    extractModelsAndContours(e);
    ASSERT_TRUE(rsst_checks::checkStructure(e));
    e.merge_ColorAndContour();
    EXPECT_TRUE(rsst_checks::checkStructure(e));
    EXPECT_TRUE(rsst_checks::checkMeanColours(e, 1e-9));
    EXPECT_TRUE(checkFinishedTree(tree, 16 * 12));

    int** map = e.m_regionMap.getPtr2Array();
    const int last = map[0][0];
    for (int x = 0; x < 16; ++x) {
        for (int y = 0; y < 12; ++y) {
            EXPECT_EQ(map[x][y], last);
        }
    }
    const M_RSST::RSSTRegion& region = e.m_pRegions[last];
    EXPECT_EQ(region.m_uiSize, 192u);
    EXPECT_EQ(e.m_pLUVModels[e.m_pRegionCold[last].m_iLUVModel].m_ulNumberOfPixels, 192u);
    // One region left: its contour is the image border.
    const M_RSST::RSSTContour& contour = e.m_pContours[e.m_pRegionCold[last].m_iContour];
    EXPECT_EQ(contour.m_uiNumberOfPixels, 2u * 16 + 2u * 12 - 4);
    EXPECT_EQ(contour.m_fLength, 52.0f);
    EXPECT_EQ(contour.m_fInnerLength, 0.0f);
    e.deallocateLUVModels();
    e.deallocateContours();
}

struct Size {
    short width;
    short height;
};

class ProcessFrameSizes : public ::testing::TestWithParam<Size> {};

TEST_P(ProcessFrameSizes, BuildsTheWholeHierarchy) {
    const Size s = GetParam();
    S_CImageStorage image;
    rsst_test::fillNoise(image, s.width, s.height, 11u + s.width);
    M_RSST e;
    CBinaryTree tree;
    e.processFrame(image, tree);
    const int pixels = (s.width - s.width % 2) * (s.height - s.height % 2);
    EXPECT_EQ(e.m_uiNumberOfRegions, 1u);
    EXPECT_EQ(e.m_uiNumberOfLinks, 0u);
    EXPECT_TRUE(checkFinishedTree(tree, pixels));
    EXPECT_TRUE(checkEmpty(e));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ProcessFrameSizes,
                         ::testing::Values(Size{5, 5}, Size{7, 9}, Size{10, 10}, Size{12, 10},
                                           Size{9, 31}, Size{40, 30}, Size{101, 77}));

TEST(Stage2, UniformImageBuildsTheWholeHierarchy) {
    S_CImageStorage image;
    rsst_test::fillUniform(image, 30, 20, rsst_test::Rgb{120, 60, 200});
    M_RSST e;
    CBinaryTree tree;
    e.processFrame(image, tree);
    EXPECT_TRUE(checkFinishedTree(tree, 600));
    EXPECT_TRUE(checkEmpty(e));
}

// Runs a sample photograph through the engine twice: the same hierarchy both
// times, and nothing per image left behind in between.
void runPhotoTwice(const std::string& name) {
    S_CImageStorage image;
    rsst_test::loadSample(image, name);
    M_RSST e;
    CBinaryTree first;
    CBinaryTree second;
    e.processFrame(image, first);
    const int pixels = (image.getWidth() & ~1) * (image.getHeight() & ~1);
    ASSERT_TRUE(checkFinishedTree(first, pixels));
    ASSERT_TRUE(checkEmpty(e));
    std::vector<double> costs(e.m_dStatMinCost + 2, e.m_dStatMinCost + INITREGNUM + 1);
    e.processFrame(image, second);
    ASSERT_TRUE(checkFinishedTree(second, pixels));
    ASSERT_TRUE(checkEmpty(e));
    ASSERT_EQ(first.m_iNumberOfNodes, second.m_iNumberOfNodes);
    for (int k = 0; k < first.m_iNumberOfNodes; ++k) {
        const STreeNode& a = first.m_pNodes[k];
        const STreeNode& b = second.m_pNodes[k];
        ASSERT_TRUE(a.m_iLeftChild == b.m_iLeftChild && a.m_iRightChild == b.m_iRightChild &&
                    a.m_iParent == b.m_iParent && a.m_iRow == b.m_iRow &&
                    a.m_iColumn == b.m_iColumn)
            << "node " << k;
    }
    for (unsigned n = 2; n <= INITREGNUM; ++n) {
        EXPECT_EQ(e.m_dStatMinCost[n], costs[n - 2]) << n;
        EXPECT_GE(e.m_dStatMinCost[n], 0.0) << n;
    }
}

TEST(Stage2, CoffeePhotoTwiceOnOneEngine) {
    runPhotoTwice("coffee");
}

TEST(Stage2, AstronautPhotoTwiceOnOneEngine) {
    runPhotoTwice("astronaut");
}

}  // namespace

namespace {

// Stage 1 to 100 regions and stage 2 on a fresh engine, with or without
// moving the live links into blocks of their own in between; the tree and
// the statistics of stage 2 are returned.
struct Build {
    std::vector<int> nodes;
    std::vector<double> stats;
};

Build buildWith(S_CImageStorage& image, bool compact) {
    CBinaryTree tree;
    M_RSST e;
    rsst_test::prepareStage1(e, image, tree);
    e.merge_AvgColorAndSize(false, INITREGNUM);
    if (compact) {
        const unsigned links = e.m_uiNumberOfLinks;
        e.rsst_compactLinks();
        EXPECT_EQ(e.m_uiNumberOfLinks, links);
        EXPECT_TRUE(rsst_checks::checkHeapOrder(e));
        EXPECT_TRUE(rsst_checks::checkRegions(e));
        for (unsigned k = 1; k <= links; ++k) {
            EXPECT_EQ(e.m_pHeap[k].m_uiLink, k);
        }
    }
    extractModelsAndContours(e);
    e.merge_ColorAndContour();
    Build b;
    for (int i = 0; i < tree.m_iNumberOfNodes; ++i) {
        const STreeNode& n = tree.m_pNodes[i];
        b.nodes.insert(b.nodes.end(), {n.m_iLeftChild, n.m_iRightChild, n.m_iParent});
    }
    for (unsigned n = 2; n <= INITREGNUM; ++n) {
        b.stats.insert(b.stats.end(), {e.m_dStatMinCost[n], e.m_dStatSizeRatio[n],
                                       e.m_dStatColVariat[n], e.m_dStatContrast[n]});
    }
    e.deallocateLUVModels();
    e.deallocateContours();
    return b;
}

// The build moves the live links into small blocks after stage 1; stage 2
// must come out bit for bit as on the graph-sized blocks.
TEST(Stage2, CompactedLinksGiveTheSameStageTwo) {
    S_CImageStorage noise;
    rsst_test::fillNoise(noise, 40, 30, 8u);
    S_CImageStorage blocks;
    rsst_test::fillStorage(blocks, 48, 36, [](short x, short y) {
        return rsst_test::Rgb{static_cast<unsigned char>(x / 6 * 30),
                              static_cast<unsigned char>(y / 6 * 40), 90};
    });
    for (S_CImageStorage* image : {&noise, &blocks}) {
        const Build plain = buildWith(*image, false);
        const Build compacted = buildWith(*image, true);
        EXPECT_EQ(plain.nodes, compacted.nodes);
        ASSERT_EQ(plain.stats.size(), compacted.stats.size());
        for (std::size_t i = 0; i < plain.stats.size(); ++i) {
            // Bit patterns, so that two not-a-numbers compare equal.
            EXPECT_EQ(std::memcmp(&plain.stats[i], &compacted.stats[i], sizeof(double)), 0) << i;
        }
    }
}

}  // namespace
