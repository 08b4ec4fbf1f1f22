#include "segmentation/fast/compactlabels.h"

#include <algorithm>
#include <cstring>

#include "storage/runtime/threadpool.h"

CompactLabels::CompactLabels(const CBinaryTree& tree)
    : m_tree(tree),
      m_iLeaves(tree.m_iNumberOfLeaves),
      m_bOneThread(poolThreadCount() == 1),
      m_pLabels(allocateQueryScratch<signed char>(tree.m_iNumberOfNodes - tree.m_iNumberOfLeaves)),
      m_pParents(allocateQueryScratch<int>(tree.m_iNumberOfNodes - tree.m_iNumberOfLeaves + 1)) {
    const std::size_t count = static_cast<std::size_t>(tree.m_iNumberOfNodes - m_iLeaves);
    if (m_bOneThread) {
        // One thread reads the parents from the records as it goes: the walks
        // in list order need no smallest background leaf, and the sweep
        // reads each record once and writes it in the same pass.
        std::memset(m_pLabels.get(), -1, count);
        return;
    }
    // The parents of the internal nodes, copied out of the records on the
    // pool: the walks and the sweep then read 4 bytes per node, not a record.
    m_pFirstBg = allocateQueryScratch<int>(count);
    const STreeNode* nodes = tree.m_pNodes + m_iLeaves;
    signed char* labels = m_pLabels.get();
    int* parents = m_pParents.get();
    int* firstBg = m_pFirstBg.get();
    parallelForRange(count, std::size_t{1} << 16, [&](int, std::size_t begin, std::size_t end) {
        std::memset(labels + begin, -1, end - begin);
        std::fill(firstBg + begin, firstBg + end, kNoBackground);
        for (std::size_t k = begin; k < end; ++k) {
            parents[k] = nodes[k].m_iParent;
        }
    });
}

namespace {

// Most walks end at the first or second parent, far away in the node array;
// fetching the leaves and parents of the walks a few steps ahead lets those
// misses overlap. A hint only: the walks and their order are unchanged.
constexpr int kLeafAhead = 32;
constexpr int kParentAhead = 12;
// Scribbled leaves per piece of the walks on the pool.
constexpr std::size_t kWalkGrain = 4096;

template <class Mark>
void prefetchAhead(const STreeNode* nodes, const int* parents, const Mark* labels, const int* list,
                   int count, int i) {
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

template <class Visit>
void CompactLabels::forEachMixedNode(Visit&& visit) const {
    // Every mixed node but the root has a mixed parent, so the mixed nodes
    // are the root (when mixed) and the mixed nodes below it.
    const STreeNode* nodes = m_tree.m_pNodes;
    const signed char* labels = m_pLabels.get() - m_iLeaves;
    const int root = m_tree.m_iNumberOfNodes - 1;
    if (root < m_iLeaves || labels[root] != -2) {
        return;
    }
    std::vector<int> pending{root};
    while (!pending.empty()) {
        const STreeNode& node = nodes[pending.back()];
        pending.pop_back();
        visit(node);
        for (const int child : {node.m_iLeftChild, node.m_iRightChild}) {
            if (child >= m_iLeaves && labels[child] == -2) {
                pending.push_back(child);
            }
        }
    }
}

int CompactLabels::propagateFromListedLeaves() {
    if (m_bOneThread) {
        return walkUpInListOrder(m_tree.m_piFgLeaves, m_tree.m_iNumberOfFgLeaves, 1) +
               walkUpInListOrder(m_tree.m_piBgLeaves, m_tree.m_iNumberOfBgLeaves, 0);
    }
    int perWorker[kPoolMaxThreads] = {};
    parallelForRange(static_cast<std::size_t>(m_tree.m_iNumberOfFgLeaves), kWalkGrain,
                     [&](int worker, std::size_t begin, std::size_t end) {
                         walkUpFromForeground(worker, static_cast<int>(begin),
                                              static_cast<int>(end), perWorker);
                     });
    parallelForRange(static_cast<std::size_t>(m_tree.m_iNumberOfBgLeaves), kWalkGrain,
                     [&](int worker, std::size_t begin, std::size_t end) {
                         walkUpFromBackground(worker, static_cast<int>(begin),
                                              static_cast<int>(end), perWorker);
                     });
    int written = 0;
    for (const int count : perWorker) {
        written += count;
    }
    return written + repeatedMixedWrites();
}

namespace {

// The claims of the walks on a node's mark, atomic: other walks run at the
// same time.
signed char exchangeMark(signed char* mark, signed char value) {
    return __atomic_exchange_n(mark, value, __ATOMIC_RELAXED);
}

// Lowers *first to leaf if it is larger; returns the value it had (larger
// than leaf: lowered) or the smaller value found.
int lowerFirst(int* first, int leaf) {
    int seen = __atomic_load_n(first, __ATOMIC_RELAXED);
    while (seen > leaf && !__atomic_compare_exchange_n(first, &seen, leaf, true, __ATOMIC_RELAXED,
                                                       __ATOMIC_RELAXED)) {
    }
    return seen;
}

}  // namespace

int CompactLabels::walkUpInListOrder(const int* list, int count, signed char label) {
    // The walks of propagateLabelsFromLeafes2Root themselves, one after the
    // other, on the labels of this array and the parents in the records.
    const STreeNode* nodes = m_tree.m_pNodes;
    signed char* labels = m_pLabels.get() - m_iLeaves;
    int written = 0;
    for (int i = 0; i < count; ++i) {
        if (i + kLeafAhead < count) {
            __builtin_prefetch(&nodes[list[i + kLeafAhead]].m_iParent);
        }
        if (i + kParentAhead < count) {
            const int p = nodes[list[i + kParentAhead]].m_iParent;
            __builtin_prefetch(&nodes[p].m_iParent);
            __builtin_prefetch(&labels[p]);
        }
        const int leaf = list[i];
        signed char carry = label;
        for (int p = nodes[leaf].m_iParent; p >= 0 && labels[p] != carry; p = nodes[p].m_iParent) {
            if (labels[p] != -1) {
                carry = -2;
            }
            labels[p] = carry;
            ++written;
        }
    }
    return written;
}

void CompactLabels::walkUpFromForeground(int worker, int begin, int end, int* perWorker) {
    // The foreground walks only ever turn unlabelled nodes into 1 and stop at
    // a node that holds 1, so their outcome does not depend on their order:
    // every ancestor of a foreground leaf ends at 1, and each such node is
    // written exactly once. On the pool each node is claimed by an atomic
    // exchange: the walk that turns it from -1 writes it, counts it and goes
    // on; a walk that finds it already 1 stops, as the walk that set it
    // carries on above.
    const STreeNode* nodes = m_tree.m_pNodes;
    const int* parents = m_pParents.get() - m_iLeaves;
    signed char* labels = m_pLabels.get() - m_iLeaves;
    const int* fg = m_tree.m_piFgLeaves;
    const int fgCount = m_tree.m_iNumberOfFgLeaves;
    int count = 0;
    for (int i = begin; i < end; ++i) {
        prefetchAhead(nodes, parents, labels, fg, fgCount, i);
        int p = nodes[fg[i]].m_iParent;
        while (p >= 0 && exchangeMark(&labels[p], 1) != 1) {
            ++count;
            p = parents[p];
        }
    }
    perWorker[worker] += count;
}

void CompactLabels::walkUpFromBackground(int worker, int begin, int end, int* perWorker) {
    // After the foreground walks, the background walks in list order write 0
    // into every node with background but no foreground below it and turn
    // every node with both from 1 into -2, each once, whatever their order;
    // only their count of writes depends on the order too, through the
    // repeated writes that repeatedMixedWrites counts from the smallest
    // background leaf below each node. So the walks may run in any order
    // (on the pool), each lowering that smallest leaf along its way and
    // going on while it lowers it: the walk of the smallest leaf below a
    // node always reaches it, so every node ends with its true minimum. The
    // walk that first lowers a node from "none" writes its label and counts
    // it.
    const STreeNode* nodes = m_tree.m_pNodes;
    const int* parents = m_pParents.get() - m_iLeaves;
    signed char* labels = m_pLabels.get() - m_iLeaves;
    int* firstBg = m_pFirstBg.get() - m_iLeaves;
    const int* bg = m_tree.m_piBgLeaves;
    const int bgCount = m_tree.m_iNumberOfBgLeaves;
    int count = 0;
    for (int i = begin; i < end; ++i) {
        prefetchAhead(nodes, parents, firstBg, bg, bgCount, i);
        const int leaf = bg[i];
        for (int p = nodes[leaf].m_iParent; p >= 0; p = parents[p]) {
            const int seen = lowerFirst(&firstBg[p], leaf);
            if (seen < leaf) {
                break;  // a smaller leaf's walk has passed, or will pass, above
            }
            if (seen == kNoBackground) {
                labels[p] = static_cast<signed char>(labels[p] == 1 ? -2 : 0);
                ++count;
            }
        }
    }
    perWorker[worker] += count;
}

int CompactLabels::repeatedMixedWrites() const {
    // A walk in list order writes -2 over a node that already holds -2 once
    // per mixed node whose children are one with background only and one
    // mixed, when the mixed child's smallest background leaf comes first:
    // that leaf's walk has then turned the node, and the walk of the other
    // child's smallest leaf, carrying 0, finds it mixed, writes -2 again
    // and stops above.
    const signed char* labels = m_pLabels.get() - m_iLeaves;
    const int* firstBg = m_pFirstBg.get() - m_iLeaves;
    const int* bg = m_tree.m_piBgLeaves;
    const int* bgEnd = bg + m_tree.m_iNumberOfBgLeaves;
    // The smallest background leaf below a child holding background only.
    auto onlyBackground = [&](int child, int& first) {
        if (child < m_iLeaves) {
            first = child;
            return std::binary_search(bg, bgEnd, child);
        }
        first = firstBg[child];
        return labels[child] == 0;
    };
    int repeated = 0;
    forEachMixedNode([&](const STreeNode& node) {
        const int left = node.m_iLeftChild;
        const int right = node.m_iRightChild;
        int first = 0;
        if (left >= m_iLeaves && labels[left] == -2 && onlyBackground(right, first)) {
            repeated += firstBg[left] < first ? 1 : 0;
        } else if (right >= m_iLeaves && labels[right] == -2 && onlyBackground(left, first)) {
            repeated += firstBg[right] < first ? 1 : 0;
        }
    });
    return repeated;
}

int CompactLabels::countZones(bptseg::fastquery::LeafTops& leafTops) const {
    const signed char* labels = m_pLabels.get() - m_iLeaves;
    int internalTops = 0;
    // Every child of a mixed node is mixed (and internal) or tops a zone.
    forEachMixedNode([&](const STreeNode& node) {
        for (const int child : {node.m_iLeftChild, node.m_iRightChild}) {
            if (child < m_iLeaves) {
                leafTops.add(child);
            } else if (labels[child] != -2) {
                ++internalTops;
            }
        }
    });
    return leafTops.finish() + internalTops;
}

void CompactLabels::fillZones(std::vector<int>& zoneLabels) {
    m_pFirstBg.reset();
    switch (zoneBytes(static_cast<int>(zoneLabels.size()))) {
        case 1:
            fillZonesIn(m_pNarrowZones, zoneLabels);
            break;
        case 2:
            fillZonesIn(m_pWideZones, zoneLabels);
            break;
        default:
            fillZonesIn(m_pFullZones, zoneLabels);
            break;
    }
}

template <class Zone>
void CompactLabels::fillZonesIn(QueryScratch<Zone>& zones, std::vector<int>& zoneLabels) {
    const std::size_t count = static_cast<std::size_t>(m_tree.m_iNumberOfNodes - m_iLeaves);
    zones = allocateQueryScratch<Zone>(count);
    m_bOneThread ? sweepRecordsAs(zones.get(), zoneLabels) : fillZonesAs(zones.get(), zoneLabels);
}

template <class Zone, class ParentOf, class Settle>
void CompactLabels::sweepZones(Zone* zones, std::vector<int>& zoneLabels, ParentOf parentOf,
                               Settle settle) const {
    const int leaves = m_iLeaves;
    const int count = m_tree.m_iNumberOfNodes;
    const signed char* labels = m_pLabels.get() - leaves;
    constexpr Zone kMixedZone = kMixed<Zone>;
    Zone* zoneOf = zones - leaves;
    int* zoneLabel = zoneLabels.data();
    // Tops met in decreasing index take the numbers from the highest down,
    // so tops are numbered in increasing index, after the leaf tops.
    int next = static_cast<int>(zoneLabels.size());
    // The parents' zones are read at random: asking for those of the nodes
    // some steps ahead lets the misses overlap (with the one-byte zones, it
    // halved the sweep on a 12 MP photograph).
    constexpr int ahead = 128;
    zoneOf[count - 1] = kMixedZone;
    settle(count - 1, kMixedZone, -2);
    for (int i = count - 2; i >= leaves; --i) {
        if (i - ahead >= leaves) {
            __builtin_prefetch(&zoneOf[parentOf(i - ahead)]);
        }
        const int label = labels[i];
        if (label == -2) {
            zoneOf[i] = kMixedZone;
            settle(i, kMixedZone, -2);
            continue;
        }
        Zone zone = zoneOf[parentOf(i)];
        if (zone == kMixedZone) {
            zoneLabel[--next] = label;
            zone = static_cast<Zone>(next);
        }
        zoneOf[i] = zone;
        settle(i, zone, zoneLabel[zone]);
    }
}

template <class Zone>
void CompactLabels::fillZonesAs(Zone* zones, std::vector<int>& zoneLabels) const {
    const int* parents = m_pParents.get() - m_iLeaves;
    sweepZones(
        zones, zoneLabels, [parents](int i) { return parents[i]; }, [](int, Zone, int) {});
}

template <class Zone>
void CompactLabels::sweepRecordsAs(Zone* zones, std::vector<int>& zoneLabels) const {
    // fillZonesAs and writeInternalRecordsAs in one pass down the records,
    // which it reads the parents from: a node's zone is known once its
    // parent's is, and so is the label of that zone, so each record is
    // written while its line is at hand.
    STreeNode* nodes = m_tree.m_pNodes;
    const int leaves = m_iLeaves;
    sweepZones(
        zones, zoneLabels, [nodes](int i) { return nodes[i].m_iParent; },
        [nodes, leaves](int i, Zone zone, int label) {
            constexpr int kRecordsAhead = 256;
            if (i - kRecordsAhead >= leaves) {
                __builtin_prefetch(&nodes[i - kRecordsAhead], 1);
            }
            nodes[i].m_iLabel = label;
            if (zone != kMixed<Zone>) {
                nodes[i].m_iZone = zone;
            }
        });
}

void CompactLabels::writeInternalRecords(const std::vector<int>& zoneLabels) const {
    if (m_bOneThread) {
        return;  // written by the sweep
    }
    if (m_pNarrowZones) {
        writeInternalRecordsAs(m_pNarrowZones.get(), zoneLabels);
    } else if (m_pWideZones) {
        writeInternalRecordsAs(m_pWideZones.get(), zoneLabels);
    } else {
        writeInternalRecordsAs(m_pFullZones.get(), zoneLabels);
    }
}

template <class Zone>
void CompactLabels::writeInternalRecordsAs(const Zone* zones,
                                           const std::vector<int>& zoneLabels) const {
    STreeNode* nodes = m_tree.m_pNodes;
    const int leaves = m_iLeaves;
    const int* zoneLabel = zoneLabels.data();
    constexpr std::size_t kGrain = 1 << 16;
    parallelForRange(static_cast<std::size_t>(m_tree.m_iNumberOfNodes - leaves), kGrain,
                     [&](int, std::size_t begin, std::size_t end) {
                         for (std::size_t k = begin; k < end; ++k) {
                             STreeNode& node = nodes[leaves + k];
                             const Zone zone = zones[k];
                             if (zone == kMixed<Zone>) {
                                 node.m_iLabel = -2;
                             } else {
                                 node.m_iLabel = zoneLabel[zone];
                                 node.m_iZone = zone;
                             }
                         }
                     });
}
