// The link heap and its tie rules, link maintenance after a merge, and the
// structure of the whole merging state after every merge.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "rsst/m_rsst.h"
#include "rsst/rsst_checks.h"
#include "rsst/rsst_images.h"

namespace {

using Link = M_RSST::RSSTLink;
using rsst_test::linkRecord;

// A heap of bare link records in the engine's own blocks (released by the
// engine), for the heap operations on their own.
class ManualHeap {
public:
    ManualHeap(M_RSST& e, unsigned capacity) : m_e(e) {
        e.m_pHeap = static_cast<M_RSST::RSSTHeapEntry*>(
            e.rsst_emalloc((capacity + 1) * sizeof(M_RSST::RSSTHeapEntry)));
        e.m_pLinks = static_cast<Link*>(e.rsst_emalloc((capacity + 1) * sizeof(Link)));
        e.m_pHeap[0] = M_RSST::RSSTHeapEntry{-1.0, 0};
        e.m_pLinks[0] = Link{0, -1, -1, {0, 0}};
        e.m_uiNumberOfLinks = 0;
    }
    Link* record(unsigned k) const { return m_e.m_pLinks + k; }
    // Inserts a link at the end and sifts it up.
    void push(double cost) {
        const unsigned n = ++m_e.m_uiNumberOfLinks;
        *record(n) = Link{n, 0, 0, {0, 0}};
        m_e.m_pHeap[n] = M_RSST::RSSTHeapEntry{cost, n};
        m_e.rsst_upHeapLPA(n);
    }
    // Lays out a heap slot by slot: record k in slot k.
    void layOut(const std::vector<double>& costs) {
        for (unsigned k = 1; k <= costs.size(); ++k) {
            *record(k) = Link{k, 0, 0, {0, 0}};
            m_e.m_pHeap[k] = M_RSST::RSSTHeapEntry{costs[k - 1], k};
        }
        m_e.m_uiNumberOfLinks = static_cast<unsigned>(costs.size());
    }
    // The record numbers of slots 1..N.
    std::vector<long> slots() const {
        std::vector<long> out;
        for (unsigned k = 1; k <= m_e.m_uiNumberOfLinks; ++k) {
            out.push_back(m_e.m_pHeap[k].m_uiLink);
        }
        return out;
    }
    // Removes the link of slot i the way link maintenance does.
    unsigned remove(unsigned i) {
        const unsigned n = m_e.m_uiNumberOfLinks;
        m_e.m_pHeap[i] = m_e.m_pHeap[n];
        m_e.m_uiNumberOfLinks = n - 1;
        return m_e.rsst_reheapLPA(i);
    }

private:
    M_RSST& m_e;
};

TEST(RsstHeap, EqualParentStopsTheMoveUp) {
    M_RSST e;
    ManualHeap h(e, 3);
    h.push(5.0);
    h.push(3.0);
    h.push(3.0);
    EXPECT_EQ(h.slots(), (std::vector<long>{2, 1, 3}));
    EXPECT_TRUE(rsst_checks::checkHeapOrder(e));
}

TEST(RsstHeap, RisingLinkTakesTheLeftChildOnATie) {
    M_RSST e;
    ManualHeap h(e, 7);
    h.layOut({1, 2, 2, 3, 4, 3, 5});
    e.m_pHeap[1].m_dCost = 10.0;
    EXPECT_EQ(e.rsst_reheapLPA(1), 4u);
    EXPECT_EQ(h.slots(), (std::vector<long>{2, 4, 3, 1, 5, 6, 7}));
    EXPECT_TRUE(rsst_checks::checkHeapOrder(e));
}

TEST(RsstHeap, StrictlyCheaperRightChildIsTaken) {
    M_RSST e;
    ManualHeap h(e, 3);
    h.layOut({1, 3, 2});
    e.m_pHeap[1].m_dCost = 5.0;
    EXPECT_EQ(e.rsst_reheapLPA(1), 3u);
    EXPECT_EQ(h.slots(), (std::vector<long>{3, 2, 1}));
}

TEST(RsstHeap, EqualChildStopsTheMoveDown) {
    M_RSST e;
    ManualHeap h(e, 3);
    h.layOut({1, 3, 3});
    e.m_pHeap[1].m_dCost = 3.0;
    EXPECT_EQ(e.rsst_reheapLPA(1), 1u);
    EXPECT_EQ(h.slots(), (std::vector<long>{1, 2, 3}));
}

TEST(RsstHeap, LinkWithoutChildrenStays) {
    M_RSST e;
    ManualHeap h(e, 3);
    h.layOut({1, 2, 3});
    e.m_pHeap[3].m_dCost = 9.0;
    EXPECT_EQ(e.rsst_reheapLPA(3), 3u);
    EXPECT_EQ(h.slots(), (std::vector<long>{1, 2, 3}));
}

TEST(RsstHeap, RemovalResiftsTheLastLinkUp) {
    M_RSST e;
    ManualHeap h(e, 7);
    h.layOut({1, 5, 2, 6, 7, 3, 4});
    EXPECT_EQ(h.remove(4), 2u);
    EXPECT_EQ(h.slots(), (std::vector<long>{1, 7, 3, 2, 5, 6}));
    EXPECT_EQ(h.record(2)->m_uiHeapIndex, 4u);
}

TEST(RsstHeap, RemovalResiftsTheLastLinkDownToALoneLeftChild) {
    M_RSST e;
    ManualHeap h(e, 7);
    h.layOut({1, 2, 8, 3, 4, 9, 10});
    EXPECT_EQ(h.remove(3), 6u);
    EXPECT_EQ(h.slots(), (std::vector<long>{1, 2, 6, 4, 5, 7}));
}

// Link maintenance after merging two regions with a common neighbour. Pixels
// 0, 1 and 4 of a 4 x 4 image are black, all others distinct colours: stage 1
// merges 0 and 1 first (survivor 0), then 0 and 4, whose common neighbour is 5.
TEST(RsstLinks, CommonNeighbourKeepsTheSurvivorsLink) {
    S_CImageStorage image;
    rsst_test::fillStorage(image, 4, 4, [](short x, short y) {
        const int p = y * 4 + x;
        if (p == 0 || p == 1 || p == 4) {
            return rsst_test::Rgb{0, 0, 0};
        }
        return rsst_test::Rgb{static_cast<unsigned char>(40 + 13 * p),
                              static_cast<unsigned char>(200 - 9 * p),
                              static_cast<unsigned char>(17 * p)};
    });
    CBinaryTree tree;
    M_RSST e;
    rsst_test::prepareStage1(e, image, tree);
    e.merge_AvgColorAndSize(false, 15);
    e.merge_AvgColorAndSize(false, 14);
    // Node 16 joined pixel 1 (leaf 1) into 0 (leaf 0), node 17 pixel 4 (leaf 2) into 16.
    ASSERT_EQ(tree.m_pNodes[16].m_iLeftChild, 1);
    ASSERT_EQ(tree.m_pNodes[16].m_iRightChild, 0);
    ASSERT_EQ(tree.m_pNodes[17].m_iLeftChild, 2);
    ASSERT_EQ(tree.m_pNodes[17].m_iRightChild, 16);

    // Record 14 was created as 1-5 and moved to 0-5 by the first merge; record
    // 4 (4-5) is the absorbed region's duplicate.
    const Link* kept = linkRecord(e, 14);
    const Link* duplicate = linkRecord(e, 4);
    EXPECT_EQ(duplicate->m_uiHeapIndex, 0u);
    EXPECT_NE(kept->m_uiHeapIndex, 0u);
    EXPECT_EQ(kept->m_iRegion1, 0);
    EXPECT_EQ(kept->m_iRegion2, 5);
    EXPECT_EQ(e.rsst_linkCost(14), e.linkCost_ColorAndSize(&e.m_pRegions[0], &e.m_pRegions[5]));
    int liveTo5 = 0;
    for (unsigned k = 1; k <= e.m_uiNumberOfLinks; ++k) {
        const Link* l = &e.rsst_heapLink(k);
        liveTo5 += std::pair<int, int>(std::minmax(l->m_iRegion1, l->m_iRegion2)) ==
                   std::pair<int, int>(0, 5);
        EXPECT_NE(l->m_iRegion1, 4);
        EXPECT_NE(l->m_iRegion2, 4);
        EXPECT_NE(l->m_iRegion1, 1);
        EXPECT_NE(l->m_iRegion2, 1);
    }
    EXPECT_EQ(liveTo5, 1);
    // The survivor's list: no dead link; 8 (moved from 4), 2, 5 and nothing else.
    std::vector<int> others;
    for (unsigned n = e.m_pRegions[0].m_uiLinks; n != 0;) {
        const Link& l = e.m_pLinks[M_RSST::rsst_nodeLink(n)];
        ASSERT_NE(l.m_uiHeapIndex, 0u);
        others.push_back(l.m_iRegion1 == 0 ? l.m_iRegion2 : l.m_iRegion1);
        n = l.m_uiNext[n & 1];
    }
    EXPECT_EQ(others, (std::vector<int>{8, 2, 5}));
    // 16 regions, 24 links; the two merged links and one duplicate are gone.
    EXPECT_EQ(e.m_uiNumberOfLinks, 21u);
    EXPECT_TRUE(rsst_checks::checkStructure(e));
}

TEST(RsstLinks, RecalculatingUnchangedCostsMovesNothing) {
    S_CImageStorage image;
    rsst_test::fillNoise(image, 12, 10, 21);
    CBinaryTree tree;
    M_RSST e;
    rsst_test::prepareStage1(e, image, tree);
    e.merge_AvgColorAndSize(false, 60);
    auto slots = [&e] {
        std::vector<unsigned> links;
        for (unsigned k = 1; k <= e.m_uiNumberOfLinks; ++k) {
            links.push_back(e.m_pHeap[k].m_uiLink);
        }
        return links;
    };
    const std::vector<unsigned> before = slots();
    e.rsst_recalculateCosts();
    EXPECT_EQ(slots(), before);
}

TEST(RsstLinks, RecalculatingRebuildsTheHeapFromStaleCosts) {
    S_CImageStorage image;
    rsst_test::fillNoise(image, 12, 10, 22);
    CBinaryTree tree;
    M_RSST e;
    rsst_test::prepareStage1(e, image, tree);
    e.merge_AvgColorAndSize(false, 80);
    // Costs in reverse order of the true ones, laid out as a valid heap of them.
    for (unsigned k = 1; k <= e.m_uiNumberOfLinks; ++k) {
        e.m_pHeap[k].m_dCost = 1e6 - e.m_pHeap[k].m_dCost;
    }
    e.rsst_recalculateCosts();
    for (unsigned k = 1; k <= e.m_uiNumberOfLinks; ++k) {
        const Link& l = e.rsst_heapLink(k);
        EXPECT_EQ(e.m_pHeap[k].m_dCost, e.linkCost_ColorAndSize(&e.m_pRegions[l.m_iRegion1],
                                                                &e.m_pRegions[l.m_iRegion2]));
    }
    EXPECT_TRUE(rsst_checks::checkStructure(e));
}

TEST(RsstLinks, RecalculatingAnEmptyHeapDoesNothing) {
    M_RSST e;
    ManualHeap h(e, 1);
    e.rsst_recalculateCosts();
    EXPECT_EQ(e.m_uiNumberOfLinks, 0u);
}

// The whole merging state stays sound after every merge of a random image,
// down to a single region with an empty heap.
TEST(RsstLinks, StructureHoldsAfterEveryMerge) {
    S_CImageStorage image;
    rsst_test::fillNoise(image, 32, 32, 2024);
    CBinaryTree tree;
    M_RSST e;
    rsst_test::prepareStage1(e, image, tree);
    ASSERT_TRUE(rsst_checks::checkStructure(e));
    while (e.m_uiNumberOfRegions > 1) {
        e.merge_AvgColorAndSize(false, e.m_uiNumberOfRegions - 1);
        ASSERT_TRUE(rsst_checks::checkStructure(e)) << e.m_uiNumberOfRegions << " regions";
    }
    EXPECT_EQ(e.m_uiNumberOfLinks, 0u);
    EXPECT_EQ(tree.m_iNumberOfNodes, 2 * 1024 - 1);
    EXPECT_TRUE(rsst_checks::checkMeanColours(e, 1e-9));
}

// A naive merger on its own region graph: each step scans every live link for
// the cheapest, merges it (first region survives), keeps the survivor's link
// where both regions had one to the same neighbour, and renames the absorbed
// region in the others. On noise images no two costs tie, so the heap must
// hand out exactly the same links.
class NaiveMerger {
public:
    explicit NaiveMerger(const M_RSST& e)
        : m_regions(e.m_pRegions, e.m_pRegions + e.m_uiNumberOfRegions) {
        for (unsigned k = 1; k <= rsst_test::linkCount(e); ++k) {
            const Link* l = linkRecord(e, k);
            m_links.push_back({l->m_iRegion1, l->m_iRegion2, true});
        }
    }
    // The cheapest live link; false if another one costs the same.
    bool cheapest(int& first, int& second, double& cost) const {
        cost = std::numeric_limits<double>::infinity();
        bool tie = false;
        for (const L& l : m_links) {
            if (!l.live) {
                continue;
            }
            const double c = wardCost(m_regions[l.r1], m_regions[l.r2]);
            if (c < cost) {
                cost = c;
                first = l.r1;
                second = l.r2;
                tie = false;
            } else if (c == cost) {
                tie = true;
            }
        }
        return !tie;
    }
    void merge(int s, int a) {
        M_RSST::RSSTRegion& rs = m_regions[s];
        const M_RSST::RSSTRegion& ra = m_regions[a];
        const double nS = rs.m_uiSize, nA = ra.m_uiSize;
        rs.m_dL = (nS * rs.m_dL + nA * ra.m_dL) / (nS + nA);
        rs.m_dU = (nS * rs.m_dU + nA * ra.m_dU) / (nS + nA);
        rs.m_dV = (nS * rs.m_dV + nA * ra.m_dV) / (nS + nA);
        rs.m_uiSize += ra.m_uiSize;
        for (L& l : m_links) {
            if (!l.live || (l.r1 != a && l.r2 != a)) {
                continue;
            }
            const int other = l.r1 == a ? l.r2 : l.r1;
            if (other == s || joined(s, other)) {
                l.live = false;
            } else if (l.r1 == a) {
                l.r1 = s;
            } else {
                l.r2 = s;
            }
        }
    }

private:
    struct L {
        int r1, r2;
        bool live;
    };
    static double wardCost(const M_RSST::RSSTRegion& a, const M_RSST::RSSTRegion& b) {
        const double m = a.m_uiSize, n = b.m_uiSize;
        const double dl = a.m_dL - b.m_dL, du = a.m_dU - b.m_dU, dv = a.m_dV - b.m_dV;
        return ((dl * dl + du * du) + dv * dv) * ((m * n) / (m + n));
    }
    bool joined(int r, int other) const {
        for (const L& l : m_links) {
            if (l.live && ((l.r1 == r && l.r2 == other) || (l.r1 == other && l.r2 == r))) {
                return true;
            }
        }
        return false;
    }
    std::vector<M_RSST::RSSTRegion> m_regions;
    std::vector<L> m_links;
};

TEST(RsstLinks, HeapAgreesWithANaiveMergerOnNoise) {
    for (const std::uint32_t seed : {1u, 77u}) {
        S_CImageStorage image;
        rsst_test::fillNoise(image, 20, 18, seed);
        CBinaryTree tree;
        M_RSST e;
        rsst_test::prepareStage1(e, image, tree);
        NaiveMerger naive(e);
        while (e.m_uiNumberOfRegions > 1) {
            int s = -1, a = -1;
            double cost = 0.0;
            ASSERT_TRUE(naive.cheapest(s, a, cost)) << "tie in the noise image, seed " << seed;
            const Link& top = e.rsst_heapLink(1);
            ASSERT_EQ(top.m_iRegion1, s) << e.m_uiNumberOfRegions << " regions, seed " << seed;
            ASSERT_EQ(top.m_iRegion2, a) << e.m_uiNumberOfRegions << " regions, seed " << seed;
            ASSERT_EQ(e.m_pHeap[1].m_dCost, cost);
            naive.merge(s, a);
            e.merge_AvgColorAndSize(false, e.m_uiNumberOfRegions - 1);
        }
    }
}

}  // namespace
