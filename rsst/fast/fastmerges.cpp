#include "rsst/fast/fastmerges.h"

#include <algorithm>
#include <vector>

#include "storage/threadpool.h"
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

struct GroupLink {
    double m_dCost;
    unsigned int m_uiLow;
    unsigned int m_uiHigh;
    unsigned int m_uiFrom;
};

bool cheaperLink(const GroupLink& a, const GroupLink& b) {
    if (a.m_dCost != b.m_dCost) {
        return a.m_dCost < b.m_dCost;
    }
    if (a.m_uiLow != b.m_uiLow) {
        return a.m_uiLow < b.m_uiLow;
    }
    return a.m_uiHigh < b.m_uiHigh;
}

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

// The merges of one group, in order, into merges[0 ..); returns their count.
unsigned int mergeGroup(FastRegion* regions, const FastPick* picks, const unsigned int* parent,
                        const unsigned int* members, unsigned int size, unsigned int budget,
                        FastMergeRule rule,
                        int* nextPixel, unsigned int* rep, FastMerge* merges,
                        std::vector<GroupLink>& links) {
    links.clear();
    for (unsigned int i = 0; i < size; ++i) {
        const unsigned int r = members[i];
        const unsigned int to = parent[r];
        if (to != r) {
            links.push_back(GroupLink{picks[r].m_dCost, std::min(r, to), std::max(r, to), r});
        }
    }
    std::sort(links.begin(), links.end(), cheaperLink);
    unsigned int made = 0;
    for (const GroupLink& link : links) {
        if (made == budget) {
            break;
        }
        unsigned int a = findHolder(rep, link.m_uiLow);
        unsigned int b = findHolder(rep, link.m_uiHigh);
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

unsigned int mergeGroups(FastGraph& graph, const FastPick* picks, const FastGroups& groups,
                         FastMergeRule rule, int* nextPixel, CBinaryTree& tree, unsigned int* rep) {
    const unsigned int regions = graph.m_uiRegions;
    FastRegion* const records = graph.m_pRegions.get();
    parallelForRange(regions, kRegionGrain, [&](int, std::size_t begin, std::size_t end) {
        for (std::size_t r = begin; r < end; ++r) {
            rep[r] = static_cast<unsigned int>(r);
        }
    });
    const unsigned int count = groups.m_uiGroups;
    const unsigned int* const starts = groups.m_puiStarts.get();
    const unsigned int* const members = groups.m_puiMembers.get();
    // A group of k members makes at most k - 1 merges: its records go where
    // its members are listed.
    BigArray<FastMerge> merges = allocateBigArray<FastMerge>(starts[count] > 0 ? starts[count] : 1);
    BigArray<unsigned int> made = allocateBigArray<unsigned int>(count + 1);
    BigArray<unsigned int> budgets = allocateBigArray<unsigned int>(count + 1);
    unsigned int left = rule.m_uiBudget;
    for (unsigned int g = 0; g < count; ++g) {
        const unsigned int most = starts[g + 1] - starts[g] - 1;
        budgets[g] = most < left ? most : left;
        left -= budgets[g];
    }
    parallelForRange(count, kGroupGrain, [&](int, std::size_t begin, std::size_t end) {
        std::vector<GroupLink> links;
        for (std::size_t g = begin; g < end; ++g) {
            made[g] = mergeGroup(records, picks, groups.m_puiParent.get(), members + starts[g],
                                 starts[g + 1] - starts[g], budgets[g], rule, nextPixel, rep,
                                 merges.get() + starts[g], links);
        }
    });
    // Nodes of group g start at first[g].
    unsigned int total = 0;
    for (unsigned int g = 0; g < count; ++g) {
        const unsigned int m = made[g];
        made[g] = total;
        total += m;
    }
    STreeNode* const nodes = tree.m_pNodes;
    const int base = tree.m_iNumberOfNodes;
    parallelForRange(count, kGroupGrain, [&](int, std::size_t begin, std::size_t end) {
        for (std::size_t g = begin; g < end; ++g) {
            const int first = base + static_cast<int>(made[g]);
            const unsigned int last = g + 1 < count ? made[g + 1] : total;
            const auto node = [first](int code) { return code >= 0 ? code : first - code - 1; };
            const FastMerge* const list = merges.get() + starts[g];
            for (unsigned int j = 0; j < last - made[g]; ++j) {
                const int n = first + static_cast<int>(j);
                const int left = node(list[j].m_iAbsorbed);
                const int right = node(list[j].m_iSurvivor);
                nodes[n].m_iLeftChild = left;
                nodes[n].m_iRightChild = right;
                nodes[n].m_iParent = -1;
                nodes[n].m_iRow = -1;
                nodes[n].m_iColumn = -1;
                nodes[left].m_iParent = n;
                nodes[right].m_iParent = n;
            }
            for (unsigned int i = starts[g]; i < starts[g + 1]; ++i) {
                const unsigned int r = members[i];
                rep[r] = findHolder(rep, r);
                records[r].m_iNode = node(records[r].m_iNode);
            }
        }
    });
    tree.m_iNumberOfNodes = base + static_cast<int>(total);
    return total;
}

}  // namespace bptseg::fast
