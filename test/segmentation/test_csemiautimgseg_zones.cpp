#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "hand_layout.h"
#include "segmentation/csemiautimgseg.h"

namespace {

// The zones of a scribble query on a layout: scribbles written, both
// propagations run, nothing else.
void propagate(CSemiAutImgSeg& seg, const std::vector<std::array<int, 3>>& marks) {
    const int rows = seg.m_image.getWidth();
    const int columns = seg.m_image.getHeight();
    IntGrid scribbles(rows, columns, -1);
    for (const auto& mark : marks) {
        scribbles.at(mark[0], mark[1]) = mark[2];
    }
    ASSERT_TRUE(seg.initializeTreeFromScribbles(scribbles.rows()));
    seg.constructMaskWithoutFilling(scribbles.rows());
}

std::vector<std::array<int, 2>> listOf(const CSemiAutImgSeg& seg, int zone) {
    std::vector<std::array<int, 2>> entries;
    const SNeighbour* previous = nullptr;
    for (const SNeighbour* node = seg.m_neighbourhoods[zone].m_pFirstNeighbour; node != nullptr;
         node = node->m_pNext) {
        EXPECT_EQ(node->m_pPrev, previous);
        entries.push_back({node->m_iZone, node->m_iCount});
        previous = node;
    }
    EXPECT_EQ(seg.m_neighbourhoods[zone].m_pLastNeighbour, previous);
    return entries;
}

double distance(const SNeighbourhood& a, const SNeighbourhood& b) {
    return ((a.m_dL - b.m_dL) * (a.m_dL - b.m_dL) + (a.m_dU - b.m_dU) * (a.m_dU - b.m_dU)) +
           (a.m_dV - b.m_dV) * (a.m_dV - b.m_dV);
}

// Quadrants of a 6 x 6 image: 0 top left (foreground scribble), 1 top right
// (background scribble), 2 bottom left and 3 bottom right without scribbles.
const std::vector<std::vector<int>> kQuadrants = {{0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1},
                                                  {0, 0, 0, 1, 1, 1}, {2, 2, 2, 3, 3, 3},
                                                  {2, 2, 2, 3, 3, 3}, {2, 2, 2, 3, 3, 3}};
const std::vector<std::array<int, 3>> kQuadrantScribbles = {{0, 0, 1}, {0, 5, 0}};

// Columns of a 6 x 6 image: zone 0 columns 0-2 (foreground), zone 2 column 3,
// zone 3 column 4, zone 1 column 5 (background).
const std::vector<std::vector<int>> kColumns(6, std::vector<int>{0, 0, 0, 2, 3, 1});
const std::vector<std::array<int, 3>> kColumnScribbles = {{2, 1, 1}, {2, 5, 0}};

TEST(ExtractReg, SummarisesLabelSizeAndMeanColourOfEveryZone) {
    std::vector<std::vector<Rgb>> pixels =
        paintRegions(kQuadrants, {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 0, 0}});
    auto seg = makeLayout(pixels, kQuadrants);
    propagate(*seg, kQuadrantScribbles);
    ASSERT_EQ(seg->m_tree.m_iNumberOfZones, 4);
    seg->neighbourhoods_ExtractReg(&seg->m_tree);

    const int labels[4] = {1, 0, -1, -1};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(seg->m_neighbourhoods[k].m_iLabel, labels[k]) << k;
        EXPECT_EQ(seg->m_neighbourhoods[k].m_iNumberOfPixels, 9) << k;
    }
    const SNeighbourhood& black = seg->m_neighbourhoods[0];
    EXPECT_EQ(black.m_dL, 0.0);
    EXPECT_EQ(black.m_dU, 0.0);
    EXPECT_EQ(black.m_dV, 0.0);
    const SNeighbourhood& white = seg->m_neighbourhoods[1];
    EXPECT_EQ(white.m_dL, 100.0);
    EXPECT_NEAR(white.m_dU, 0.00052, 0.00002);
    EXPECT_NEAR(white.m_dV, 0.00026, 0.00002);
    const SNeighbourhood& red = seg->m_neighbourhoods[2];
    EXPECT_NEAR(red.m_dL, 53.24, 0.01);
    EXPECT_NEAR(red.m_dU, 175.0, 0.05);
    EXPECT_NEAR(red.m_dV, 37.75, 0.01);
}

TEST(ExtractReg, MeanColourIsTruncatedBeforeConversion) {
    // Zone 2 mixes red 100 and 101 (mean 100.44), zone 3 is all 100: the
    // truncated means agree, so the colours are identical and differ from 101.
    std::vector<std::vector<Rgb>> pixels =
        paintRegions(kQuadrants, {{0, 0, 0}, {101, 40, 40}, {0, 0, 0}, {100, 40, 40}});
    for (int r = 3; r < 6; ++r) {
        for (int c = 0; c < 3; ++c) {
            pixels[r][c] = (r + c) % 2 == 0 ? Rgb{100, 40, 40} : Rgb{101, 40, 40};
        }
    }
    auto seg = makeLayout(pixels, kQuadrants);
    propagate(*seg, kQuadrantScribbles);
    seg->neighbourhoods_ExtractReg(&seg->m_tree);
    const SNeighbourhood* zone = seg->m_neighbourhoods.records(4);
    EXPECT_EQ(zone[2].m_dL, zone[3].m_dL);
    EXPECT_EQ(zone[2].m_dU, zone[3].m_dU);
    EXPECT_EQ(zone[2].m_dV, zone[3].m_dV);
    EXPECT_NE(zone[2].m_dL, zone[1].m_dL);
}

TEST(ExtractReg, ListsUndecidedZonesInTheOrderTheScanMeetsThem) {
    auto seg = makeLayout(
        paintRegions(kQuadrants, {{10, 10, 10}, {50, 50, 50}, {90, 90, 90}, {130, 130, 130}}),
        kQuadrants);
    propagate(*seg, kQuadrantScribbles);
    seg->neighbourhoods_ExtractReg(&seg->m_tree);
    // Centre pixels run over rows 1-3 and columns 1-3 only.
    using Entries = std::vector<std::array<int, 2>>;
    EXPECT_EQ(listOf(*seg, 0), Entries{});
    EXPECT_EQ(listOf(*seg, 1), Entries{});
    EXPECT_EQ(listOf(*seg, 2), (Entries{{0, 2}, {3, 1}}));
    EXPECT_EQ(listOf(*seg, 3), (Entries{{1, 1}, {2, 1}}));
}

TEST(ExtractReg, ZoneSeenOnlyOutsideTheScanWindowGetsNoEntries) {
    auto seg = makeLayout(
        paintRegions(kColumns, {{10, 10, 10}, {50, 50, 50}, {90, 90, 90}, {130, 130, 130}}),
        kColumns);
    propagate(*seg, kColumnScribbles);
    ASSERT_EQ(seg->m_tree.m_iNumberOfZones, 4);
    seg->neighbourhoods_ExtractReg(&seg->m_tree);
    using Entries = std::vector<std::array<int, 2>>;
    // Zone 2 (column 3) sees zone 3, but zone 3 (column 4) is never a centre
    // pixel, and zone 1 (column 5) is never reached at all.
    EXPECT_EQ(listOf(*seg, 2), (Entries{{0, 3}, {3, 3}}));
    EXPECT_EQ(listOf(*seg, 3), Entries{});
    EXPECT_EQ(listOf(*seg, 1), Entries{});
}

TEST(ExtractReg, ImageOfThreeRowsBuildsNoLists) {
    const std::vector<std::vector<int>> regions = {
        {0, 0, 2, 2, 1, 1}, {0, 0, 2, 2, 1, 1}, {0, 0, 2, 2, 1, 1}};
    auto seg =
        makeLayout(paintRegions(regions, {{10, 10, 10}, {50, 50, 50}, {90, 90, 90}}), regions);
    propagate(*seg, {{0, 0, 1}, {0, 5, 0}});
    seg->neighbourhoods_ExtractReg(&seg->m_tree);
    ASSERT_EQ(seg->m_neighbourhoods[2].m_iLabel, -1);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(seg->m_neighbourhoods[k].m_pFirstNeighbour, nullptr) << k;
    }
}

TEST(ExtractReg, CleansTheRecordsOfEarlierQueries) {
    auto seg = makeLayout(
        paintRegions(kQuadrants, {{10, 10, 10}, {50, 50, 50}, {90, 90, 90}, {130, 130, 130}}),
        kQuadrants);
    propagate(*seg, kQuadrantScribbles);
    seg->neighbourhoods_ExtractReg(&seg->m_tree);
    const std::vector<std::array<int, 2>> first = listOf(*seg, 2);
    seg->neighbourhoods_ExtractReg(&seg->m_tree);
    EXPECT_EQ(listOf(*seg, 2), first);
    EXPECT_EQ(seg->m_neighbourhoods[2].m_iNumberOfPixels, 9);
}

TEST(ExtractReg, NullTreeDoesNothing) {
    auto seg = makeLayout(paintRegions(kQuadrants, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}}),
                          kQuadrants);
    seg->m_neighbourhoods[0].m_iLabel = 42;
    seg->neighbourhoods_ExtractReg(nullptr);
    EXPECT_EQ(seg->m_neighbourhoods[0].m_iLabel, 42);
}

TEST(ExtractReg, TakesAsManyZonesAsTheTreeHasLeaves) {
    // One zone per pixel of a 120 x 150 image: 18000 zones, more than any
    // fixed table of the past held (15000 records). Odd pixels are
    // background, even ones undecided: every undecided zone's list holds its
    // four neighbours inside the scan's window.
    const int rows = 120;
    const int columns = 150;
    auto seg = std::make_unique<CSemiAutImgSeg>();
    storeImage(*seg, std::vector<std::vector<Rgb>>(rows, std::vector<Rgb>(columns, {7, 8, 9})));
    CBinaryTree& tree = seg->m_tree;
    tree.allocateTree(rows * columns);
    for (int i = 0; i < rows * columns; ++i) {
        tree.m_pNodes[i] = STreeNode{-1, -1, -1, i / columns, i % columns, i % 2 ? 0 : -1, i};
    }
    tree.m_iNumberOfNodes = rows * columns;
    tree.m_iNumberOfZones = rows * columns;
    seg->m_neighbourhoods[17999].m_iLabel = 42;
    seg->neighbourhoods_ExtractReg(&tree);
    EXPECT_GE(seg->m_neighbourhoods.reached(), 18000);
    EXPECT_EQ(seg->m_neighbourhoods[17999].m_iNumberOfPixels, 1);
    EXPECT_EQ(seg->m_neighbourhoods[17999].m_iLabel, 0);
    EXPECT_EQ(seg->m_neighbourhoods[17998].m_iLabel, -1);
    // Pixel (100, 100) is zone 15100, above it 14950, below 15250.
    const std::vector<std::array<int, 2>> expected = {
        {14950, 1}, {15250, 1}, {15099, 1}, {15101, 1}};
    EXPECT_EQ(listOf(*seg, 15100), expected);
}

TEST(UpdateListOfNeighbours, KeepsEachZoneOnceInOrderOfFirstMeeting) {
    auto seg = std::make_unique<CSemiAutImgSeg>();
    seg->neighbourhoods_Clean(4);
    for (int neighbour : {9, 2, 9, 5, 9, 2}) {
        seg->neighbourhoods_UpdateListOfNeighbours(4, neighbour);
    }
    EXPECT_EQ(listOf(*seg, 4), (std::vector<std::array<int, 2>>{{9, 3}, {2, 2}, {5, 1}}));
    EXPECT_EQ(seg->m_neighbourhoods[4].m_pFirstNeighbour->m_pPrev, nullptr);
    EXPECT_EQ(seg->m_neighbourhoods[4].m_pLastNeighbour->m_pNext, nullptr);
}

TEST(CalcMinFGBGDistances, TakesTheNearestTouchingZoneOfEachKind) {
    auto seg = makeLayout(
        paintRegions(kColumns, {{200, 20, 20}, {20, 20, 200}, {150, 60, 40}, {90, 90, 90}}),
        kColumns);
    propagate(*seg, kColumnScribbles);
    seg->neighbourhoods_ExtractReg(&seg->m_tree);
    seg->calcMinFGBGDistances();
    const SNeighbourhood* zone = seg->m_neighbourhoods.records(4);
    // Zone 2 touches the foreground zone and undecided zone 3 only.
    EXPECT_EQ(zone[2].m_dMinDistFg, distance(zone[2], zone[0]));
    EXPECT_GT(zone[2].m_dMinDistFg, 0.0);
    EXPECT_EQ(zone[2].m_dMinDistBg, 1000000.0);
    // Zone 3 has no entries in the scan's sense.
    EXPECT_EQ(zone[3].m_dMinDistFg, 1000000.0);
    EXPECT_EQ(zone[3].m_dMinDistBg, 1000000.0);
    // Decided zones keep the distances of a clean record.
    EXPECT_EQ(zone[0].m_dMinDistFg, 5000000.0);
    EXPECT_EQ(zone[1].m_dMinDistBg, 5000000.0);
}

TEST(CalcMinFGBGDistances, ZonesOfTheSameMeanColourAreAtDistanceZero) {
    auto seg = makeLayout(
        paintRegions(kQuadrants, {{120, 30, 60}, {20, 20, 200}, {120, 30, 60}, {20, 20, 200}}),
        kQuadrants);
    propagate(*seg, kQuadrantScribbles);
    seg->neighbourhoods_ExtractReg(&seg->m_tree);
    seg->calcMinFGBGDistances();
    EXPECT_EQ(seg->m_neighbourhoods[2].m_dMinDistFg, 0.0);
    EXPECT_EQ(seg->m_neighbourhoods[2].m_dMinDistBg, 1000000.0);
    EXPECT_EQ(seg->m_neighbourhoods[3].m_dMinDistBg, 0.0);
    EXPECT_EQ(seg->m_neighbourhoods[3].m_dMinDistFg, 1000000.0);
}

TEST(RecalcFGBGMinDistances, LowersTheMatchingDistanceOfUndecidedNeighbours) {
    auto seg = makeLayout(
        paintRegions(kQuadrants, {{200, 20, 20}, {20, 20, 200}, {150, 60, 40}, {90, 90, 90}}),
        kQuadrants);
    propagate(*seg, kQuadrantScribbles);
    seg->neighbourhoods_ExtractReg(&seg->m_tree);
    seg->calcMinFGBGDistances();
    SNeighbourhood* zone = seg->m_neighbourhoods.records(4);
    const double fg3 = zone[3].m_dMinDistFg;
    const double bg3 = zone[3].m_dMinDistBg;
    ASSERT_EQ(fg3, 1000000.0);

    // Out of range: nothing changes.
    seg->recalcFGBGMinDistances(-1);
    seg->recalcFGBGMinDistances(4);
    EXPECT_EQ(zone[3].m_dMinDistFg, fg3);
    EXPECT_EQ(zone[3].m_dMinDistBg, bg3);

    // Zone 2 decided foreground: zone 3, in its list, gets the distance to it.
    zone[2].m_iLabel = 1;
    seg->recalcFGBGMinDistances(2);
    EXPECT_EQ(zone[3].m_dMinDistFg, distance(zone[2], zone[3]));
    EXPECT_EQ(zone[3].m_dMinDistBg, bg3);

    // A stored distance that is already smaller stays.
    zone[3].m_dMinDistFg = 0.5;
    seg->recalcFGBGMinDistances(2);
    EXPECT_EQ(zone[3].m_dMinDistFg, 0.5);

    // Decided neighbours are skipped.
    zone[3].m_iLabel = 0;
    zone[3].m_dMinDistFg = 1000000.0;
    seg->recalcFGBGMinDistances(2);
    EXPECT_EQ(zone[3].m_dMinDistFg, 1000000.0);
}

}  // namespace
