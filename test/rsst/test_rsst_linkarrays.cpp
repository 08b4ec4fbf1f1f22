// Stage 1 keeps each region's links in an array while it merges a fresh graph
// and writes the lists back at the end. These tests hold it to the list-based
// link maintenance: the same heap, link records, lists, regions and tree.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "../tuning/hand_engine.h"
#include "rsst/m_rsst.h"
#include "rsst_checks.h"
#include "rsst_images.h"

namespace {

using Link = M_RSST::RSSTLink;

std::vector<unsigned> listOf(const M_RSST& e, int region) {
    std::vector<unsigned> nodes;
    for (unsigned node = e.m_pRegions[region].m_uiLinks; node != 0;
         node = e.m_pLinks[M_RSST::rsst_nodeLink(node)].m_uiNext[node & 1]) {
        nodes.push_back(node);
    }
    return nodes;
}

std::uint64_t bitsOf(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// Everything the merges decide: heap slots, link records, the lists of the
// regions in `live`, the regions' colours and sizes, the tree.
void expectSameState(const M_RSST& a, const M_RSST& b, unsigned links,
                     const std::vector<char>& live) {
    ASSERT_EQ(a.m_uiNumberOfLinks, b.m_uiNumberOfLinks);
    ASSERT_EQ(a.m_uiNumberOfRegions, b.m_uiNumberOfRegions);
    for (unsigned k = 1; k <= a.m_uiNumberOfLinks; ++k) {
        ASSERT_EQ(bitsOf(a.m_pHeap[k].m_dCost), bitsOf(b.m_pHeap[k].m_dCost)) << "slot " << k;
        ASSERT_EQ(a.m_pHeap[k].m_uiLink, b.m_pHeap[k].m_uiLink) << "slot " << k;
    }
    for (unsigned k = 1; k <= links; ++k) {
        const Link& x = a.m_pLinks[k];
        const Link& y = b.m_pLinks[k];
        ASSERT_EQ(x.m_uiHeapIndex, y.m_uiHeapIndex) << "link " << k;
        ASSERT_EQ(x.m_iRegion1, y.m_iRegion1) << "link " << k;
        ASSERT_EQ(x.m_iRegion2, y.m_iRegion2) << "link " << k;
    }
    for (std::size_t r = 0; r < live.size(); ++r) {
        if (!live[r]) {
            continue;
        }
        const int region = static_cast<int>(r);
        ASSERT_EQ(listOf(a, region), listOf(b, region)) << "list of region " << r;
        ASSERT_EQ(a.m_pRegions[r].m_uiSize, b.m_pRegions[r].m_uiSize) << "region " << r;
        ASSERT_EQ(bitsOf(a.m_pRegions[r].m_dL), bitsOf(b.m_pRegions[r].m_dL)) << "region " << r;
        ASSERT_EQ(bitsOf(a.m_pRegions[r].m_dU), bitsOf(b.m_pRegions[r].m_dU)) << "region " << r;
        ASSERT_EQ(bitsOf(a.m_pRegions[r].m_dV), bitsOf(b.m_pRegions[r].m_dV)) << "region " << r;
    }
}

struct MergeCase {
    std::string name;
    short width, height;
    void (*fill)(S_CImageStorage&, short, short);
};

void PrintTo(const MergeCase& c, std::ostream* out) {
    *out << c.name << ' ' << c.width << 'x' << c.height;
}

void noise(S_CImageStorage& image, short w, short h) {
    rsst_test::fillNoise(image, w, h, 77);
}
// Blocks of equal colour: whole plateaus of exactly equal costs, decided by
// the heap's tie rules and by the order of every list.
void blocks(S_CImageStorage& image, short w, short h) {
    rsst_test::fillStorage(image, w, h, [](short x, short y) {
        const unsigned char v = static_cast<unsigned char>(60 * ((x / 3 + y / 5) % 4));
        return rsst_test::Rgb{v, static_cast<unsigned char>(255 - v), 40};
    });
}
void uniform(S_CImageStorage& image, short w, short h) {
    rsst_test::fillUniform(image, w, h, {90, 30, 200});
}

// Stage 1 down to `target` regions on two engines: the production path
// (link arrays, one call) and the list-based merge step, then everything
// compared.
void expectArraysGiveTheListMerges(S_CImageStorage& image, unsigned target) {
    CBinaryTree arrayTree, listTree;
    M_RSST arrays, lists;
    rsst_test::prepareStage1(arrays, image, arrayTree);
    rsst_test::prepareStage1(lists, image, listTree);
    arrays.merge_AvgColorAndSize(false, target);
    while (lists.m_uiNumberOfRegions > target) {
        const Link& top = lists.rsst_heapLink(1);
        lists.rsst_mergeRegions(top.m_iRegion2, top.m_iRegion1);
        --lists.m_uiNumberOfRegions;
    }
    ASSERT_EQ(arrays.m_puiLinkArena, nullptr);
    expectSameState(arrays, lists, rsst_checks::initialLinks(lists),
                    rsst_checks::liveRegions(lists));
    ASSERT_EQ(arrayTree.m_iNumberOfNodes, listTree.m_iNumberOfNodes);
    for (int n = 0; n < arrayTree.m_iNumberOfNodes; ++n) {
        ASSERT_EQ(arrayTree.m_pNodes[n].m_iParent, listTree.m_pNodes[n].m_iParent) << n;
        ASSERT_EQ(arrayTree.m_pNodes[n].m_iLeftChild, listTree.m_pNodes[n].m_iLeftChild) << n;
        ASSERT_EQ(arrayTree.m_pNodes[n].m_iRightChild, listTree.m_pNodes[n].m_iRightChild) << n;
    }
    EXPECT_TRUE(rsst_checks::checkStructure(arrays)) << target << " regions";
}

class LinkArrayMerges : public testing::TestWithParam<MergeCase> {};

// Stopped at several region counts, down to a single region.
TEST_P(LinkArrayMerges, GiveTheStateOfTheListMerges) {
    const MergeCase& c = GetParam();
    S_CImageStorage image;
    c.fill(image, c.width, c.height);
    const unsigned pixels = static_cast<unsigned>(c.width) * c.height;
    for (const unsigned target : {pixels / 2, 100u, 1u}) {
        expectArraysGiveTheListMerges(image, target);
    }
}

INSTANTIATE_TEST_SUITE_P(Images, LinkArrayMerges,
                         testing::Values(MergeCase{"noise", 37, 29, noise},
                                         MergeCase{"blocks", 40, 36, blocks},
                                         MergeCase{"uniform", 24, 22, uniform}),
                         [](const testing::TestParamInfo<MergeCase>& info) {
                             return info.param.name;
                         });

// A photograph's big regions keep long lists (the survivor's marks instead of
// its local table), many blocks move, and the arena is compacted.
TEST(LinkArrays, PhotographGivesTheStateOfTheListMerges) {
    S_CImageStorage image;
    rsst_test::loadSample(image, "astronaut.png");
    expectArraysGiveTheListMerges(image, INITREGNUM);
}

// A graph built by hand, not one of 4-adjacent pixels: region 0 is linked to
// every other region, and dead links stand in several lists. Its list is too
// long for a first block and gets a block of its own at the end.
constexpr int kHubRegions = 81;

void buildHub(M_RSST& e, HandEngine& hand, int regions) {
    for (int r = 0; r < regions; ++r) {
        hand.region(r, {r}, 10.0 * r, 3.0 * (r % 4), -2.0 * (r % 3));
    }
    for (int r = 1; r < regions; ++r) {
        hand.link(r % 2 == 0 ? 0 : r, r % 2 == 0 ? r : 0);
        if (r % 3 == 0) {
            hand.deadLink(0, r);
        }
        if (r + 1 < regions && r % 4 == 1) {
            hand.link(r, r + 1);
        }
    }
    e.m_pfLinkCost = &M_RSST::linkCost_ColorAndSize;
    for (unsigned k = 1; k <= e.m_uiNumberOfLinks; ++k) {
        const Link& l = e.rsst_heapLink(k);
        e.m_pHeap[k].m_dCost =
            e.linkCost_ColorAndSize(&e.m_pRegions[l.m_iRegion1], &e.m_pRegions[l.m_iRegion2]);
    }
    e.rsst_recalculateCosts();
}

TEST(LinkArrays, HandBuiltListsComeBackUnchanged) {
    M_RSST e;
    HandEngine hand(e, 9, 9);
    buildHub(e, hand, kHubRegions);
    std::vector<std::vector<unsigned>> before;
    for (int r = 0; r < kHubRegions; ++r) {
        before.push_back(listOf(e, r));
    }
    ASSERT_GT(before[0].size(), 64u);
    ASSERT_TRUE(e.rsst_toLinkArrays());
    // Sliding the blocks down frees only the hub's first block: the arena
    // grows to leave the room asked for.
    e.rsst_compactLinkArena(1000);
    e.rsst_toLinkLists();
    for (int r = 0; r < kHubRegions; ++r) {
        EXPECT_EQ(listOf(e, r), before[r]) << "region " << r;
    }
}

// One update of the hub absorbing a neighbour and of a neighbour absorbing
// the hub (a survivor list longer than the local table, then an absorbed
// list too long to be gathered first) on arrays and on lists.
TEST(LinkArrays, UpdateOfLongListsMatchesTheListUpdate) {
    for (const bool hubSurvives : {true, false}) {
        M_RSST arrays, lists;
        HandEngine handArrays(arrays, 9, 9);
        HandEngine handLists(lists, 9, 9);
        buildHub(arrays, handArrays, kHubRegions);
        buildHub(lists, handLists, kHubRegions);
        const int survivor = hubSurvives ? 0 : 5;
        const int absorbed = hubSurvives ? 5 : 0;
        ASSERT_TRUE(arrays.rsst_toLinkArrays());
        arrays.rsst_updateLinkArrays(absorbed, survivor);
        arrays.rsst_toLinkLists();
        lists.rsst_updateLinks(absorbed, survivor);
        std::vector<char> live(kHubRegions, 1);
        live[absorbed] = 0;
        expectSameState(arrays, lists, 2 * kHubRegions + 1, live);
    }
}

// Outside a fresh graph (after merges made by the list step) stage 1 keeps
// to the lists.
TEST(LinkArrays, OnlyAFreshGraphIsConverted) {
    S_CImageStorage image;
    rsst_test::fillNoise(image, 10, 12, 5);
    CBinaryTree tree;
    M_RSST e;
    rsst_test::prepareStage1(e, image, tree);
    const Link& top = e.rsst_heapLink(1);
    e.rsst_mergeRegions(top.m_iRegion2, top.m_iRegion1);
    --e.m_uiNumberOfRegions;
    EXPECT_FALSE(e.rsst_toLinkArrays());
    EXPECT_EQ(e.m_puiLinkArena, nullptr);
    e.merge_AvgColorAndSize(false, 50);
    EXPECT_TRUE(rsst_checks::checkStructure(e));
}

}  // namespace
