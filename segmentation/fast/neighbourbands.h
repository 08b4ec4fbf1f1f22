#ifndef BPTSEG_SEGMENTATION_FAST_NEIGHBOURBANDS_H
#define BPTSEG_SEGMENTATION_FAST_NEIGHBOURBANDS_H

#include <cstddef>
#include <vector>

#include "segmentation/neighbourindex.h"
#include "segmentation/zonescan.h"
#include "segmentation/zonetable.h"
#include "storage/runtime/threadpool.h"

// The adjacency scan of scanZoneNeighbours in bands of rows on the pool,
// with the same outcome as the scan in one piece: each band counts the
// distinct pairs (zone, neighbour) it met, in the order it first met each
// (PairCounter); the pairs of all bands are then gathered zone by zone, in
// band order, which is the order of the whole scan, and each zone's list is
// built from its own: every neighbour list gets the same entries in the same
// order and the same counts. A band's memory follows the pairs it met, not
// the number of zones (which may be as large as the number of pixels).
//
// Building the lists zone by zone needs no search of a list nor any hash: a
// mark per zone says which neighbours the list being built already holds,
// and a zone's nodes are allocated one after the other, close together for
// the walks along the list that follow.
class NeighbourBands {
public:
    // recordOf(c) gives zone c's record, whose list is empty; zone numbers
    // are below `zones`.
    template <class ZoneRow, class Undecided, class RecordOf>
    static void scan(int rows, int columns, int zones, ZoneRow zoneRow, Undecided undecided,
                     RecordOf recordOf) {
        const int centreRows = rows - 3;  // centre rows 1 .. rows - 3
        if (centreRows < 1 || columns < 4 || zones < 1) {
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
        buildLists(found, zones, recordOf);
    }

private:
    struct Met {
        int neighbour;
        int count;
    };

    template <class RecordOf>
    static void buildLists(const std::vector<PairCounter>& found, int zones, RecordOf recordOf) {
        // The pairs of each zone together, in band order (a counting sort).
        std::vector<std::size_t> start(static_cast<std::size_t>(zones) + 1, 0);
        for (const PairCounter& pairs : found) {
            for (const PairCounter::Entry& e : pairs.entries()) {
                ++start[static_cast<std::size_t>(e.zone) + 1];
            }
        }
        for (int c = 0; c < zones; ++c) {
            start[c + 1] += start[c];
        }
        std::vector<Met> met(start[zones]);
        {
            std::vector<std::size_t> next(start.begin(), start.end() - 1);
            for (const PairCounter& pairs : found) {
                for (const PairCounter::Entry& e : pairs.entries()) {
                    met[next[e.zone]++] = Met{e.neighbour, e.count};
                }
            }
        }
        std::vector<int> listedBy(zones, -1);  // the zone whose list holds it
        std::vector<SNeighbour*> nodeOf(zones);
        for (int c = 0; c < zones; ++c) {
            if (start[c] == start[c + 1]) {
                continue;
            }
            SNeighbourhood& record = recordOf(c);
            for (std::size_t i = start[c]; i < start[c + 1]; ++i) {
                const int n = met[i].neighbour;
                if (listedBy[n] == c) {
                    nodeOf[n]->m_iCount += met[i].count;
                } else {
                    listedBy[n] = c;
                    nodeOf[n] = appendNeighbour(record, n, met[i].count);
                }
            }
        }
    }
};

#endif
