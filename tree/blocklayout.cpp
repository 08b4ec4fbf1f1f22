#include "tree/blocklayout.h"

#include <atomic>
#include <cstddef>

#include "storage/runtime/threadpool.h"

namespace {

// Both passes test every node on its own and read nothing they write, so
// they run in chunks of kTreeCheckNodes nodes on the pool and the answer is
// the same for any number of threads. Every chunk starts at a checkpoint
// (which reports only on the thread that runs the check); `progress` spans
// the nodes of both passes, `base` of them checked before this one.
template <class NodeOk>
bool everyNode(int begin, int end, const bptseg::PassProgress& progress, int base, int nodes,
               NodeOk nodeOk) {
    const std::size_t count = end > begin ? static_cast<std::size_t>(end - begin) : 0;
    std::atomic<bool> ok{true};
    auto piece = [&](int, std::size_t from, std::size_t to) {
        progress.piecesDone(static_cast<double>(base) + static_cast<double>(from), nodes);
        if (!ok.load(std::memory_order_relaxed)) {
            return;
        }
        for (std::size_t k = from; k < to; ++k) {
            if (!nodeOk(begin + static_cast<int>(k))) {
                ok.store(false, std::memory_order_relaxed);
                return;
            }
        }
    };
    progress.piecesDone(base, nodes);
    parallelForRange(count, bptseg::kTreeCheckNodes, piece);
    return ok.load(std::memory_order_relaxed);
}

bool leavesInBlockOrder(const STreeNode* nodes, int leaves, BlockLayout layout,
                        const bptseg::PassProgress& progress, int count) {
    return everyNode(0, leaves, progress, 0, count, [&](int i) {
        const STreeNode& leaf = nodes[i];
        int x = 0;
        int y = 0;
        layout.pixelOf(i, x, y);
        return leaf.m_iRow == x && leaf.m_iColumn == y && leaf.m_iLeftChild == -1 &&
               leaf.m_iRightChild == -1;
    });
}

bool internalNodesFormOneTree(const STreeNode* nodes, int leaves, int count,
                              const bptseg::PassProgress& progress) {
    if (nodes[count - 1].m_iParent != -1) {
        return false;
    }
    // The 2n - 2 child slots name distinct nodes (a node has one parent),
    // none of them the root: so every node but the root is named once.
    // The children lie all over the node array; asking for those of the node
    // a few steps ahead lets the misses overlap. A hint only.
    constexpr int kAhead = 8;
    return everyNode(leaves, count, progress, leaves, count, [&](int i) {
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
        return left >= 0 && right >= 0 && left < i && right < i && left != right &&
               nodes[left].m_iParent == i && nodes[right].m_iParent == i;
    });
}

}  // namespace

bool isCompleteBlockTree(const CBinaryTree& tree, int rows, int columns,
                         bptseg::BuildControl* control) {
    const int evenRows = rows & ~1;
    const int evenColumns = columns & ~1;
    const int leaves = tree.m_iNumberOfLeaves;
    if (tree.m_pNodes == nullptr || evenRows < 2 || evenColumns < 2 ||
        static_cast<long long>(evenRows) * evenColumns != leaves ||
        tree.m_iNumberOfNodes != 2 * leaves - 1) {
        return false;
    }
    const bptseg::PassProgress progress(control, bptseg::BuildPass::TreeCheck);
    const int count = tree.m_iNumberOfNodes;
    return leavesInBlockOrder(tree.m_pNodes, leaves, BlockLayout{evenRows / 2}, progress, count) &&
           internalNodesFormOneTree(tree.m_pNodes, leaves, count, progress);
}
