#ifndef BPTSEG_SEGMENTATION_FAST_NEIGHBOURBANDS_H
#define BPTSEG_SEGMENTATION_FAST_NEIGHBOURBANDS_H

#include <cstddef>
#include <vector>

#include "segmentation/neighbourindex.h"
#include "segmentation/zonescan.h"
#include "storage/runtime/threadpool.h"

// The adjacency scan of scanZoneNeighbours in bands of rows on the pool,
// with the same outcome as the scan in one piece: each band counts the
// distinct pairs (zone, neighbour) it met, in the order it first met each
// (PairCounter); the bands are then replayed in band order, which is the
// order of the whole scan, so every neighbour list gets the same entries in
// the same order and the same counts. add(c, n, count) receives the replay.
// A band's memory follows the pairs it met, not the number of zones (which
// may be as large as the number of pixels).
class NeighbourBands {
public:
    template <class ZoneRow, class Undecided, class Add>
    static void scan(int rows, int columns, ZoneRow zoneRow, Undecided undecided, Add add) {
        const int centreRows = rows - 3;  // centre rows 1 .. rows - 3
        if (centreRows < 1 || columns < 4) {
            return;
        }
        constexpr std::size_t kBandRows = 32;
        const std::size_t bands = poolChunkCount(centreRows, kBandRows);
        std::vector<PairCounter> found(bands);
        parallelFor(bands, [&](int, std::size_t band) {
            PairCounter& pairs = found[band];
            const int first = 1 + static_cast<int>(poolChunkBegin(centreRows, kBandRows, band));
            const int last = 1 + static_cast<int>(poolChunkBegin(centreRows, kBandRows, band + 1));
            scanZoneNeighbours(first, last, columns, zoneRow, undecided,
                               [&pairs](int c, int n) { pairs.note(c, n); });
        });
        for (const PairCounter& pairs : found) {
            for (const PairCounter::Entry& e : pairs.entries()) {
                add(e.zone, e.neighbour, e.count);
            }
        }
    }
};

#endif
