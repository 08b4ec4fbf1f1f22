// Engine state, the checked allocator, the refusal of images whose blocks do
// not fit the allocator's int counts, and the driver's handling of extents.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "messages.h"
#include "rsst/m_rsst.h"
#include "rsst_images.h"
#include "storage/runtime/bigblock.h"

namespace {

const char* const kTooLarge = "M_RSST::rsst_emalloc(n) -> Wrong size: exceeds int range!";
const char* const kWrongSize = "M_RSST::rsst_emalloc(n) -> Wrong size: <= 0!";

bool engineEmpty(const M_RSST& e) {
    return e.m_pRegions == nullptr && e.m_pHeap == nullptr && e.m_pLinks == nullptr &&
           e.m_pRegionEnds == nullptr && e.m_piNextPixel == nullptr && e.m_pRegionCold == nullptr &&
           !e.m_regionMap.isAllocated() && !e.m_contourMap.isAllocated() &&
           !e.m_convL.isAllocated() && !e.m_convU.isAllocated() && !e.m_convV.isAllocated() &&
           !e.m_filtL.isAllocated() && !e.m_filtU.isAllocated() && !e.m_filtV.isAllocated();
}

// A storage that reports the given extents but holds no plane: a refused
// allocation leaves the extents recorded. Enough for anything that looks only
// at the extents, and costs no memory however large they are.
void extentsOnly(S_CImageStorage& image, short width, short height) {
    try {
        image.allocateStorage(width, height, static_cast<ColorModel>(7));
    } catch (const std::runtime_error&) {
    }
}

TEST(RsstEngine, ConstructorSetsDefaults) {
    M_RSST e;
    EXPECT_EQ(e.m_sWidth, 0);
    EXPECT_EQ(e.m_sHeight, 0);
    EXPECT_EQ(e.m_uiNumberOfLinks, 0u);
    EXPECT_TRUE(engineEmpty(e));
    EXPECT_EQ(e.m_pContours, nullptr);
    EXPECT_EQ(e.m_pLUVModels, nullptr);
    EXPECT_EQ(e.m_iNumberOfContours, 0);
    EXPECT_EQ(e.m_iNumberOfLUVModels, 0);
    EXPECT_EQ(e.m_convL.getWidth(), -1);
    EXPECT_EQ(e.m_filtV.getHeight(), -1);
    EXPECT_TRUE(e.m_pfLinkCost == &M_RSST::linkCost_ColorAndSize);
    EXPECT_TRUE(e.m_pfJointProperties == &M_RSST::jointProperties_ColorMean);
    const float expected[3][4] = {
        {1.0f, 0.0f, 104.0f, 208.0f}, {1.0f, 0.74f, 1.09f, 1.44f}, {1.0f, 0.07f, 0.5f, 1.0f}};
    for (int g = 0; g < 3; ++g) {
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(e.m_tbmParams[g][i], expected[g][i]) << g << "," << i;
        }
    }
}

TEST(RsstEngine, EmallocRefusesNonPositiveCounts) {
    M_RSST e;
    for (int n : {0, -1, -2147483647}) {
        EXPECT_EQ(messageOf([&] { e.rsst_emalloc(n); }), kWrongSize) << n;
    }
    void* block = e.rsst_emalloc(24);
    ASSERT_NE(block, nullptr);
    releaseBigBlock(block);
}

TEST(RsstEngine, ByteCountRefusesCountsBeyondInt) {
    EXPECT_EQ(M_RSST::rsst_byteCount(10, 24), 240);
    EXPECT_EQ(M_RSST::rsst_byteCount(2147483647LL / 8, 8), 2147483640);
    EXPECT_EQ(messageOf([] { M_RSST::rsst_byteCount(2147483647LL / 8 + 1, 8); }), kTooLarge);
    EXPECT_EQ(messageOf([] { M_RSST::rsst_byteCount(1LL << 40, 72); }), kTooLarge);
}

// The supported size stays what 72-byte region records in one block of an int
// byte count allowed: 72 x W x H <= 2^31 - 1, i.e. at most 29,826,161 pixels
// after rounding the extents down to even.
TEST(RsstEngine, ByteCountsFitAtTheLimit) {
    ASSERT_EQ(M_RSST::MAX_PIXELS, 2147483647LL / 72);
    struct Case {
        int width;
        int height;
        bool fits;
    };
    const Case cases[] = {
        {5460, 5460, true},   // 29,811,600 pixels
        {5461, 5461, true},   // processed as 5460 x 5460
        {5462, 5460, true},   // 29,822,520
        {5462, 5462, false},  // 29,833,444
        {5463, 5463, false},  // processed as 5462 x 5462
        {32767, 911, true},   // 32766 x 910 = 29,817,060
        {32767, 912, false},  // 32766 x 912 = 29,882,592
        {32767, 32767, false},
        {4, 2000000000, true},  // too small: only a warning, nothing
                                // allocated
        {2000000000, 3, true},
        {-1, -1, true},
        {6, 6, true},
        {2147483647, 2147483647, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(M_RSST::byteCountsFit(c.width, c.height), c.fits) << c.width << " x " << c.height;
    }
    // Every per-pixel and per-link block of the largest accepted image fits.
    const long long w = 32766, h = 910, links = h * (w - 1) + w * (h - 1);
    EXPECT_GT(M_RSST::rsst_byteCount(w * h, sizeof(M_RSST::RSSTRegion)), 0);
    EXPECT_GT(M_RSST::rsst_byteCount(w * h, sizeof(M_RSST::RSSTRegionEnds)), 0);
    EXPECT_GT(M_RSST::rsst_byteCount(w * h, sizeof(M_RSST::RSSTRegionCold)), 0);
    EXPECT_GT(M_RSST::rsst_byteCount(links + 1, sizeof(M_RSST::RSSTLink)), 0);
    EXPECT_GT(M_RSST::rsst_byteCount(links + 1, sizeof(M_RSST::RSSTHeapEntry)), 0);
}

TEST(RsstEngine, ProcessFrameRefusesTooLargeImageBeforeAllocating) {
    S_CImageStorage image;
    extentsOnly(image, 5462, 5462);
    ASSERT_EQ(image.getWidth(), 5462);
    CBinaryTree tree;
    tree.allocateTree(3);
    STreeNode* nodes = tree.m_pNodes;
    M_RSST e;
    EXPECT_EQ(messageOf([&] { e.processFrame(image, tree); }), kTooLarge);
    EXPECT_TRUE(engineEmpty(e));
    EXPECT_EQ(e.m_sWidth, 0);
    EXPECT_EQ(tree.m_pNodes, nodes);
    EXPECT_EQ(tree.m_iNumberOfLeaves, 3);
}

// Direct callers of the graph builders get the same refusal before the block
// is taken (here the extents of the largest storage).
TEST(RsstEngine, GraphBuildersRefuseBlocksBeyondInt) {
    const std::function<void(M_RSST&)> builders[] = {
        [](M_RSST& e) { e.rsst_initRegionsArray(); },
        [](M_RSST& e) { e.rsst_initLinks(); },
        [](M_RSST& e) { e.rsst_initPL(); },
    };
    for (const auto& build : builders) {
        M_RSST e;
        e.m_sWidth = 32766;
        e.m_sHeight = 32766;
        EXPECT_EQ(messageOf([&] { build(e); }), kTooLarge);
        EXPECT_TRUE(engineEmpty(e));
    }
}

TEST(RsstEngine, SmallImageOnlyWarns) {
    struct Case {
        short width;
        short height;
    };
    for (const Case c : {Case{4, 10}, Case{10, 4}, Case{3, 3}, Case{-1, -1}}) {
        S_CImageStorage image;
        if (c.width > 0) {
            rsst_test::fillUniform(image, c.width, c.height, {10, 20, 30});
        }
        CBinaryTree tree;
        tree.allocateTree(2);
        STreeNode* nodes = tree.m_pNodes;
        M_RSST e;
        testing::internal::CaptureStderr();
        e.processFrame(image, tree);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "\nWARNING: \nInput image too small!")
            << c.width << " x " << c.height;
        EXPECT_EQ(tree.m_pNodes, nodes);
        EXPECT_EQ(tree.m_iNumberOfLeaves, 2);
        EXPECT_EQ(tree.m_iNumberOfNodes, 0);
        EXPECT_EQ(e.m_sWidth, 0);
        EXPECT_TRUE(engineEmpty(e));
    }
}

// Odd extents lose their last row of x and of y; the engine is empty again
// afterwards and the tree's nodes past the leaves are proper merges.
TEST(RsstEngine, ProcessFrameDropsOddLastLinesAndReleasesEverything) {
    S_CImageStorage image;
    rsst_test::fillNoise(image, 7, 9, 5);
    CBinaryTree tree;
    M_RSST e;
    e.processFrame(image, tree);
    EXPECT_EQ(e.m_sWidth, 6);
    EXPECT_EQ(e.m_sHeight, 8);
    EXPECT_EQ(e.m_uiImageSize, 48u);
    EXPECT_TRUE(engineEmpty(e));
    ASSERT_EQ(tree.m_iNumberOfLeaves, 48);
    std::vector<int> leafOf(48, -1);
    for (int k = 0; k < 48; ++k) {
        const STreeNode& leaf = tree.m_pNodes[k];
        ASSERT_TRUE(leaf.m_iRow >= 0 && leaf.m_iRow < 6 && leaf.m_iColumn >= 0 &&
                    leaf.m_iColumn < 8);
        EXPECT_EQ(leafOf[leaf.m_iColumn * 6 + leaf.m_iRow], -1);
        leafOf[leaf.m_iColumn * 6 + leaf.m_iRow] = k;
    }
    for (int k = 48; k < tree.m_iNumberOfNodes; ++k) {
        const STreeNode& node = tree.m_pNodes[k];
        EXPECT_LT(node.m_iLeftChild, k);
        EXPECT_LT(node.m_iRightChild, k);
        EXPECT_EQ(tree.m_pNodes[node.m_iLeftChild].m_iParent, k);
        EXPECT_EQ(tree.m_pNodes[node.m_iRightChild].m_iParent, k);
        EXPECT_EQ(node.m_iRow, -1);
    }
}

TEST(RsstEngine, ProcessFrameRunsAgainOnTheSameEngine) {
    M_RSST e;
    CBinaryTree tree;
    S_CImageStorage first;
    rsst_test::fillNoise(first, 12, 14, 1);
    e.processFrame(first, tree);
    S_CImageStorage second;
    rsst_test::fillNoise(second, 20, 10, 2);
    e.processFrame(second, tree);
    EXPECT_EQ(e.m_sWidth, 20);
    EXPECT_EQ(e.m_sHeight, 10);
    EXPECT_EQ(tree.m_iNumberOfLeaves, 200);
    EXPECT_GE(tree.m_iNumberOfNodes, 200 + 100);
    EXPECT_TRUE(engineEmpty(e));
}

// An exception inside processFrame leaves its planes allocated; the destructor
// gives them back (the sanitizer build's leak check sees any that stay).
TEST(RsstEngine, FailureInsideProcessFrameLeavesNothingAfterDestruction) {
    S_CImageStorage image;
    extentsOnly(image, 6, 6);
    CBinaryTree tree;
    auto e = std::make_unique<M_RSST>();
    EXPECT_EQ(messageOf([&] { e->processFrame(image, tree); }),
              "S_CImageStorage::readPixelRgb(...) -> primary color model has NOT been specified!");
    EXPECT_TRUE(e->m_filtL.isAllocated());
    EXPECT_TRUE(e->m_filtV.isAllocated());
    e.reset();
}

// An engine dropped in the middle of an image, with every kind of per-image
// memory taken, releases all of it.
TEST(RsstEngine, DestructorReleasesAMidImageEngine) {
    S_CImageStorage image;
    rsst_test::fillNoise(image, 16, 16, 3);
    CBinaryTree tree;
    auto e = std::make_unique<M_RSST>();
    rsst_test::prepareStage1(*e, image, tree);
    e->merge_AvgColorAndSize(false, 100);
    e->m_pLUVModels = new CLUVColorModel[3];
    e->m_pLUVModels[1].appendColor(4, 1.0, 2.0, 3.0);
    e->m_pContours = new (std::nothrow) M_RSST::RSSTContour[2];
    ASSERT_NE(e->m_pContours, nullptr);
    EXPECT_NE(e->m_pRegions, nullptr);
    EXPECT_TRUE(e->m_regionMap.isAllocated());
    e.reset();
}

}  // namespace
