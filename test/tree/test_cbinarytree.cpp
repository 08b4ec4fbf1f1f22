#include "tree/cbinarytree.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>
#include "hand_tree.h"
#include "messages.h"

namespace {

std::vector<int> labels(const CBinaryTree& tree) {
    std::vector<int> out;
    for (int i = 0; i < tree.m_iNumberOfNodes; ++i) {
        out.push_back(tree.m_pNodes[i].m_iLabel);
    }
    return out;
}

// Zones of the non-mixed nodes; mixed nodes are reported as kNoZone.
std::vector<int> zones(const CBinaryTree& tree) {
    std::vector<int> out;
    for (int i = 0; i < tree.m_iNumberOfNodes; ++i) {
        const STreeNode& n = tree.m_pNodes[i];
        out.push_back(n.m_iLabel == -2 ? kNoZone : n.m_iZone);
    }
    return out;
}

// 4 = (0, 1), 5 = (4, 2), root 6 = (3, 5); leaf 0 foreground, leaf 1 background.
TEST(CBinaryTree, SiblingsWithForegroundAndBackground) {
    CBinaryTree tree;
    build(tree, 4, {{0, 1}, {4, 2}, {3, 5}});
    scribble(tree, {0}, {1});
    glob_NumberOfNodeUpdated = 1234;
    tree.propagateLabelsFromLeafes2Root();
    // Three writes of 1 by the foreground walk, three of -2 by the background one.
    EXPECT_EQ(glob_NumberOfNodeUpdated, 6);
    EXPECT_EQ(labels(tree), (std::vector<int>{1, 0, -1, -1, -2, -2, -2}));
    tree.propagateLabelsFromRoot2Leafes();
    // Each scribbled leaf is a zone, and so is the other child of every ancestor.
    EXPECT_EQ(tree.m_iNumberOfZones, 4);
    EXPECT_EQ(zones(tree), (std::vector<int>{0, 1, 2, 3, kNoZone, kNoZone, kNoZone}));
    EXPECT_EQ(labels(tree), (std::vector<int>{1, 0, -1, -1, -2, -2, -2}));
}

// 6 = (0, 1), 7 = (2, 3), 8 = (4, 5), 9 = (6, 7), root 10 = (8, 9); leaf 0
// foreground, leaf 2 background: 8 holds no scribble.
TEST(CBinaryTree, UnscribbledSubtreeUnderAMixedNodeIsAZoneOfItsOwn) {
    CBinaryTree tree;
    build(tree, 6, {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 9}});
    scribble(tree, {0}, {2});
    tree.propagateLabelsFromLeafes2Root();
    EXPECT_EQ(glob_NumberOfNodeUpdated, 6);
    EXPECT_EQ(labels(tree), (std::vector<int>{1, -1, 0, -1, -1, -1, 1, 0, -1, -2, -2}));
    tree.propagateLabelsFromRoot2Leafes();
    // Zones numbered by their top nodes 6, 7 and 8; the unscribbled leaves
    // take the label of their zone.
    EXPECT_EQ(tree.m_iNumberOfZones, 3);
    EXPECT_EQ(labels(tree), (std::vector<int>{1, 1, 0, 0, -1, -1, 1, 0, -1, -2, -2}));
    EXPECT_EQ(zones(tree), (std::vector<int>{0, 0, 1, 1, 2, 2, 0, 1, 2, kNoZone, kNoZone}));
}

TEST(CBinaryTree, ZonesOfLeavesComeBeforeZonesOfInternalNodes) {
    // 5 = (0, 1), 6 = (2, 3), 7 = (5, 4), root 8 = (7, 6); leaf 0 foreground,
    // leaf 1 background.
    CBinaryTree tree;
    build(tree, 5, {{0, 1}, {2, 3}, {5, 4}, {7, 6}});
    scribble(tree, {0}, {1});
    tree.propagateLabelsFromLeafes2Root();
    tree.propagateLabelsFromRoot2Leafes();
    EXPECT_EQ(tree.m_iNumberOfZones, 4);
    EXPECT_EQ(zones(tree), (std::vector<int>{0, 1, 3, 3, 2, kNoZone, 3, kNoZone, kNoZone}));
    EXPECT_EQ(labels(tree), (std::vector<int>{1, 0, -1, -1, -1, -2, -1, -2, -2}));
}

TEST(CBinaryTree, OnlyForegroundScribblesGiveNoZone) {
    CBinaryTree tree;
    build(tree, 4, {{0, 1}, {4, 2}, {3, 5}});
    // Leaf 1's parent is already 1 after leaf 0's walk: no write for leaf 1.
    scribble(tree, {0, 1}, {});
    tree.propagateLabelsFromLeafes2Root();
    EXPECT_EQ(glob_NumberOfNodeUpdated, 3);
    EXPECT_EQ(labels(tree), (std::vector<int>{1, 1, -1, -1, 1, 1, 1}));
    tree.propagateLabelsFromRoot2Leafes();
    EXPECT_EQ(tree.m_iNumberOfZones, 0);
    for (int i = 0; i < tree.m_iNumberOfNodes; ++i) {
        EXPECT_EQ(tree.m_pNodes[i].m_iZone, kNoZone) << i;
    }
    EXPECT_EQ(labels(tree), (std::vector<int>{1, 1, -1, -1, 1, 1, 1}));
}

TEST(CBinaryTree, CounterCountsEveryLabelWrittenByTheLatestPass) {
    CBinaryTree tree;
    build(tree, 4, {{0, 1}, {4, 2}, {3, 5}});
    scribble(tree, {0}, {1, 2, 3});
    tree.propagateLabelsFromLeafes2Root();
    // 0: nodes 4, 5, 6 get 1 (3 writes); 1: nodes 4, 5, 6 become -2 (3);
    // 2 and 3: their mixed parent takes -2 once more (1 each), then the walk
    // stops at the next mixed node or passes the root.
    EXPECT_EQ(glob_NumberOfNodeUpdated, 8);
    EXPECT_EQ(labels(tree), (std::vector<int>{1, 0, 0, 0, -2, -2, -2}));
    tree.propagateLabelsFromRoot2Leafes();
    EXPECT_EQ(zones(tree), (std::vector<int>{0, 1, 2, 3, kNoZone, kNoZone, kNoZone}));

    // The next pass starts from 0 again.
    CBinaryTree other;
    build(other, 2, {{0, 1}});
    scribble(other, {}, {1});
    other.propagateLabelsFromLeafes2Root();
    EXPECT_EQ(glob_NumberOfNodeUpdated, 1);
    // A lone leaf has no parent to write.
    CBinaryTree single;
    build(single, 1, {});
    scribble(single, {0}, {});
    single.propagateLabelsFromLeafes2Root();
    EXPECT_EQ(glob_NumberOfNodeUpdated, 0);
    single.propagateLabelsFromRoot2Leafes();
    EXPECT_EQ(single.m_iNumberOfZones, 0);
}

TEST(CBinaryTree, AllocationSizesAndFailures) {
    CBinaryTree tree;
    EXPECT_EQ(tree.m_pNodes, nullptr);
    EXPECT_EQ(tree.m_iCapacity, 0);
    tree.allocateTree(0);
    EXPECT_EQ(tree.m_iCapacity, 0);
    EXPECT_EQ(tree.m_iNumberOfLeaves, 0);
    EXPECT_EQ(tree.m_iNumberOfNodes, 0);
    tree.propagateLabelsFromLeafes2Root();
    tree.propagateLabelsFromRoot2Leafes();
    EXPECT_EQ(tree.m_iNumberOfZones, 0);

    tree.allocateTree(5);
    EXPECT_EQ(tree.m_iCapacity, 10);
    EXPECT_EQ(tree.m_iNumberOfLeaves, 5);
    ASSERT_NE(tree.m_pNodes, nullptr);
    ASSERT_NE(tree.m_piFgLeaves, nullptr);
    ASSERT_NE(tree.m_piBgLeaves, nullptr);
    // All 2n entries of each array are usable.
    tree.m_pNodes[9].m_iLabel = 1;
    tree.m_piFgLeaves[9] = 1;
    tree.m_piBgLeaves[9] = 1;

    EXPECT_EQ(messageOf([&] { tree.allocateTree(-1); }),
              "CBinaryTree::allocateTree, Allocation error! (wrong dimensions)");
    tree.deallocateTree();
    EXPECT_EQ(tree.m_pNodes, nullptr);
    EXPECT_EQ(tree.m_piFgLeaves, nullptr);
    EXPECT_EQ(tree.m_piBgLeaves, nullptr);
    EXPECT_EQ(tree.m_iCapacity, 0);
    EXPECT_EQ(tree.m_iNumberOfLeaves, 0);
    tree.deallocateTree();
}

// A tree of about 10^6 nodes whose internal nodes form one chain: each merge
// joins a new leaf with the previous merge, on the given side.
void buildChain(CBinaryTree& tree, int leaves, bool chainOnSecondChild) {
    std::vector<std::pair<int, int>> merges;
    int previous = 0;
    for (int i = 1; i < leaves; ++i) {
        merges.emplace_back(chainOnSecondChild ? std::make_pair(i, previous)
                                               : std::make_pair(previous, i));
        previous = leaves + i - 1;
    }
    build(tree, leaves, merges);
}

TEST(CBinaryTree, DeepChainsDoNotExhaustTheStack) {
    const int leaves = 500000;
    for (bool second : {true, false}) {
        CBinaryTree tree;
        buildChain(tree, leaves, second);
        ASSERT_EQ(tree.m_iNumberOfNodes, 2 * leaves - 1);
        STreeNode& root = tree.m_pNodes[tree.m_iNumberOfNodes - 1];
        root.m_iLabel = 1;
        tree.propagateLabel2Children(&root, 7);
        int wrong = 0;
        for (int i = 0; i < tree.m_iNumberOfNodes; ++i) {
            wrong += tree.m_pNodes[i].m_iZone != 7 || tree.m_pNodes[i].m_iLabel != 1;
        }
        EXPECT_EQ(wrong, 0) << (second ? "second" : "first") << " child chain";

        // The full query on the same shape: the deepest leaf foreground, the
        // newest leaf background. Only the root is mixed; its two children
        // top the two zones, one of them the whole chain below.
        for (int i = 0; i < tree.m_iNumberOfNodes; ++i) {
            tree.m_pNodes[i].m_iLabel = -1;
            tree.m_pNodes[i].m_iZone = kNoZone;
        }
        scribble(tree, {0}, {leaves - 1});
        tree.propagateLabelsFromLeafes2Root();
        EXPECT_EQ(glob_NumberOfNodeUpdated, leaves);
        tree.propagateLabelsFromRoot2Leafes();
        EXPECT_EQ(tree.m_iNumberOfZones, 2);
        wrong = 0;
        for (int i = 0; i < tree.m_iNumberOfNodes - 1; ++i) {
            const bool newest = i == leaves - 1;
            wrong += tree.m_pNodes[i].m_iZone != (newest ? 0 : 1) ||
                     tree.m_pNodes[i].m_iLabel != (newest ? 0 : 1);
        }
        EXPECT_EQ(wrong, 0) << (second ? "second" : "first") << " child chain";
    }
}

TEST(CBinaryTree, PropagationLeavesTheTopLabelAndReachesOnlyTheSubtree) {
    CBinaryTree tree;
    build(tree, 4, {{0, 1}, {4, 2}, {3, 5}});
    for (int i = 0; i < tree.m_iNumberOfNodes; ++i) {
        tree.m_pNodes[i].m_iLabel = 5;
    }
    tree.m_pNodes[5].m_iLabel = 0;
    tree.propagateLabel2Children(&tree.m_pNodes[5], 3);
    EXPECT_EQ(labels(tree), (std::vector<int>{0, 0, 0, 5, 0, 0, 5}));
    EXPECT_EQ(tree.m_pNodes[3].m_iZone, kNoZone);
    EXPECT_EQ(tree.m_pNodes[6].m_iZone, kNoZone);
    for (int i : {0, 1, 2, 4, 5}) {
        EXPECT_EQ(tree.m_pNodes[i].m_iZone, 3) << i;
    }
}

}  // namespace
