// The zone table takes memory only for the records a query reaches: every
// record must still read as clean until written, keep its contents while the
// table grows to later records, and a query must leave the same state whether
// the table is fresh or full of an earlier query's records.
#include "segmentation/zonetable.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "query_state.h"
#include "segmentation/csemiautimgseg.h"

namespace {

// As many records as the table of the past held at a fixed address.
constexpr int kCapacity = 15000;

void expectClean(const SNeighbourhood& r, int zone) {
    EXPECT_EQ(r.m_pFirstNeighbour, nullptr) << zone;
    EXPECT_EQ(r.m_pLastNeighbour, nullptr) << zone;
    EXPECT_EQ(r.m_iLabel, -1) << zone;
    EXPECT_EQ(r.m_iNumberOfPixels, 0) << zone;
    EXPECT_EQ(r.m_dL + r.m_dU + r.m_dV, 0.0) << zone;
    EXPECT_EQ(r.m_dMinDistFg, ZoneTable::kCleanDistance) << zone;
    EXPECT_EQ(r.m_dMinDistBg, ZoneTable::kCleanDistance) << zone;
}

void addNeighbours(SNeighbourhood& r, int count) {
    for (int i = 0; i < count; ++i) {
        auto* node = new SNeighbour{i, 1, r.m_pLastNeighbour, nullptr};
        (r.m_pLastNeighbour != nullptr ? r.m_pLastNeighbour->m_pNext : r.m_pFirstNeighbour) = node;
        r.m_pLastNeighbour = node;
    }
}

TEST(ZoneTable, RecordsReadCleanWhereverFirstReachedAndKeepTheirContentsAsItGrows) {
    ZoneTable table;
    SNeighbourhood& middle = table[9000];
    expectClean(middle, 9000);
    middle.m_iLabel = 1;
    addNeighbours(middle, 3);
    SNeighbour* const list = middle.m_pFirstNeighbour;
    table[0].m_iNumberOfPixels = 7;
    // Reaching records far beyond (the table grows, and may move) neither
    // resets nor loses the earlier ones, lists included.
    for (int zone : {kCapacity - 1, 4 * kCapacity, 40 * kCapacity}) {
        expectClean(table[zone], zone);
        EXPECT_GE(table.reached(), zone + 1);
        EXPECT_EQ(table[0].m_iNumberOfPixels, 7);
        EXPECT_EQ(table[9000].m_iLabel, 1);
        EXPECT_EQ(table[9000].m_pFirstNeighbour, list);
        EXPECT_EQ(table[9000].m_pLastNeighbour->m_iZone, 2);
    }
    EXPECT_EQ(table.records(40 * kCapacity), &table[0]);
    for (int zone : {1, 8999, 9001, kCapacity - 2, 40 * kCapacity - 1}) {
        expectClean(table[zone], zone);
    }
}

TEST(ZoneTable, ClearFreesEveryListAndLeavesEveryRecordClean) {
    // The leak checker of the sanitizer build sees any node clear misses.
    ZoneTable table;
    for (int zone : {0, 17, kCapacity - 1}) {
        table[zone].m_iLabel = 0;
        table[zone].m_dMinDistFg = 3.0;
        addNeighbours(table[zone], 4);
    }
    table.clear();
    for (int zone : {0, 17, kCapacity - 1}) {
        expectClean(table[zone], zone);
    }
    addNeighbours(table[5], 2);  // freed by the destructor
}

// Patches with noise, so that the tree has structure.
PlaneImage patchImage(int rows, int columns) {
    std::mt19937 rng(5);
    return bptseg::test::planesOf(
        bptseg::test::patchImage(columns, rows, bptseg::test::kSixteenPatches, rng));
}

// Scribbles of both kinds on every `step`-th pixel of every third row: the
// smaller the step, the more zones.
std::vector<int> stripes(int rows, int columns, int step) {
    std::vector<int> scribbles(static_cast<std::size_t>(rows) * columns, -1);
    for (int r = 0; r < rows; r += 3) {
        for (int c = 0; c < columns; c += step) {
            scribbles[static_cast<std::size_t>(r) * columns + c] = (c / step) % 2;
        }
    }
    return scribbles;
}

TEST(ZoneTable, QueriesLeaveTheSameStateOnAFreshAndOnAUsedTable) {
    const int rows = 120;
    const int columns = 126;
    PlaneImage image = patchImage(rows, columns);
    std::vector<int> many = stripes(rows, columns, 1);
    std::vector<int> few = stripes(rows, columns, 40);
    auto fresh = [&](std::vector<int>& scribbles) {
        auto seg = buildSegmentation(image);
        return queryViaGetMask(*seg, scribbles, rows, columns);
    };
    const QueryState manyZones = fresh(many);
    const QueryState fewZones = fresh(few);
    ASSERT_GT(manyZones.zoneCount, 2000);
    ASSERT_LT(fewZones.zoneCount, 100);

    // Few after many, many after few, and many again, on one object.
    auto seg = buildSegmentation(image);
    EXPECT_EQ("", queryStateDifference(queryViaGetMask(*seg, many, rows, columns), manyZones));
    EXPECT_EQ("", queryStateDifference(queryViaGetMask(*seg, few, rows, columns), fewZones));
    EXPECT_EQ("", queryStateDifference(queryViaGetMask(*seg, many, rows, columns), manyZones));
    EXPECT_EQ("", queryStateDifference(queryStepByStep(*seg, few, rows, columns), fewZones));
    EXPECT_EQ("", queryStateDifference(queryStepByStep(*seg, many, rows, columns), manyZones));
}

}  // namespace
