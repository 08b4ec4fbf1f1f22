#include "rsst/fast/fastmerges.h"

#include <utility>

#include "rsst/fast/fastbuckets.h"
#include "rsst/fast/fastpick.h"
#include "storage/runtime/threadpool.h"
#include "tree/cbinarytree.h"

namespace bptseg::fast {

namespace {

constexpr std::size_t kGroupGrain = 256;
constexpr std::size_t kRegionGrain = 8192;

// A merge of a round as its two children: a node made before the round
// (>= 0), or the j-th node the group made, as -(j + 1).
struct FastMerge {
    int m_iAbsorbed;
    int m_iSurvivor;
};

unsigned int findHolder(unsigned int* rep, unsigned int r) {
    while (rep[r] != r) {
        rep[r] = rep[rep[r]];
        r = rep[r];
    }
    return r;
}

void joinInto(FastRegion& survivor, const FastRegion& absorbed, int* nextPixel) {
    const double nS = survivor.m_uiSize;
    const double nA = absorbed.m_uiSize;
    survivor.m_dL = (nS * survivor.m_dL + nA * absorbed.m_dL) / (nS + nA);
    survivor.m_dU = (nS * survivor.m_dU + nA * absorbed.m_dU) / (nS + nA);
    survivor.m_dV = (nS * survivor.m_dV + nA * absorbed.m_dV) / (nS + nA);
    survivor.m_uiSize += absorbed.m_uiSize;
    nextPixel[survivor.m_iLast] = absorbed.m_iHead;
    survivor.m_iLast = absorbed.m_iLast;
}

// The merges of one group's links, in order, into merges[0 ..); returns
// their count.
unsigned int mergeGroup(FastRegion* regions, const FastLink* links, unsigned int count,
                        unsigned int budget, FastMergeRule rule, int* nextPixel, unsigned int* rep,
                        FastMerge* merges) {
    unsigned int made = 0;
    for (unsigned int i = 0; i < count && made < budget; ++i) {
        unsigned int a = findHolder(rep, links[i].m_uiLow);
        unsigned int b = findHolder(rep, links[i].m_uiHigh);
        if (!rule.m_bAll && fastCost(regions[a], regions[b]) > rule.m_dLimit) {
            continue;
        }
        // a becomes the survivor: the larger region, or the smaller index.
        if (regions[b].m_uiSize > regions[a].m_uiSize ||
            (regions[b].m_uiSize == regions[a].m_uiSize && b < a)) {
            std::swap(a, b);
        }
        merges[made] = FastMerge{regions[b].m_iNode, regions[a].m_iNode};
        joinInto(regions[a], regions[b], nextPixel);
        regions[a].m_iNode = -static_cast<int>(made) - 1;
        rep[b] = a;
        ++made;
    }
    return made;
}

}  // namespace

unsigned int mergeGroups(FastGraph& graph, const FastGroupLinks& links, FastMergeRule rule,
                         int* nextPixel, CBinaryTree& tree, unsigned int* rep) {
    const unsigned int regions = graph.m_uiRegions;
    FastRegion* const records = graph.m_pRegions.get();
    parallelForRange(regions, kRegionGrain, [&](int, std::size_t begin, std::size_t end) {
        for (std::size_t r = begin; r < end; ++r) {
            rep[r] = static_cast<unsigned int>(r);
        }
    });
    const unsigned int count = links.m_uiGroups;
    const unsigned int* const starts = links.m_puiStarts.get();
    const FastLink* const list = links.m_pLinks.get();
    // A group makes at most one merge per link: its records go where its
    // links are.
    BigArray<FastMerge> merges = allocateBigArray<FastMerge>(starts[count] > 0 ? starts[count] : 1);
    BigArray<unsigned int> made = allocateBigArray<unsigned int>(count + 1);
    unsigned int left = rule.m_uiBudget;
    for (unsigned int g = 0; g < count; ++g) {
        const unsigned int most = starts[g + 1] - starts[g];
        made[g] = most < left ? most : left;  // the budget, until the merges are made
        left -= made[g];
    }
    parallelForRange(count, kGroupGrain, [&](int, std::size_t begin, std::size_t end) {
        for (std::size_t g = begin; g < end; ++g) {
            made[g] = mergeGroup(records, list + starts[g], starts[g + 1] - starts[g], made[g],
                                 rule, nextPixel, rep, merges.get() + starts[g]);
        }
    });
    // The nodes of group g start at made[g] nodes after the round's first.
    const unsigned int total = exclusiveSums(made.get(), count);
    STreeNode* const nodes = tree.m_pNodes;
    const int base = tree.m_iNumberOfNodes;
    parallelForRange(count, kGroupGrain, [&](int, std::size_t begin, std::size_t end) {
        for (std::size_t g = begin; g < end; ++g) {
            const int first = base + static_cast<int>(made[g]);
            const auto node = [first](int code) { return code >= 0 ? code : first - code - 1; };
            const FastMerge* const own = merges.get() + starts[g];
            for (unsigned int j = 0; j < made[g + 1] - made[g]; ++j) {
                const int n = first + static_cast<int>(j);
                const int left = node(own[j].m_iAbsorbed);
                const int right = node(own[j].m_iSurvivor);
                nodes[n].m_iLeftChild = left;
                nodes[n].m_iRightChild = right;
                nodes[n].m_iParent = -1;
                nodes[n].m_iRow = -1;
                nodes[n].m_iColumn = -1;
                nodes[left].m_iParent = n;
                nodes[right].m_iParent = n;
            }
            // Every member is an end of one of the group's links.
            for (unsigned int i = starts[g]; i < starts[g + 1]; ++i) {
                for (const unsigned int r : {list[i].m_uiLow, list[i].m_uiHigh}) {
                    rep[r] = findHolder(rep, r);
                    records[r].m_iNode = node(records[r].m_iNode);
                }
            }
        }
    });
    tree.m_iNumberOfNodes = base + static_cast<int>(total);
    return total;
}

}  // namespace bptseg::fast
