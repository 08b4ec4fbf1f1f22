#include "segmentation/fast/compactlabels.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "storage/runtime/threadpool.h"
#include "tree/hand_tree.h"

namespace {

// A tree and its scribbles (lists in increasing leaf index, as the query
// lists them).
struct WalkCase {
    const char* name;
    int leaves;
    std::vector<std::pair<int, int>> merges;
    std::vector<int> fg;
    std::vector<int> bg;
};

// Mixed nodes whose children hold background only and both kinds, with
// either child's smallest background leaf first in the list: the walks in
// list order write -2 over -2 exactly when the mixed child's comes first.
const WalkCase kWalkCases[] = {
    {"MixedChildsLeafFirst", 4, {{0, 1}, {4, 2}, {5, 3}}, {1}, {0, 2}},
    {"BackgroundLeafFirst", 4, {{1, 2}, {4, 0}, {5, 3}}, {1}, {0, 2}},
    {"BackgroundSubtreeFirst", 6, {{0, 1}, {2, 3}, {7, 6}, {8, 4}, {9, 5}}, {2}, {0, 1, 3}},
    {"MixedSubtreeFirst", 6, {{4, 5}, {0, 1}, {7, 6}, {8, 2}, {9, 3}}, {1}, {0, 4, 5}},
    {"ChainOfMixedNodes",
     8,
     {{0, 1}, {8, 2}, {9, 3}, {4, 5}, {10, 11}, {6, 7}, {12, 13}},
     {1, 5},
     {0, 2, 3, 4, 6, 7}},
    {"OnlyBackground", 4, {{0, 1}, {2, 3}, {4, 5}}, {}, {0, 3}},
    {"OnlyForeground", 4, {{0, 1}, {2, 3}, {4, 5}}, {1, 2}, {}},
};

void PrintTo(const WalkCase& c, std::ostream* out) {
    *out << c.name;
}

class CompactWalks : public ::testing::TestWithParam<WalkCase> {
protected:
    void TearDown() override { setPoolThreadCount(0); }
};

// The walks of CompactLabels against the walks on the records, in list
// order: the same label on every internal node and the same count of label
// writes, whether the walks run on one thread or on several.
TEST_P(CompactWalks, WriteTheLabelsAndCountOfTheWalksInListOrder) {
    const WalkCase& c = GetParam();
    CBinaryTree reference;
    build(reference, c.leaves, c.merges);
    scribble(reference, c.fg, c.bg);
    reference.propagateLabelsFromLeafes2Root();
    const int written = glob_NumberOfNodeUpdated;

    for (const int threads : {1, 4}) {
        setPoolThreadCount(threads);
        CBinaryTree tree;
        build(tree, c.leaves, c.merges);
        scribble(tree, c.fg, c.bg);
        CompactLabels labels(tree);
        EXPECT_EQ(written, labels.propagateFromListedLeaves()) << threads << " threads";
        for (int i = c.leaves; i < tree.m_iNumberOfNodes; ++i) {
            EXPECT_EQ(reference.m_pNodes[i].m_iLabel, labels.labelOf(i))
                << "node " << i << ", " << threads << " threads";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Trees, CompactWalks, ::testing::ValuesIn(kWalkCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
