#include "tree/compactlabels.h"

#include <algorithm>
#include <cstring>

#include "storage/threadpool.h"

CompactLabels::CompactLabels(const CBinaryTree& tree)
    : m_tree(tree),
      m_iLeaves(tree.m_iNumberOfLeaves),
      m_pLabels(new signed char[tree.m_iNumberOfNodes - tree.m_iNumberOfLeaves]),
      m_pParents(new int[tree.m_iNumberOfNodes - tree.m_iNumberOfLeaves]) {
    // The parents of the internal nodes, copied out of the records on the
    // pool: the walks and the sweep then read 4 bytes per node, not a record.
    const STreeNode* nodes = tree.m_pNodes + m_iLeaves;
    signed char* labels = m_pLabels.get();
    int* parents = m_pParents.get();
    parallelForRange(static_cast<std::size_t>(tree.m_iNumberOfNodes - m_iLeaves),
                     std::size_t{1} << 16, [&](int, std::size_t begin, std::size_t end) {
                         std::memset(labels + begin, -1, end - begin);
                         for (std::size_t k = begin; k < end; ++k) {
                             parents[k] = nodes[k].m_iParent;
                         }
                     });
}

void CompactLabels::walkUp(int leaf, int carry, int& written) {
    const STreeNode* nodes = m_tree.m_pNodes;
    signed char* labels = m_pLabels.get() - m_iLeaves;
    const int* parents = m_pParents.get() - m_iLeaves;
    int p = nodes[leaf].m_iParent;
    while (p >= 0 && labels[p] != carry) {
        if (labels[p] != -1) {
            carry = -2;
        }
        labels[p] = static_cast<signed char>(carry);
        ++written;
        p = parents[p];
    }
}

namespace {

// Most walks end at the first or second parent, far away in the node array;
// fetching the leaves and parents of the walks a few steps ahead lets those
// misses overlap. A hint only: the walks and their order are unchanged.
constexpr int kLeafAhead = 32;
constexpr int kParentAhead = 12;

void prefetchAhead(const STreeNode* nodes, const int* parents, const signed char* labels,
                   const int* list, int count, int i) {
    if (i + kLeafAhead < count) {
        __builtin_prefetch(&nodes[list[i + kLeafAhead]].m_iParent);
    }
    if (i + kParentAhead < count) {
        const int p = nodes[list[i + kParentAhead]].m_iParent;
        __builtin_prefetch(&parents[p]);
        __builtin_prefetch(&labels[p]);
    }
}

}  // namespace

int CompactLabels::propagateFromListedLeaves() {
    const STreeNode* nodes = m_tree.m_pNodes;
    const int* parents = m_pParents.get() - m_iLeaves;
    const signed char* labels = m_pLabels.get() - m_iLeaves;
    // The foreground walks only ever turn unlabelled nodes into 1 and stop at
    // a node that holds 1, so their outcome does not depend on their order:
    // every ancestor of a foreground leaf ends at 1, and each such node is
    // written exactly once. They run on the pool, each node claimed by an
    // atomic exchange (the walk that turns it from -1 writes it, counts it
    // and goes on; a walk that finds it already 1 stops, as the walk that set
    // it carries on above). The background walks, whose writes depend on
    // their order, then run in list order as before.
    const int* fg = m_tree.m_piFgLeaves;
    const int fgCount = m_tree.m_iNumberOfFgLeaves;
    signed char* shared = m_pLabels.get() - m_iLeaves;
    int perWorker[kPoolMaxThreads] = {};
    parallelForRange(
        static_cast<std::size_t>(fgCount), 4096,
        [&](int worker, std::size_t begin, std::size_t end) {
            int count = 0;
            for (std::size_t i = begin; i < end; ++i) {
                prefetchAhead(nodes, parents, labels, fg, fgCount, static_cast<int>(i));
                int p = nodes[fg[i]].m_iParent;
                while (p >= 0 && __atomic_exchange_n(&shared[p], static_cast<signed char>(1),
                                                     __ATOMIC_RELAXED) != 1) {
                    ++count;
                    p = parents[p];
                }
            }
            perWorker[worker] += count;
        });
    int written = 0;
    for (const int count : perWorker) {
        written += count;
    }
    const int* bg = m_tree.m_piBgLeaves;
    for (int i = 0; i < m_tree.m_iNumberOfBgLeaves; ++i) {
        prefetchAhead(nodes, parents, labels, bg, m_tree.m_iNumberOfBgLeaves, i);
        walkUp(bg[i], 0, written);
    }
    return written;
}

int CompactLabels::countZones(std::vector<int>& leafTops) const {
    const STreeNode* nodes = m_tree.m_pNodes;
    const signed char* labels = m_pLabels.get() - m_iLeaves;
    leafTops.clear();
    int internalTops = 0;
    // Every child of a mixed node is mixed (and internal) or tops a zone.
    std::vector<int> pending{m_tree.m_iNumberOfNodes - 1};
    while (!pending.empty()) {
        const STreeNode& node = nodes[pending.back()];
        pending.pop_back();
        for (const int child : {node.m_iLeftChild, node.m_iRightChild}) {
            if (child < m_iLeaves) {
                leafTops.push_back(child);
            } else if (labels[child] == -2) {
                pending.push_back(child);
            } else {
                ++internalTops;
            }
        }
    }
    std::sort(leafTops.begin(), leafTops.end());
    return static_cast<int>(leafTops.size()) + internalTops;
}

void CompactLabels::fillZones(std::vector<int>& zoneLabels) {
    const int leaves = m_iLeaves;
    const int* parents = m_pParents.get() - leaves;
    const int count = m_tree.m_iNumberOfNodes;
    const signed char* labels = m_pLabels.get() - leaves;
    m_pZones.reset(new unsigned short[count - leaves]);
    unsigned short* zoneOf = m_pZones.get() - leaves;
    int* zoneLabel = zoneLabels.data();
    // Tops met in decreasing index take the numbers from the highest down,
    // so tops are numbered in increasing index, after the leaf tops.
    int next = static_cast<int>(zoneLabels.size());
    zoneOf[count - 1] = kMixed;
    for (int i = count - 2; i >= leaves; --i) {
        const int label = labels[i];
        if (label == -2) {
            zoneOf[i] = kMixed;
            continue;
        }
        const unsigned short above = zoneOf[parents[i]];
        if (above == kMixed) {
            zoneLabel[--next] = label;
            zoneOf[i] = static_cast<unsigned short>(next);
        } else {
            zoneOf[i] = above;
        }
    }
}

void CompactLabels::writeInternalRecords(const std::vector<int>& zoneLabels) const {
    STreeNode* nodes = m_tree.m_pNodes;
    const int leaves = m_iLeaves;
    const unsigned short* zones = m_pZones.get();
    const int* zoneLabel = zoneLabels.data();
    constexpr std::size_t kGrain = 1 << 16;
    parallelForRange(static_cast<std::size_t>(m_tree.m_iNumberOfNodes - leaves), kGrain,
                     [&](int, std::size_t begin, std::size_t end) {
                         for (std::size_t k = begin; k < end; ++k) {
                             STreeNode& node = nodes[leaves + k];
                             const unsigned short zone = zones[k];
                             if (zone == kMixed) {
                                 node.m_iLabel = -2;
                             } else {
                                 node.m_iLabel = zoneLabel[zone];
                                 node.m_iZone = zone;
                             }
                         }
                     });
}
