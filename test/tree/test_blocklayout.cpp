#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

#include "storage/runtime/threadpool.h"
#include "tree/blocklayout.h"
#include "tree/cbinarytree.h"

namespace {

// A 4 x 4 image as the engine lays it out: 16 leaves in 2 x 2 block order,
// merged into one chain (node 16 joins leaves 0 and 1, each later node the
// previous one and the next leaf).
void layChain(CBinaryTree& tree) {
    tree.allocateTree(16);
    // The layout takes the number of block rows, half the pixel rows: 2 for a 4 x 4 image.
    const BlockLayout layout{2};
    for (int i = 0; i < 16; ++i) {
        int x = 0;
        int y = 0;
        layout.pixelOf(i, x, y);
        // Leaves 0 and 1 share parent 16; from there on leaf i hangs under 15 + i, so leaf 5 has
        // parent 20 and leaf 15 the root, 30. x is stored as the row and y as the column.
        tree.m_pNodes[i] = STreeNode{-1, -1, i == 0 ? 16 : 15 + i, x, y, -1, 0};
    }
    for (int n = 16; n < 31; ++n) {
        // Node 17 joins node 16 and leaf 2 and has parent 18; node 30 joins node 29 and leaf 15
        // and has none. Children always have smaller indices than their parent.
        tree.m_pNodes[n] =
            STreeNode{n == 16 ? 0 : n - 1, n - 15, n == 30 ? -1 : n + 1, -1, -1, -1, 0};
    }
    tree.m_iNumberOfNodes = 31;
}

TEST(BlockLayout, PixelAndLeafAreInverse) {
    // The engine's own examples: leaves 0 to 3 are the first block, leaf 4
    // starts the next block down the rows.
    const BlockLayout layout{2};
    // The fixed pairs are needed besides the round trip below, which would also pass for a wrong
    // order that both functions share.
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

// One change to a correct chain, the image extents it is then checked against, and the expected
// verdict. The name becomes part of the test's name.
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

// The chain has 16 leaves, so 5 x 5 passes as 4 x 4 while 6 x 4 would need 24. Each damaged row
// breaks one rule: leaf 5 belongs under 20, not 25, and with 30 nodes instead of 31 the last merge
// is missing, leaving node 29 and leaf 15 unjoined.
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

// GoogleTest accepts only letters, digits and underscores here and needs the names to be unique.
INSTANTIATE_TEST_SUITE_P(Trees, CompleteBlockTree, ::testing::ValuesIn(kCorruptions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CheckBlockLayout, IsRememberedUntilTheTreeIsAllocatedAgain) {
    CBinaryTree tree;
    EXPECT_EQ(0, tree.blockRows());
    layChain(tree);
    EXPECT_TRUE(tree.checkBlockLayout(5, 4));
    // The remembered extents are the even ones, so 5 rows are reported as 4.
    EXPECT_EQ(4, tree.blockRows());
    EXPECT_EQ(4, tree.blockColumns());
    tree.allocateTree(16);
    // Zero means that no layout is remembered. The new allocation drops the old answer before any
    // node is written.
    EXPECT_EQ(0, tree.blockRows());
    layChain(tree);
    EXPECT_TRUE(tree.checkBlockLayout(4, 4));
    tree.deallocateTree();
    EXPECT_EQ(0, tree.blockColumns());
    layChain(tree);
    // Leaf 0 belongs on row 0, so this check fails, and a failed check must leave nothing
    // remembered.
    tree.m_pNodes[0].m_iRow = 1;
    EXPECT_FALSE(tree.checkBlockLayout(4, 4));
    EXPECT_EQ(0, tree.blockRows());
}

// The engine's layout over rows x columns pixels (both even), the leaves
// merged into one chain as in layChain.
void layLargeChain(CBinaryTree& tree, int rows, int columns) {
    const int leaves = rows * columns;
    tree.allocateTree(leaves);
    const BlockLayout layout{rows / 2};
    for (int i = 0; i < leaves; ++i) {
        int x = 0;
        int y = 0;
        layout.pixelOf(i, x, y);
        tree.m_pNodes[i] = STreeNode{-1, -1, i == 0 ? leaves : leaves + i - 1, x, y, -1, 0};
    }
    for (int n = leaves; n < 2 * leaves - 1; ++n) {
        // The same chain in general form: node n joins the node before it and leaf n - leaves + 1,
        // and the last node, 2 * leaves - 2, is the root.
        tree.m_pNodes[n] = STreeNode{n == leaves ? 0 : n - 1,
                                     n - leaves + 1,
                                     n == 2 * leaves - 2 ? -1 : n + 1,
                                     -1,
                                     -1,
                                     -1,
                                     0};
    }
    tree.m_iNumberOfNodes = 2 * leaves - 1;
}

// Resets the process-wide thread count when the test's scope ends, also when an exception leaves
// it.
struct ThreadsRestored {
    ~ThreadsRestored() { setPoolThreadCount(0); }
};

// A tree of several checkpoint stretches is checked in pieces on the pool:
// one fault anywhere, in the first or the last piece of either pass, still
// refuses it, with one thread or eight.
TEST(CompleteBlockTreeInPieces, OneFaultAnywhereRefusesTheTree) {
    ThreadsRestored restore;
    constexpr int kRows = 600;
    constexpr int kColumns = 400;
    constexpr int kLeaves = kRows * kColumns;
    static_assert(kLeaves > 3 * bptseg::kTreeCheckNodes, "several pieces per pass");
    const std::function<void(CBinaryTree&)> faults[] = {
        [](CBinaryTree& t) { t.m_pNodes[3].m_iColumn = 7; },
        [](CBinaryTree& t) { t.m_pNodes[kLeaves / 2].m_iRow = -1; },
        [](CBinaryTree& t) { t.m_pNodes[kLeaves - 1].m_iRightChild = 0; },
        [](CBinaryTree& t) { t.m_pNodes[kLeaves].m_iRightChild = kLeaves + 5; },
        [](CBinaryTree& t) { t.m_pNodes[kLeaves + kLeaves / 2].m_iParent = 0; },
        [](CBinaryTree& t) { t.m_pNodes[2 * kLeaves - 2].m_iLeftChild = 1; },
    };
    for (const int threads : {1, 8}) {
        setPoolThreadCount(threads);
        CBinaryTree tree;
        layLargeChain(tree, kRows, kColumns);
        EXPECT_TRUE(isCompleteBlockTree(tree, kRows, kColumns)) << threads;
        for (std::size_t f = 0; f < sizeof faults / sizeof faults[0]; ++f) {
            layLargeChain(tree, kRows, kColumns);
            faults[f](tree);
            EXPECT_FALSE(isCompleteBlockTree(tree, kRows, kColumns))
                << "fault " << f << ", " << threads << " threads";
        }
    }
}

// The check is a pass of the build: its control gets progress on the thread
// that made it only, once per piece that thread takes (every piece with one
// thread), within the pass's stretch and never decreasing, and a stop it
// throws ends the check.
class CheckControl final : public bptseg::BuildControl {
public:
    std::thread::id caller = std::this_thread::get_id();
    int count = 0;
    int elsewhere = 0;
    int throwAt = 0;  // 0: never
    std::vector<double> fractions;

private:
    void progress(double fraction) override {
        if (std::this_thread::get_id() != caller) {
            ++elsewhere;
        }
        fractions.push_back(fraction);
        if (++count == throwAt) {
            throw bptseg::BuildStopped{};
        }
    }
};

TEST(CompleteBlockTreeInPieces, CheckpointsReportOnTheCallersThreadWithinThePass) {
    ThreadsRestored restore;
    CBinaryTree tree;
    layLargeChain(tree, 600, 400);
    const int pieces = (240000 + bptseg::kTreeCheckNodes - 1) / bptseg::kTreeCheckNodes +
                       (239999 + bptseg::kTreeCheckNodes - 1) / bptseg::kTreeCheckNodes;
    const double from = bptseg::passStart(bptseg::BuildPass::TreeCheck);
    const double to = bptseg::passEnd(bptseg::BuildPass::TreeCheck);
    for (const int threads : {1, 8}) {
        setPoolThreadCount(threads);
        CheckControl calls;
        EXPECT_TRUE(isCompleteBlockTree(tree, 600, 400, &calls));
        EXPECT_EQ(calls.elsewhere, 0) << threads;
        EXPECT_GE(calls.count, 2) << threads;  // the start of each pass at least
        EXPECT_LE(calls.count, pieces + 2) << threads;
        if (threads == 1) {
            EXPECT_EQ(calls.count, pieces + 2);
        }
        EXPECT_TRUE(std::is_sorted(calls.fractions.begin(), calls.fractions.end())) << threads;
        EXPECT_GE(calls.fractions.front(), from) << threads;
        EXPECT_LT(calls.fractions.back(), to) << threads;
        CheckControl stopping;
        stopping.throwAt = 1;
        EXPECT_THROW(isCompleteBlockTree(tree, 600, 400, &stopping), bptseg::BuildStopped);
        // A stop asked for from elsewhere ends the pieces on every thread.
        struct Stopper final : bptseg::BuildControl {
            void progress(double) override { throwIfStopped(); }
        } stopper;
        stopper.requestStop();
        EXPECT_THROW(isCompleteBlockTree(tree, 600, 400, &stopper), bptseg::BuildStopped);
    }
}

}  // namespace
