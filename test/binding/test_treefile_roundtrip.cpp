#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "binding/BptSegmenterImpl.h"
#include "tree/treefile.h"
#include "treefile_photos.h"

namespace {

struct RoundTripCase {
    const char* name;
    // A function and not a photo, so the image is made when its test runs and not while the cases
    // are being registered.
    TreeFilePhoto (*photo)();
};

TreeFilePhoto coffee() {
    return samplePhoto("coffee");
}
TreeFilePhoto astronaut() {
    return samplePhoto("astronaut");
}
TreeFilePhoto oddSides() {
    return drawnPhoto(37, 23);
}
// Only the row count is odd here, which keeps the handling of rows apart from that of columns;
// oddSides has both odd.
TreeFilePhoto oddRows() {
    return drawnPhoto(40, 29);
}
// The smallest case, 36 pixels, goes through the same save, load and queries as the others.
TreeFilePhoto tooSmallForTree() {
    return drawnPhoto(9, 4);
}

class TreeFileRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

void expectSameTree(const CBinaryTree& built, const CBinaryTree& loaded) {
    // The counts are asserted first because the loop below indexes both node arrays up to the
    // built tree's count. A failed ASSERT leaves only this function, and the calling test goes on.
    ASSERT_EQ(built.m_iNumberOfLeaves, loaded.m_iNumberOfLeaves);
    ASSERT_EQ(built.m_iNumberOfNodes, loaded.m_iNumberOfNodes);
    EXPECT_EQ(built.m_iCapacity, loaded.m_iCapacity);
    EXPECT_EQ(built.blockRows(), loaded.blockRows());
    EXPECT_EQ(built.blockColumns(), loaded.blockColumns());
    for (int i = 0; i < built.m_iNumberOfNodes; ++i) {
        const STreeNode& a = built.m_pNodes[i];
        const STreeNode& b = loaded.m_pNodes[i];
        ASSERT_EQ(a.m_iLeftChild, b.m_iLeftChild) << "node " << i;
        ASSERT_EQ(a.m_iRightChild, b.m_iRightChild) << "node " << i;
        ASSERT_EQ(a.m_iParent, b.m_iParent) << "node " << i;
        ASSERT_EQ(a.m_iRow, b.m_iRow) << "node " << i;
        ASSERT_EQ(a.m_iColumn, b.m_iColumn) << "node " << i;
    }
}

// Built in `mode`, saved, loaded: the same tree, file, mode and answers.
void roundTrip(const TreeFilePhoto& photo, bptseg::BuildMode mode) {
    BptSegmenter::Impl built;
    built.init(photo.width, photo.height, photo.rgb.data(), nullptr, mode);
    const std::vector<unsigned char> file = built.seg->saveTree();
    // The header's flags: bit 0 says the fast build made the tree.
    ASSERT_GE(file.size(), treefile::kHeaderBytes);
    EXPECT_EQ(file[12], mode == bptseg::BuildMode::Fast ? 1 : 0);

    BptSegmenter::Impl loaded;
    loaded.initFromTree(photo.width, photo.height, photo.rgb.data(), file.data(), file.size());
    expectSameTree(built.seg->m_tree, loaded.seg->m_tree);
    EXPECT_EQ(file, loaded.seg->saveTree());
    EXPECT_EQ(loaded.seg->m_engine.m_eBuildMode, mode);

    // The queries run one after another on both objects, so that state kept
    // between queries is compared as well.
    const std::size_t pixels = static_cast<std::size_t>(photo.width) * photo.height;
    for (std::size_t q = 0; q < photo.scribbles.size(); ++q) {
        std::vector<unsigned char> fromBuilt(pixels, 7);
        std::vector<unsigned char> fromLoaded(pixels, 7);
        built.update(photo.scribbles[q].data(), fromBuilt.data());
        loaded.update(photo.scribbles[q].data(), fromLoaded.data());
        ASSERT_EQ(fromBuilt, fromLoaded) << "query " << q;
        EXPECT_EQ(built.seg->m_tree.m_iNumberOfZones, loaded.seg->m_tree.m_iNumberOfZones);
    }
}

TEST_P(TreeFileRoundTrip, LoadedTreeAnswersEveryQueryLikeTheBuiltOne) {
    roundTrip(GetParam().photo(), bptseg::BuildMode::Exact);
}

TEST_P(TreeFileRoundTrip, LoadedFastTreeAnswersEveryQueryLikeTheBuiltOne) {
    roundTrip(GetParam().photo(), bptseg::BuildMode::Fast);
}

INSTANTIATE_TEST_SUITE_P(Photos, TreeFileRoundTrip,
                         ::testing::Values(RoundTripCase{"coffee", coffee},
                                           RoundTripCase{"astronaut", astronaut},
                                           RoundTripCase{"oddSides", oddSides},
                                           RoundTripCase{"oddRows", oddRows},
                                           RoundTripCase{"tooSmallForTree", tooSmallForTree}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TreeFileRoundTrip, PublicFacadeSavesAndLoads) {
    const TreeFilePhoto photo = drawnPhoto(21, 14);
    BptSegmenter built;
    built.init(photo.width, photo.height, photo.rgb.data());
    const std::vector<unsigned char> file = built.saveTree();
    ASSERT_EQ(BptSegmenter::savedTreeBytes(file.data(), 56, photo.width, photo.height),
              file.size());
    BptSegmenter loaded;
    loaded.initFromTree(photo.width, photo.height, photo.rgb.data(), file.data(), file.size());
    EXPECT_EQ(loaded.width(), photo.width);
    EXPECT_EQ(loaded.height(), photo.height);
    EXPECT_EQ(loaded.buildMode(), bptseg::BuildMode::Exact);
    std::vector<unsigned char> a(photo.scribbles[0].size());
    std::vector<unsigned char> b(a.size());
    built.update(photo.scribbles[0].data(), a.data());
    loaded.update(photo.scribbles[0].data(), b.data());
    EXPECT_EQ(a, b);
}

}  // namespace
