#ifndef BPTSEG_SEGMENTATION_FAST_NEIGHBOURBANDS_H
#define BPTSEG_SEGMENTATION_FAST_NEIGHBOURBANDS_H

#include <cstddef>
#include <vector>

#include "segmentation/fast/zonedecisions.h"
#include "segmentation/neighbourindex.h"
#include "segmentation/zonescan.h"
#include "storage/runtime/threadpool.h"

// The adjacency scan of scanZoneNeighbours in bands of rows on the pool:
// each band counts the distinct pairs (zone, neighbour) it met (PairCounter);
// the pairs of all bands are then gathered zone by zone (a counting sort), in
// band order. A zone's neighbours are those the scan in one piece would
// record, some of them more than once (met in several bands), which the
// decisions do not mind (see ZoneAdjacency). A band's memory follows the
// pairs it met, not the number of zones (which may be as large as the
// number of pixels).
class NeighbourBands {
public:
    // Zone numbers are below `zones`.
    template <class ZoneRow, class Undecided>
    static bptseg::fastquery::ZoneAdjacency scan(int rows, int columns, int zones, ZoneRow zoneRow,
                                                 Undecided undecided) {
        const int centreRows = rows - 3;  // centre rows 1 .. rows - 3
        if (centreRows < 1 || columns < 4 || zones < 1) {
            return {};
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
        return gather(found, zones);
    }

private:
    static bptseg::fastquery::ZoneAdjacency gather(const std::vector<PairCounter>& found,
                                                   int zones) {
        bptseg::fastquery::ZoneAdjacency adjacency;
        std::vector<std::size_t>& start = adjacency.start;
        start.assign(static_cast<std::size_t>(zones) + 1, 0);
        for (const PairCounter& pairs : found) {
            for (const PairCounter::Entry& e : pairs.entries()) {
                ++start[static_cast<std::size_t>(e.zone) + 1];
            }
        }
        for (int c = 0; c < zones; ++c) {
            start[c + 1] += start[c];
        }
        adjacency.neighbours.resize(start[zones]);
        std::vector<std::size_t> next(start.begin(), start.end() - 1);
        for (const PairCounter& pairs : found) {
            for (const PairCounter::Entry& e : pairs.entries()) {
                adjacency.neighbours[next[e.zone]++] = e.neighbour;
            }
        }
        return adjacency;
    }
};

#endif
