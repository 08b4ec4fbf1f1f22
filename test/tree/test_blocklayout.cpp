#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tree/blocklayout.h"
#include "tree/cbinarytree.h"

namespace {

// A 4 x 4 image as the engine lays it out: 16 leaves in 2 x 2 block order,
// merged into one chain (node 16 joins leaves 0 and 1, each later node the
// previous one and the next leaf).
void layChain(CBinaryTree& tree) {
    tree.allocateTree(16);
    const BlockLayout layout{2};
    for (int i = 0; i < 16; ++i) {
        int x = 0;
        int y = 0;
        layout.pixelOf(i, x, y);
        tree.m_pNodes[i] = STreeNode{-1, -1, i == 0 ? 16 : 15 + i, x, y, -1, 0};
    }
    for (int n = 16; n < 31; ++n) {
        tree.m_pNodes[n] =
            STreeNode{n == 16 ? 0 : n - 1, n - 15, n == 30 ? -1 : n + 1, -1, -1, -1, 0};
    }
    tree.m_iNumberOfNodes = 31;
}

TEST(BlockLayout, PixelAndLeafAreInverse) {
    // The engine's own examples: leaves 0 to 3 are the first block, leaf 4
    // starts the next block down the rows.
    const BlockLayout layout{2};
    const int expected[5][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 0}};
    for (int i = 0; i < 5; ++i) {
        int x = -1;
        int y = -1;
        layout.pixelOf(i, x, y);
        EXPECT_EQ(expected[i][0], x) << i;
        EXPECT_EQ(expected[i][1], y) << i;
        EXPECT_EQ(i, layout.leafOf(x, y));
    }
    for (int i = 0; i < 16; ++i) {
        int x = 0;
        int y = 0;
        layout.pixelOf(i, x, y);
        EXPECT_EQ(i, layout.leafOf(x, y));
    }
}

TEST(BlockLayout, BandsVisitEveryLeafOnce) {
    const BlockLayout layout{40};  // 80 rows: more than one band
    std::vector<int> seen(80 * 6, 0);
    forEachLeafInBands(layout, 6, [&](int leaf) { ++seen[leaf]; });
    EXPECT_EQ(std::vector<int>(80 * 6, 1), seen);
}

struct Corruption {
    const char* name;
    std::function<void(CBinaryTree&)> apply;
    int rows;
    int columns;
    bool accepted;
};

class CompleteBlockTree : public ::testing::TestWithParam<Corruption> {};

TEST_P(CompleteBlockTree, AcceptsOnlyTheEnginesLayout) {
    CBinaryTree tree;
    layChain(tree);
    GetParam().apply(tree);
    EXPECT_EQ(GetParam().accepted, isCompleteBlockTree(tree, GetParam().rows, GetParam().columns));
}

const Corruption kCorruptions[] = {
    {"Intact", [](CBinaryTree&) {}, 4, 4, true},
    {"OddExtentsCutToEven", [](CBinaryTree&) {}, 5, 5, true},
    {"ExtentsOfAnotherImage", [](CBinaryTree&) {}, 6, 4, false},
    {"LeafOnAnotherPixel", [](CBinaryTree& t) { t.m_pNodes[1].m_iColumn = 1; }, 4, 4, false},
    {"LeafWithAChild", [](CBinaryTree& t) { t.m_pNodes[3].m_iLeftChild = 2; }, 4, 4, false},
    {"ChildOfLargerIndex", [](CBinaryTree& t) { t.m_pNodes[17].m_iLeftChild = 18; }, 4, 4, false},
    {"SameChildTwice", [](CBinaryTree& t) { t.m_pNodes[16].m_iRightChild = 0; }, 4, 4, false},
    {"ParentDisagrees", [](CBinaryTree& t) { t.m_pNodes[5].m_iParent = 25; }, 4, 4, false},
    {"RootWithParent", [](CBinaryTree& t) { t.m_pNodes[30].m_iParent = 29; }, 4, 4, false},
    {"NotMergedToOne", [](CBinaryTree& t) { t.m_iNumberOfNodes = 30; }, 4, 4, false},
};

INSTANTIATE_TEST_SUITE_P(Trees, CompleteBlockTree, ::testing::ValuesIn(kCorruptions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CheckBlockLayout, IsRememberedUntilTheTreeIsAllocatedAgain) {
    CBinaryTree tree;
    EXPECT_EQ(0, tree.blockRows());
    layChain(tree);
    EXPECT_TRUE(tree.checkBlockLayout(5, 4));
    EXPECT_EQ(4, tree.blockRows());
    EXPECT_EQ(4, tree.blockColumns());
    tree.allocateTree(16);
    EXPECT_EQ(0, tree.blockRows());
    layChain(tree);
    EXPECT_TRUE(tree.checkBlockLayout(4, 4));
    tree.deallocateTree();
    EXPECT_EQ(0, tree.blockColumns());
    layChain(tree);
    tree.m_pNodes[0].m_iRow = 1;
    EXPECT_FALSE(tree.checkBlockLayout(4, 4));
    EXPECT_EQ(0, tree.blockRows());
}

}  // namespace
