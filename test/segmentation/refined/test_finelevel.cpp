#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "refined_fixture.h"
#include "segmentation/refined/finelevel.h"
#include "segmentation/refined/pieceadjacency.h"
#include "segmentation/refined/piecegroups.h"
#include "storage/runtime/threadpool.h"
#include "synthetic_images.h"

using namespace bptseg::refined;

namespace {

// 2 x 4 pixels, leaves 0..7 row-major. Left block {0, 1, 4, 5}: (0,1) -> 8,
// (4,5) -> 9, (8,9) -> 10; right block {2, 3, 6, 7}: (2,3) -> 11,
// (6,7) -> 12, (11,12) -> 13; root (10,13) -> 14.
HandPhoto* twoBlocks() {
    return new HandPhoto(2, 4, {{0, 1}, {4, 5}, {8, 9}, {2, 3}, {6, 7}, {11, 12}, {10, 13}});
}

std::vector<int> mapOf(const FineLevel& level) {
    return std::vector<int>(level.map(), level.map() + level.rows() * level.columns());
}

}  // namespace

TEST(FineLevel, CutsTheTreeWhereTheGivenNumberOfRegionsIsLeft) {
    std::unique_ptr<HandPhoto> photo(twoBlocks());
    const FineLevel two(photo->tree, 2, 4, 2);
    ASSERT_EQ(two.regionCount(), 2);
    EXPECT_EQ(mapOf(two), (std::vector<int>{0, 0, 1, 1, 0, 0, 1, 1}));
    EXPECT_EQ(two.regionParent(0), 0);
    EXPECT_EQ(two.regionParent(1), 0);
    EXPECT_EQ(two.upperParent(0), -1);
    EXPECT_EQ(two.regionSize(0), 4);
    EXPECT_TRUE(two.coversEvenCut());

    // Four regions: the nodes 6, 7, 10 and 11 below upper nodes 12, 13, 14.
    const FineLevel four(photo->tree, 2, 4, 4);
    ASSERT_EQ(four.regionCount(), 4);
    EXPECT_EQ(mapOf(four), (std::vector<int>{2, 2, 3, 3, 2, 2, 0, 1}));
    EXPECT_EQ(four.regionParent(0), 0);  // node 6 under node 12
    EXPECT_EQ(four.regionParent(1), 0);
    EXPECT_EQ(four.regionParent(2), 2);  // node 10 under the root
    EXPECT_EQ(four.regionParent(3), 1);  // node 11 under node 13
    EXPECT_EQ(four.upperParent(0), 1);
    EXPECT_EQ(four.upperParent(1), 2);
    EXPECT_EQ(four.upperParent(2), -1);
    EXPECT_EQ(four.regionSize(2), 4);
}

TEST(FineLevel, TreesWithFewerLeavesThanRegionsAskedForUseEveryLeaf) {
    std::unique_ptr<HandPhoto> photo(twoBlocks());
    const FineLevel level(photo->tree, 2, 4, 2000);
    ASSERT_EQ(level.regionCount(), 8);
    EXPECT_EQ(mapOf(level), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(level.upperCount(), 7);
}

TEST(FineLevel, NoTreeOrAnIncompleteOneGivesAnEmptyLevel) {
    CBinaryTree none;
    EXPECT_EQ(FineLevel(none, 2, 4, 10).regionCount(), 0);
    // Two leaves never merged: a forest.
    HandPhoto forest(1, 2, {});
    EXPECT_EQ(FineLevel(forest.tree, 1, 2, 10).regionCount(), 0);
    // A leaf outside the photo.
    std::unique_ptr<HandPhoto> photo(twoBlocks());
    photo->tree.m_pNodes[3].m_iColumn = 9;
    EXPECT_EQ(FineLevel(photo->tree, 2, 4, 2).regionCount(), 0);
}

TEST(FineLevel, PixelsWithoutALeafHaveNoRegion) {
    // 3 x 3 pixels, the tree over the top-left 2 x 2 only (leaves 0, 1, 3, 4
    // re-pointed): the odd last row and column carry no leaf.
    HandPhoto photo(2, 2, {{0, 1}, {2, 3}, {4, 5}});
    const FineLevel level(photo.tree, 3, 3, 1);
    EXPECT_EQ(mapOf(level), (std::vector<int>{0, 0, kNoRegion, 0, 0, kNoRegion, kNoRegion,
                                              kNoRegion, kNoRegion}));
    EXPECT_TRUE(level.coversEvenCut());
}

TEST(PieceAdjacency, BorderWeightsSumThePairsAcrossEachBorder) {
    std::unique_ptr<HandPhoto> photo(twoBlocks());
    for (int x = 0; x < 2; ++x) {
        for (int y = 2; y < 4; ++y) {
            photo->paint(x, y, 30, 0, 0);  // d2 = 900 across the border
        }
    }
    const FineLevel level(photo->tree, 2, 4, 2);
    // 10 pairs (6 along the rows, 4 down the columns), two of them across
    // the border: mean d2 = 1800 / 10, so beta d2 = contrast * 5.
    for (double contrast : {1.0, 0.2}) {
        const std::vector<Border> borders = findBorders(level, photo->view(), contrast);
        ASSERT_EQ(borders.size(), 1u);
        EXPECT_EQ(borders[0].first, 0);
        EXPECT_EQ(borders[0].second, 1);
        EXPECT_NEAR(borders[0].weight, 2 * std::exp(-5 * contrast), 1e-4);
    }
    // A photo of one colour: every pair weighs 1.
    HandPhoto flat(2, 4, {{0, 1}, {4, 5}, {8, 9}, {2, 3}, {6, 7}, {11, 12}, {10, 13}});
    const FineLevel all(flat.tree, 2, 4, 8);
    const std::vector<Border> borders = findBorders(all, flat.view(), 1.0);
    ASSERT_EQ(borders.size(), 10u);
    for (const Border& b : borders) {
        EXPECT_LT(b.first, b.second);
        EXPECT_DOUBLE_EQ(b.weight, 1.0);
    }
}

TEST(PieceAdjacency, SameBordersForEveryThreadCount) {
    // 600 x 600 pixels of noise in 2 x 2 blocks under one chain of blocks:
    // several bands of rows for the pool.
    const int side = 600;
    std::vector<std::pair<int, int>> merges;
    int next = side * side;
    std::vector<int> tops;
    for (int bx = 0; bx < side; bx += 2) {
        for (int by = 0; by < side; by += 2) {
            const int a = bx * side + by;
            tops.push_back(chain(merges, next, {a, a + 1, a + side, a + side + 1}));
        }
    }
    chain(merges, next, tops);
    HandPhoto photo(side, side, merges);
    const std::vector<E_RgbPel> noise = bptseg::test::pelsOf(
        bptseg::test::noiseImage(side, side, 1, bptseg::test::NoiseDraw::LcgPerPixel));
    std::copy(noise.begin(), noise.end(), photo.pels.begin());  // the row table points in
    std::vector<std::vector<Border>> found;
    std::vector<std::vector<int>> maps;
    for (int threads : {1, 4, 8}) {
        setPoolThreadCount(threads);
        const FineLevel level(photo.tree, side, side, 5000);
        maps.push_back(mapOf(level));
        found.push_back(findBorders(level, photo.view(), 1.0));
    }
    setPoolThreadCount(0);
    for (std::size_t i = 1; i < found.size(); ++i) {
        EXPECT_EQ(maps[i], maps[0]);
        ASSERT_EQ(found[i].size(), found[0].size());
        for (std::size_t k = 0; k < found[0].size(); ++k) {
            EXPECT_EQ(found[i][k].first, found[0][k].first);
            EXPECT_EQ(found[i][k].second, found[0][k].second);
            EXPECT_EQ(found[i][k].weight, found[0][k].weight);
        }
    }
}

TEST(PieceGroups, GroupsStopWhereBothKindsMeetAndAtTheGroupLevel) {
    std::unique_ptr<HandPhoto> photo(twoBlocks());
    // Regions 0 (node 6), 1 (node 7), 2 (node 10, left block), 3 (node 11).
    const FineLevel level(photo->tree, 2, 4, 4);
    struct Case {
        std::vector<int> kinds;
        int groupRegions;
        std::vector<int> sameGroup;  // per region: the region it shares a group with first
        std::vector<int> zoneKinds;
    };
    const Case cases[] = {
        // Foreground in region 0 only: everything one zone; with one region
        // in the cut, one group.
        {{kForegroundKind, 0, 0, 0}, 1, {0, 0, 0, 0}, {1, 1, 1, 1}},
        // Two regions in the cut (nodes 10 and 13): the right block's three
        // regions together, the left block alone.
        {{kForegroundKind, 0, 0, 0}, 2, {0, 0, 2, 0}, {1, 1, 1, 1}},
        // Background on the left: the root is torn, the blocks are zones.
        {{kForegroundKind, 0, kBackgroundKind, 0}, 1, {0, 0, 2, 0}, {1, 1, 2, 1}},
        // Both kinds in the right block's node 12: regions 0 and 1 are zones
        // of their own, region 3 joins no one.
        {{kForegroundKind, kBackgroundKind, 0, 0}, 1, {0, 1, 2, 3}, {1, 2, 0, 0}},
        // A region holding both kinds is a group and a zone of its own.
        {{kBothKinds, 0, 0, 0}, 1, {0, 1, 2, 3}, {3, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const PieceGroups groups = groupRegions(level, c.kinds, c.groupRegions);
        for (int r = 0; r < 4; ++r) {
            EXPECT_EQ(groups.group[r], groups.group[c.sameGroup[r]]) << "region " << r;
            for (int s = 0; s < 4; ++s) {
                if (c.sameGroup[s] != c.sameGroup[r]) {
                    EXPECT_NE(groups.group[r], groups.group[s]) << r << " and " << s;
                }
            }
            EXPECT_EQ(groups.zoneKinds[r], c.zoneKinds[r]) << "region " << r;
        }
    }
}
