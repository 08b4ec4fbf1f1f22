#include "tree/blocklayout.h"

namespace {

bool leavesInBlockOrder(const STreeNode* nodes, int leaves, BlockLayout layout,
                        TreeCheckpoint checkpoint) {
    for (int i = 0; i < leaves; ++i) {
        if (i % kTreeCheckpointNodes == 0) {
            checkpoint();
        }
        const STreeNode& leaf = nodes[i];
        int x = 0;
        int y = 0;
        layout.pixelOf(i, x, y);
        if (leaf.m_iRow != x || leaf.m_iColumn != y || leaf.m_iLeftChild != -1 ||
            leaf.m_iRightChild != -1) {
            return false;
        }
    }
    return true;
}

bool internalNodesFormOneTree(const STreeNode* nodes, int leaves, int count,
                              TreeCheckpoint checkpoint) {
    if (nodes[count - 1].m_iParent != -1) {
        return false;
    }
    // The children lie all over the node array; asking for those of the node
    // a few steps ahead lets the misses overlap. A hint only.
    constexpr int kAhead = 8;
    for (int i = leaves; i < count; ++i) {
        if ((i - leaves) % kTreeCheckpointNodes == 0) {
            checkpoint();
        }
        if (i + kAhead < count) {
            const STreeNode& ahead = nodes[i + kAhead];
            if (ahead.m_iLeftChild >= 0 && ahead.m_iLeftChild < count && ahead.m_iRightChild >= 0 &&
                ahead.m_iRightChild < count) {
                __builtin_prefetch(&nodes[ahead.m_iLeftChild].m_iParent);
                __builtin_prefetch(&nodes[ahead.m_iRightChild].m_iParent);
            }
        }
        const int left = nodes[i].m_iLeftChild;
        const int right = nodes[i].m_iRightChild;
        if (left < 0 || right < 0 || left >= i || right >= i || left == right ||
            nodes[left].m_iParent != i || nodes[right].m_iParent != i) {
            return false;
        }
    }
    // The 2n - 2 child slots name distinct nodes (a node has one parent),
    // none of them the root: so every node but the root is named once.
    return true;
}

}  // namespace

bool isCompleteBlockTree(const CBinaryTree& tree, int rows, int columns,
                         TreeCheckpoint checkpoint) {
    const int evenRows = rows & ~1;
    const int evenColumns = columns & ~1;
    const int leaves = tree.m_iNumberOfLeaves;
    if (tree.m_pNodes == nullptr || evenRows < 2 || evenColumns < 2 ||
        static_cast<long long>(evenRows) * evenColumns != leaves ||
        tree.m_iNumberOfNodes != 2 * leaves - 1) {
        return false;
    }
    return leavesInBlockOrder(tree.m_pNodes, leaves, BlockLayout{evenRows / 2}, checkpoint) &&
           internalNodesFormOneTree(tree.m_pNodes, leaves, tree.m_iNumberOfNodes, checkpoint);
}
