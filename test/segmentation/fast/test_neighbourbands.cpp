// The adjacency of the bands, gathered either way (a count per band and
// zone, or atomic additions for many zones), must give every listed zone the
// neighbours the scan in one piece records, whatever the thread count:
// repeats and order within a list are free, the set is not.
#include "segmentation/fast/neighbourbands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "storage/runtime/threadpool.h"

namespace {

struct ZoneGrid {
    int rows;
    int columns;
    int zones;
    std::vector<int> cells;  // row by row
    std::vector<int> labels;
    const int* row(int x) const { return cells.data() + static_cast<std::size_t>(x) * columns; }
};

// Patches of zones (some spread over many bands), a third of them decided.
ZoneGrid randomGrid(int rows, int columns, int zones, unsigned seed) {
    std::mt19937 rng(seed);
    ZoneGrid g{rows, columns, zones, {}, {}};
    for (int x = 0; x < rows; ++x) {
        for (int y = 0; y < columns; ++y) {
            const bool patch = rng() % 4 != 0;
            g.cells.push_back(patch ? ((x / 3) * 7 + y / 5) % zones
                                    : static_cast<int>(rng() % zones));
        }
    }
    for (int k = 0; k < zones; ++k) {
        g.labels.push_back(rng() % 3 == 0 ? static_cast<int>(rng() % 2) : -1);
    }
    return g;
}

// Zone c's neighbours as a set, for c from firstListed on.
std::vector<std::set<int>> listsOf(const bptseg::fastquery::ZoneAdjacency& adjacency, int zones) {
    std::vector<std::set<int>> lists(zones);
    for (int c = adjacency.firstListed; c < zones; ++c) {
        for (std::size_t i = adjacency.begin(c); i < adjacency.end(c); ++i) {
            lists[c].insert(adjacency.neighbours[i]);
        }
    }
    return lists;
}

TEST(NeighbourBands, BothGatheringsListWhatTheScanInOnePieceRecords) {
    for (const unsigned seed : {1u, 2u, 3u}) {
        const ZoneGrid g = randomGrid(150, 70, 40 + 30 * static_cast<int>(seed), seed);
        const int firstListed = static_cast<int>(seed) * 5;
        auto undecided = [&g, firstListed](int c) { return c >= firstListed && g.labels[c] == -1; };
        std::vector<std::set<int>> expected(g.zones);
        scanZoneNeighbours(
            g.rows, g.columns, [&g](int x) { return g.row(x); }, undecided,
            [&expected](int c, int n) { expected[c].insert(n); });
        for (const int threads : {1, 4}) {
            setPoolThreadCount(threads);
            for (const std::size_t bandCounts : {NeighbourBands::kBandCounts, std::size_t{0}}) {
                const bptseg::fastquery::ZoneAdjacency adjacency = NeighbourBands::scan(
                    g.rows, g.columns, g.zones, firstListed, [&g](int x) { return g.row(x); },
                    undecided, bandCounts);
                EXPECT_EQ(adjacency.firstListed, firstListed);
                EXPECT_EQ(listsOf(adjacency, g.zones), expected)
                    << "seed " << seed << ", " << threads << " threads, band counts up to "
                    << bandCounts;
            }
        }
        setPoolThreadCount(0);
    }
}

}  // namespace
