// One round of the fast stage 1 on hand-made chains of regions, where the
// picks, the groups and the order of the merges can be worked out by hand.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "rsst/fast/fastcontract.h"
#include "rsst/fast/fastforest.h"
#include "rsst/fast/fastlinks.h"
#include "rsst/fast/fastmerges.h"
#include "rsst/fast/fastpick.h"
#include "tree/cbinarytree.h"

namespace {

using namespace bptseg::fast;

// Regions 0 .. n - 1 in a row, region r of L* = lightness[r] and size 1,
// each the leaf r of a tree, linked to its neighbours in the row.
struct Chain {
    FastGraph graph;
    CBinaryTree tree;
    std::vector<int> nextPixel;

    explicit Chain(const std::vector<double>& lightness) {
        const unsigned int n = static_cast<unsigned int>(lightness.size());
        graph.m_uiRegions = n;
        graph.m_pRegions = allocateBigArray<FastRegion>(n);
        graph.m_puiOffsets = allocateBigArray<unsigned int>(n + 1);
        graph.m_puiNeighbours = allocateBigArray<unsigned int>(2 * (n - 1));
        tree.allocateTree(static_cast<int>(n));
        unsigned int at = 0;
        for (unsigned int r = 0; r < n; ++r) {
            const int p = static_cast<int>(r);
            graph.m_pRegions[r] = FastRegion{lightness[r], 0, 0, 1, p, p, p};
            graph.m_puiOffsets[r] = at;
            if (r > 0) {
                graph.m_puiNeighbours[at++] = r - 1;
            }
            if (r + 1 < n) {
                graph.m_puiNeighbours[at++] = r + 1;
            }
            tree.m_pNodes[r] = STreeNode{-1, -1, -1, p, 0, -1, 0};
        }
        graph.m_puiOffsets[n] = at;
        tree.m_iNumberOfNodes = static_cast<int>(n);
        nextPixel.assign(n, -1);
    }

    std::vector<FastPick> picks() {
        std::vector<FastPick> out(graph.m_uiRegions);
        pickCheapest(graph, out.data());
        return out;
    }

    // One round with the given limit; returns the merges made.
    unsigned int round(double limit, bool all) {
        std::vector<FastPick> p = picks();
        FastGroupLinks links =
            groupLinks(p.data(), pointerForest(p.data(), graph.m_uiRegions, limit));
        BigArray<unsigned int> rep = allocateBigArray<unsigned int>(graph.m_uiRegions);
        FastMergeRule rule;
        rule.m_dLimit = limit;
        rule.m_bAll = all;
        const unsigned int merged =
            mergeGroups(graph, links, rule, nextPixel.data(), tree, rep.get());
        graph = contractGraph(std::move(graph), std::move(rep));
        return merged;
    }

    std::pair<int, int> children(int node) const {
        return {tree.m_pNodes[node].m_iLeftChild, tree.m_pNodes[node].m_iRightChild};
    }
};

using Children = std::pair<int, int>;

TEST(FastRound, MutualPairsMergeAndTheDearRegionWaits) {
    // Costs (size 1 each: half the squared difference): 0.5, 40.5, 0.5, 180.5.
    Chain chain({0, 1, 10, 11, 30});
    const std::vector<FastPick> p = chain.picks();
    const unsigned int to[] = {1, 0, 3, 2, 3};
    const double cost[] = {0.5, 0.5, 0.5, 0.5, 180.5};
    for (unsigned int r = 0; r < 5; ++r) {
        EXPECT_EQ(p[r].m_uiTo, to[r]) << r;
        EXPECT_EQ(p[r].m_dCost, cost[r]) << r;
    }
    EXPECT_EQ(chain.round(1.0, false), 2u);
    // The survivor of two of one size is the one of smaller index; the nodes
    // come group by group in the order of the groups' roots.
    EXPECT_EQ(chain.children(5), Children(1, 0));
    EXPECT_EQ(chain.children(6), Children(3, 2));
    EXPECT_EQ(chain.tree.m_iNumberOfNodes, 7);
    ASSERT_EQ(chain.graph.m_uiRegions, 3u);
    EXPECT_EQ(chain.graph.m_pRegions[0].m_dL, 0.5);
    EXPECT_EQ(chain.graph.m_pRegions[0].m_uiSize, 2u);
    EXPECT_EQ(chain.graph.m_pRegions[0].m_iNode, 5);
    EXPECT_EQ(chain.graph.m_pRegions[1].m_dL, 10.5);
    EXPECT_EQ(chain.graph.m_pRegions[1].m_iHead, 2);
    EXPECT_EQ(chain.graph.m_pRegions[2].m_iHead, 4);
    EXPECT_EQ(chain.nextPixel[0], 1);
    EXPECT_EQ(chain.nextPixel[2], 3);
    // Linked in a row: 0 - 1 - 2.
    EXPECT_EQ(chain.graph.entries(), 4u);
    EXPECT_EQ(chain.graph.m_puiNeighbours[0], 1u);
}

TEST(FastRound, AGroupsLinksMergeInCostOrderUnlessGrowthMadeThemDear) {
    // With everything allowed, 4 points to 3: one group {2, 3, 4}. After 2
    // and 3 merge (L* 10.5, size 2), joining 4 costs 19.5^2 * 2/3 = 253.5.
    Chain held({0, 1, 10, 11, 30});
    EXPECT_EQ(held.round(200.0, false), 2u);
    EXPECT_EQ(held.graph.m_uiRegions, 3u);

    Chain forced({0, 1, 10, 11, 30});
    EXPECT_EQ(forced.round(200.0, true), 3u);
    EXPECT_EQ(forced.children(7), Children(4, 6));  // the larger region survives
    EXPECT_EQ(forced.graph.m_uiRegions, 2u);
    EXPECT_EQ(forced.graph.m_pRegions[1].m_uiSize, 3u);
}

TEST(FastRound, EqualCostsChainIntoOneGroupByIndex) {
    // All costs 0: each region picks its smaller neighbour, so 3 -> 2 -> 1
    // <-> 0 is one tree, whose links merge from the smallest pair on.
    Chain chain({5, 5, 5, 5});
    EXPECT_EQ(chain.round(0.0, false), 3u);
    EXPECT_EQ(chain.children(4), Children(1, 0));
    EXPECT_EQ(chain.children(5), Children(2, 4));
    EXPECT_EQ(chain.children(6), Children(3, 5));
    EXPECT_EQ(chain.tree.m_pNodes[6].m_iParent, -1);
    EXPECT_EQ(chain.tree.m_pNodes[0].m_iParent, 4);
    ASSERT_EQ(chain.graph.m_uiRegions, 1u);
    EXPECT_EQ(chain.graph.entries(), 0u);
    EXPECT_EQ(chain.nextPixel, (std::vector<int>{1, 2, 3, -1}));
}

TEST(FastRound, TheBudgetStopsTheRoundInGroupOrder) {
    Chain chain({0, 1, 10, 11, 30});
    std::vector<FastPick> p = chain.picks();
    FastGroupLinks links = groupLinks(p.data(), pointerForest(p.data(), 5, 1.0));
    BigArray<unsigned int> rep = allocateBigArray<unsigned int>(5);
    FastMergeRule rule;
    rule.m_dLimit = 1.0;
    rule.m_uiBudget = 1;
    EXPECT_EQ(mergeGroups(chain.graph, links, rule, chain.nextPixel.data(), chain.tree, rep.get()),
              1u);
    EXPECT_EQ(chain.children(5), Children(1, 0));
    EXPECT_EQ(rep[3], 3u);
}

}  // namespace
