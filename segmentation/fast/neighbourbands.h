#ifndef BPTSEG_SEGMENTATION_NEIGHBOURBANDS_H
#define BPTSEG_SEGMENTATION_NEIGHBOURBANDS_H

#include <cstddef>
#include <vector>

#include "segmentation/zonescan.h"
#include "storage/runtime/threadpool.h"

// The adjacency scan of scanZoneNeighbours in bands of rows on the pool,
// with the same outcome as the scan in one piece: each band records, per
// zone, the zones it met in the order it first met them and how often; the
// bands are then replayed in band order, which is the order of the whole
// scan, so every neighbour list gets the same entries in the same order and
// the same counts. add(c, n, count) receives the replay.
class NeighbourBands {
public:
    template <class ZoneRow, class Undecided, class Add>
    static void scan(int rows, int columns, int zones, ZoneRow zoneRow, Undecided undecided,
                     Add add) {
        const int centreRows = rows - 3;  // centre rows 1 .. rows - 3
        if (centreRows < 1 || columns < 4) {
            return;
        }
        constexpr std::size_t kBandRows = 32;
        const std::size_t bands = poolChunkCount(centreRows, kBandRows);
        std::vector<Band> found(bands);
        parallelFor(bands, [&](int, std::size_t band) {
            Band& b = found[band];
            b.head.assign(zones, -1);
            b.tail.assign(zones, -1);
            const int first = 1 + static_cast<int>(poolChunkBegin(centreRows, kBandRows, band));
            const int last = 1 + static_cast<int>(poolChunkBegin(centreRows, kBandRows, band + 1));
            scanZoneNeighbours(first, last, columns, zoneRow, undecided,
                               [&b](int c, int n) { b.note(c, n); });
        });
        for (const Band& b : found) {
            for (const int c : b.zonesInOrder) {
                for (int e = b.head[c]; e >= 0; e = b.entries[e].next) {
                    add(c, b.entries[e].zone, b.entries[e].count);
                }
            }
        }
    }

private:
    struct Entry {
        int zone;
        int count;
        int next;
    };
    struct Band {
        std::vector<int> head;  // per zone: its first entry, or -1
        std::vector<int> tail;
        std::vector<int> zonesInOrder;  // zones with entries, as first met
        std::vector<Entry> entries;

        void note(int c, int n) {
            for (int e = head[c]; e >= 0; e = entries[e].next) {
                if (entries[e].zone == n) {
                    ++entries[e].count;
                    return;
                }
            }
            const int e = static_cast<int>(entries.size());
            entries.push_back(Entry{n, 1, -1});
            if (head[c] < 0) {
                head[c] = e;
                zonesInOrder.push_back(c);
            } else {
                entries[tail[c]].next = e;
            }
            tail[c] = e;
        }
    };
};

#endif
