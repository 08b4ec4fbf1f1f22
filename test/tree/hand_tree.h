#ifndef BPTSEG_TEST_TREE_HAND_TREE_H
#define BPTSEG_TEST_TREE_HAND_TREE_H

// Small trees laid out by hand, as the engine and the segmentation object
// would fill them.

#include <utility>
#include <vector>

#include "tree/cbinarytree.h"

const int kNoZone = 99;

// Builds a tree as the engine does: `leaves` leaves (leaf i at row 0, column
// i), then one internal node per merge (first child, second child) in order.
// Every label starts unlabelled, every zone at kNoZone.
inline void build(CBinaryTree& tree, int leaves, const std::vector<std::pair<int, int>>& merges) {
    tree.allocateTree(leaves);
    for (int i = 0; i < leaves; ++i) {
        tree.m_pNodes[i] = STreeNode{-1, -1, -1, 0, i, -1, kNoZone};
    }
    int next = leaves;
    for (const auto& m : merges) {
        tree.m_pNodes[next] = STreeNode{m.first, m.second, -1, -1, -1, -1, kNoZone};
        tree.m_pNodes[m.first].m_iParent = next;
        tree.m_pNodes[m.second].m_iParent = next;
        ++next;
    }
    tree.m_iNumberOfNodes = next;
    tree.m_iNumberOfFgLeaves = 0;
    tree.m_iNumberOfBgLeaves = 0;
}

// Writes the scribbles into the leaves and lists, as the segmentation object does.
inline void scribble(CBinaryTree& tree, const std::vector<int>& fg, const std::vector<int>& bg) {
    for (int leaf : fg) {
        tree.m_pNodes[leaf].m_iLabel = 1;
        tree.m_piFgLeaves[tree.m_iNumberOfFgLeaves++] = leaf;
    }
    for (int leaf : bg) {
        tree.m_pNodes[leaf].m_iLabel = 0;
        tree.m_piBgLeaves[tree.m_iNumberOfBgLeaves++] = leaf;
    }
}

#endif
