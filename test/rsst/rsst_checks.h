#ifndef BPTSEG_TEST_RSST_RSST_CHECKS_H
#define BPTSEG_TEST_RSST_RSST_CHECKS_H

// Structural checks of the engine's merging state, for the tests of both
// stages. They need the tree the engine is building: a region is live while
// its tree node has no parent. Each returns an AssertionResult naming the
// first broken invariant.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "rsst/m_rsst.h"
#include "tree/cbinarytree.h"

namespace rsst_checks {

using Region = M_RSST::RSSTRegion;
using Link = M_RSST::RSSTLink;

inline unsigned initialLinks(const M_RSST& e) {
    const unsigned w = e.m_sWidth;
    const unsigned h = e.m_sHeight;
    return h * (w - 1) + w * (h - 1);
}

inline std::vector<char> liveRegions(const M_RSST& e) {
    const int n = e.m_sWidth * e.m_sHeight;
    std::vector<char> live(n, 0);
    for (int r = 0; r < n; ++r) {
        live[r] = e.m_pTree->m_pNodes[e.rsst_treeNode(r)].m_iParent == -1;
    }
    return live;
}

// Heap order over slots 1..m_uiNumberOfLinks, the sentinel in slot 0, and the
// m_uiHeapIndex of the link in every slot equal to the slot.
inline ::testing::AssertionResult checkHeapOrder(const M_RSST& e) {
    const unsigned n = e.m_uiNumberOfLinks;
    if (e.m_pHeap[0].m_dCost != -1.0 || e.m_pHeap[0].m_uiLink != 0) {
        return ::testing::AssertionFailure() << "sentinel entry changed";
    }
    for (unsigned k = 1; k <= n; ++k) {
        const Link& l = e.rsst_heapLink(k);
        if (l.m_uiHeapIndex != k) {
            return ::testing::AssertionFailure()
                   << "slot " << k << " holds a link whose heap index is " << l.m_uiHeapIndex;
        }
        if (k > 1 && e.m_pHeap[k / 2].m_dCost > e.m_pHeap[k].m_dCost) {
            return ::testing::AssertionFailure() << "heap order broken at slot " << k;
        }
    }
    return ::testing::AssertionSuccess();
}

// The heap order, and no live link outside the heap: the records of the
// initial graph (or the first `records` ones) that are not dead are exactly
// the links of slots 1..N.
inline ::testing::AssertionResult checkHeap(const M_RSST& e, unsigned records) {
    ::testing::AssertionResult order = checkHeapOrder(e);
    if (!order) {
        return order;
    }
    const unsigned n = e.m_uiNumberOfLinks;
    unsigned live = 0;
    for (unsigned i = 1; i <= records; ++i) {
        const unsigned k = e.m_pLinks[i].m_uiHeapIndex;
        if (k == 0) {
            continue;
        }
        ++live;
        if (k > n || e.m_pHeap[k].m_uiLink != i) {
            return ::testing::AssertionFailure()
                   << "live link record " << i << " is not in its slot " << k;
        }
    }
    if (live != n) {
        return ::testing::AssertionFailure() << live << " live links, heap size " << n;
    }
    return ::testing::AssertionSuccess();
}

// Both endpoints of every live link are live and distinct, no two live links
// join the same pair, every live link stands exactly once in the list of each
// endpoint, and a live region's list holds only live links that name it (dead
// ones may remain until the region next survives a merge).
inline ::testing::AssertionResult checkLinks(const M_RSST& e, unsigned links) {
    const std::vector<char> live = liveRegions(e);
    const Link* records = e.m_pLinks;
    std::set<std::pair<int, int>> pairs;
    for (unsigned i = 1; i <= links; ++i) {
        const Link& l = records[i];
        if (l.m_uiHeapIndex == 0) {
            continue;
        }
        if (l.m_iRegion1 == l.m_iRegion2 || !live[l.m_iRegion1] || !live[l.m_iRegion2]) {
            return ::testing::AssertionFailure()
                   << "live link " << i << " joins " << l.m_iRegion1 << " and " << l.m_iRegion2;
        }
        const std::pair<int, int> key = std::minmax(l.m_iRegion1, l.m_iRegion2);
        if (!pairs.insert(key).second) {
            return ::testing::AssertionFailure()
                   << "two live links join " << key.first << " and " << key.second;
        }
    }
    std::vector<int> seen(links + 1, 0);
    for (std::size_t r = 0; r < live.size(); ++r) {
        if (!live[r]) {
            continue;
        }
        unsigned steps = 0;
        for (unsigned node = e.m_pRegions[r].m_uiLinks; node != 0;
             node = records[M_RSST::rsst_nodeLink(node)].m_uiNext[node & 1]) {
            if (++steps > 2 * links) {
                return ::testing::AssertionFailure() << "link list of " << r << " loops";
            }
            const unsigned i = M_RSST::rsst_nodeLink(node);
            const Link& l = records[i];
            if (l.m_uiHeapIndex == 0) {
                continue;
            }
            if (l.m_iRegion1 != static_cast<int>(r) && l.m_iRegion2 != static_cast<int>(r)) {
                return ::testing::AssertionFailure() << "list of " << r << " holds a live link of "
                                                     << l.m_iRegion1 << " and " << l.m_iRegion2;
            }
            ++seen[i];
        }
    }
    for (unsigned i = 1; i <= links; ++i) {
        if (records[i].m_uiHeapIndex != 0 && seen[i] != 2) {
            return ::testing::AssertionFailure()
                   << "live link " << i << " stands " << seen[i] << " times in the lists";
        }
    }
    return ::testing::AssertionSuccess();
}

// The pixel lists of the live regions partition the image: each starts with
// the region's own pixel, ends at its last pixel and holds m_uiSize pixels;
// the number of live regions is m_uiNumberOfRegions.
inline ::testing::AssertionResult checkRegions(const M_RSST& e) {
    const std::vector<char> live = liveRegions(e);
    const int n = static_cast<int>(live.size());
    std::vector<char> covered(n, 0);
    unsigned regions = 0;
    int pixels = 0;
    for (int r = 0; r < n; ++r) {
        if (!live[r]) {
            continue;
        }
        ++regions;
        const Region& reg = e.m_pRegions[r];
        unsigned size = 0;
        int last = -1;
        for (int p = r; p >= 0; p = e.rsst_nextPixel(p)) {
            if (p >= n || covered[p]) {
                return ::testing::AssertionFailure()
                       << "pixel " << p << " listed twice or out of range";
            }
            covered[p] = 1;
            ++size;
            ++pixels;
            last = p;
        }
        if (last != e.m_pRegionEnds[r].m_iLastPixel || size != reg.m_uiSize) {
            return ::testing::AssertionFailure()
                   << "region " << r << " lists " << size << " pixels, size " << reg.m_uiSize;
        }
    }
    if (pixels != n || regions != e.m_uiNumberOfRegions) {
        return ::testing::AssertionFailure()
               << regions << " live regions covering " << pixels << " pixels; expected "
               << e.m_uiNumberOfRegions << " covering " << n;
    }
    return ::testing::AssertionSuccess();
}

// The tree nodes of the live regions are the roots of disjoint subtrees that
// together cover all leaves; the leaves under a region's node are exactly the
// pixels of its list; every internal node comes after its children; the tree
// holds one node per leaf and one per merge.
inline ::testing::AssertionResult checkForest(const M_RSST& e) {
    const CBinaryTree& t = *e.m_pTree;
    const int w = e.m_sWidth;
    const int n = w * e.m_sHeight;
    if (t.m_iNumberOfLeaves != n ||
        t.m_iNumberOfNodes != n + (n - static_cast<int>(e.m_uiNumberOfRegions))) {
        return ::testing::AssertionFailure()
               << t.m_iNumberOfLeaves << " leaves and " << t.m_iNumberOfNodes << " nodes";
    }
    std::vector<int> owner(n, -1);
    const std::vector<char> live = liveRegions(e);
    for (int r = 0; r < n; ++r) {
        if (!live[r]) {
            continue;
        }
        for (int p = r; p >= 0; p = e.rsst_nextPixel(p)) {
            owner[p] = r;
        }
    }
    std::vector<char> visited(t.m_iNumberOfNodes, 0);
    int leaves = 0;
    for (int r = 0; r < n; ++r) {
        if (!live[r]) {
            continue;
        }
        std::vector<int> stack{e.rsst_treeNode(r)};
        while (!stack.empty()) {
            const int k = stack.back();
            stack.pop_back();
            if (k < 0 || k >= t.m_iNumberOfNodes || visited[k]) {
                return ::testing::AssertionFailure() << "node " << k << " reached twice";
            }
            visited[k] = 1;
            const STreeNode& node = t.m_pNodes[k];
            if (node.m_iLeftChild == -1) {
                const int pixel = node.m_iColumn * w + node.m_iRow;
                if (k >= t.m_iNumberOfLeaves || owner[pixel] != r) {
                    return ::testing::AssertionFailure()
                           << "leaf " << k << " under region " << r << " is not its pixel";
                }
                ++leaves;
                continue;
            }
            for (const int child : {node.m_iLeftChild, node.m_iRightChild}) {
                if (child >= k || t.m_pNodes[child].m_iParent != k) {
                    return ::testing::AssertionFailure() << "node " << k << " has child " << child;
                }
                stack.push_back(child);
            }
        }
    }
    if (leaves != n) {
        return ::testing::AssertionFailure() << "the subtrees cover " << leaves << " leaves";
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult checkHeap(const M_RSST& e) {
    return checkHeap(e, initialLinks(e));
}
inline ::testing::AssertionResult checkLinks(const M_RSST& e) {
    return checkLinks(e, initialLinks(e));
}

// All of the above; `records` link records are checked (those of the initial
// graph by default, the heap's after the links were compacted).
inline ::testing::AssertionResult checkStructure(const M_RSST& e, unsigned records) {
    using CheckRecords = ::testing::AssertionResult (*)(const M_RSST&, unsigned);
    for (CheckRecords check : {CheckRecords{checkHeap}, CheckRecords{checkLinks}}) {
        ::testing::AssertionResult result = check(e, records);
        if (!result) {
            return result;
        }
    }
    using Check = ::testing::AssertionResult (*)(const M_RSST&);
    for (Check check : {Check{checkRegions}, Check{checkForest}}) {
        ::testing::AssertionResult result = check(e);
        if (!result) {
            return result;
        }
    }
    return ::testing::AssertionSuccess();
}
inline ::testing::AssertionResult checkStructure(const M_RSST& e) {
    return checkStructure(e, initialLinks(e));
}

// The colour of every live region is the mean of its pixels' working-plane
// values, up to the rounding of the running means.
inline ::testing::AssertionResult checkMeanColours(M_RSST& e, double tolerance) {
    const std::vector<char> live = liveRegions(e);
    const int w = e.m_sWidth;
    double** planes[3] = {e.m_filtL.getPtr2Array(), e.m_filtU.getPtr2Array(),
                          e.m_filtV.getPtr2Array()};
    for (std::size_t r = 0; r < live.size(); ++r) {
        if (!live[r]) {
            continue;
        }
        const Region& reg = e.m_pRegions[r];
        double sums[3] = {0.0, 0.0, 0.0};
        for (int p = static_cast<int>(r); p >= 0; p = e.rsst_nextPixel(p)) {
            for (int c = 0; c < 3; ++c) {
                sums[c] += planes[c][p % w][p / w];
            }
        }
        const double means[3] = {reg.m_dL, reg.m_dU, reg.m_dV};
        for (int c = 0; c < 3; ++c) {
            if (std::fabs(sums[c] / reg.m_uiSize - means[c]) > tolerance) {
                return ::testing::AssertionFailure()
                       << "region " << r << " component " << c << " mean " << means[c]
                       << ", pixels give " << sums[c] / reg.m_uiSize;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace rsst_checks

#endif
