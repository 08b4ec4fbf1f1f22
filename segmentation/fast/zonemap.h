#ifndef BPTSEG_SEGMENTATION_FAST_ZONEMAP_H
#define BPTSEG_SEGMENTATION_FAST_ZONEMAP_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "segmentation/fast/compactlabels.h"
#include "segmentation/fast/leaftiles.h"
#include "storage/colormodel.h"
#include "storage/runtime/threadpool.h"
#include "tree/blocklayout.h"
#include "tree/cbinarytree.h"

namespace bptseg::fastquery {

// What the pixels of one zone add up to. The colour sums are integers, exact
// in any order, and far below 2^53, so they turn into the same doubles as
// the sums of the record's own loop over the leaves, for any split of the
// image among threads.
struct ZoneSums {
    int pixels = 0;
    std::int64_t red = 0;
    std::int64_t green = 0;
    std::int64_t blue = 0;
};

// The zone of every pixel, in the narrowest type that holds every zone
// number and a mark for pixels without leaf.
template <class Zone>
struct ZoneMap {
    static constexpr Zone kNone = std::numeric_limits<Zone>::max();
    int rows;
    int columns;
    QueryScratch<Zone> zones;

    ZoneMap(int rows, int columns)
        : rows(rows),
          columns(columns),
          zones(allocateQueryScratch<Zone>(static_cast<std::size_t>(rows) * columns)) {}
    Zone* row(int x) const { return zones.get() + static_cast<std::size_t>(x) * columns; }
    // Pixels of an odd last row or column carry no leaf.
    void markUncovered(int evenRows, int evenColumns) const {
        for (int x = 0; x < rows; ++x) {
            std::fill(row(x) + evenColumns, row(x) + columns, kNone);
        }
        if (evenRows < rows) {
            std::fill(row(rows - 1), row(rows - 1) + columns, kNone);
        }
    }
};

// The zone of every leaf into the zone map and, if kKeepParents, its parent
// into `leafParents`, tile by tile: `internalZones` holds the zone of every
// internal node (node i at i - leaves) or `mixed`; a leaf under a mixed parent
// tops a zone of its own, which leafTop(leaf, x, y) gives. Everything the
// loop reads is held in locals: the zone map's stores are bytes, which may
// alias anything, and would otherwise make the compiler fetch every pointer
// and bound again after each store.
template <class Zone, bool kKeepParents, class LeafTop>
void mapLeafZones(BlockLayout layout, int evenColumns, const STreeNode* nodes, int leaves,
                  const Zone* internalZones, Zone mixed, int* leafParents, Zone* map,
                  std::size_t columns, LeafTop&& leafTop) {
    forEachLeafTile(layout, evenColumns, [=, &leafTop](const LeafTile& tile) {
        // The parents are scattered over the internal nodes: asking for the
        // zones of the parents a few blocks ahead lets those misses overlap.
        constexpr int kAhead = 24;
        // The records themselves, further ahead: a tile reads them in runs
        // of 512, each of which the hardware's prefetch would start cold.
        constexpr int kRecordsAhead = 96;
        const STreeNode* const records = nodes;
        const Zone* const zoneOf = internalZones;
        const int firstInternal = leaves;
        int* const parentOf = leafParents;
        const std::size_t step = columns;
        for (int pair = tile.firstPair; pair < tile.lastPair; ++pair) {
            const int y = 2 * pair;
            int x = 2 * tile.firstBlock;
            const int first = 4 * (pair * layout.halfRows + tile.firstBlock);
            const int end = first + 4 * (tile.lastBlock - tile.firstBlock);
            Zone* cell = map + static_cast<std::size_t>(x) * step + y;
            for (int leaf = first; leaf < end; leaf += 4, x += 2, cell += 2 * step) {
                if (leaf + kRecordsAhead < firstInternal) {
                    __builtin_prefetch(&records[leaf + kRecordsAhead]);
                    __builtin_prefetch(&records[leaf + kRecordsAhead + 2]);
                }
                if (leaf + kAhead + 3 < firstInternal) {
                    for (int k = 0; k < 4; ++k) {
                        __builtin_prefetch(
                            &zoneOf[records[leaf + kAhead + k].m_iParent - firstInternal]);
                    }
                }
                Zone zone[4];
                for (int k = 0; k < 4; ++k) {
                    const int parent = records[leaf + k].m_iParent;
                    if constexpr (kKeepParents) {
                        parentOf[leaf + k] = parent;
                    }
                    zone[k] = zoneOf[parent - firstInternal];
                }
                if ((zone[0] == mixed) | (zone[1] == mixed) | (zone[2] == mixed) |
                    (zone[3] == mixed)) {
                    for (int k = 0; k < 4; ++k) {
                        if (zone[k] == mixed) {
                            zone[k] =
                                static_cast<Zone>(leafTop(leaf + k, x + (k & 1), y + (k >> 1)));
                        }
                    }
                }
                cell[0] = zone[0];
                cell[step] = zone[1];
                cell[1] = zone[2];
                cell[step + 1] = zone[3];
            }
        }
    });
}

// Adds each run of pixels of one zone in rows begin .. end - 1, summed in
// registers, into sums[zone] by add(sums[zone], count, red, green, blue).
template <class Zone, class Add>
void sumZoneRuns(const ZoneMap<Zone>& map, E_RgbPel** rgb, std::size_t begin, std::size_t end,
                 ZoneSums* sums, Add add) {
    for (std::size_t x = begin; x < end; ++x) {
        const Zone* row = map.row(static_cast<int>(x));
        const E_RgbPel* pels = rgb[x];
        int y = 0;
        while (y < map.columns) {
            const Zone k = row[y];
            if (k == ZoneMap<Zone>::kNone) {
                ++y;
                continue;
            }
            int count = 0;
            std::int64_t red = 0;
            std::int64_t green = 0;
            std::int64_t blue = 0;
            for (; y < map.columns && row[y] == k; ++y, ++count) {
                red += pels[y].r;
                green += pels[y].g;
                blue += pels[y].b;
            }
            add(sums[k], count, red, green, blue);
        }
    }
}

// Sizes and colour sums of all zones, in bands of rows spread over the pool.
// Up to kZonesPerWorkerTable zones, one table per worker, added up at the
// end; a query with more (up to one per pixel, where a table per worker
// would take more memory than the photo) adds into one table by atomic
// additions, which seldom meet on one zone: the sums are integers, the same
// in any order.
template <class Zone>
std::vector<ZoneSums> sumZones(const ZoneMap<Zone>& map, E_RgbPel** rgb, int zones) {
    constexpr int kZonesPerWorkerTable = 1 << 16;
    constexpr std::size_t kBandRows = 16;
    std::vector<ZoneSums> total(zones);
    if (zones > kZonesPerWorkerTable) {
        parallelForRange(map.rows, kBandRows, [&](int, std::size_t begin, std::size_t end) {
            sumZoneRuns(map, rgb, begin, end, total.data(),
                        [](ZoneSums& sums, int count, std::int64_t red, std::int64_t green,
                           std::int64_t blue) {
                            __atomic_fetch_add(&sums.pixels, count, __ATOMIC_RELAXED);
                            __atomic_fetch_add(&sums.red, red, __ATOMIC_RELAXED);
                            __atomic_fetch_add(&sums.green, green, __ATOMIC_RELAXED);
                            __atomic_fetch_add(&sums.blue, blue, __ATOMIC_RELAXED);
                        });
        });
        return total;
    }
    std::vector<std::vector<ZoneSums>> perWorker(kPoolMaxThreads);
    parallelForRange(map.rows, kBandRows, [&](int worker, std::size_t begin, std::size_t end) {
        std::vector<ZoneSums>& sums = perWorker[worker];
        sums.resize(zones);
        sumZoneRuns(
            map, rgb, begin, end, sums.data(),
            [](ZoneSums& s, int count, std::int64_t red, std::int64_t green, std::int64_t blue) {
                s.pixels += count;
                s.red += red;
                s.green += green;
                s.blue += blue;
            });
    });
    for (const std::vector<ZoneSums>& sums : perWorker) {
        for (std::size_t k = 0; k < sums.size(); ++k) {
            total[k].pixels += sums[k].pixels;
            total[k].red += sums[k].red;
            total[k].green += sums[k].green;
            total[k].blue += sums[k].blue;
        }
    }
    return total;
}

}  // namespace bptseg::fastquery

#endif
