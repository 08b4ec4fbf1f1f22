#ifndef BPTSEG_SEGMENTATION_FAST_NEIGHBOURBANDS_H
#define BPTSEG_SEGMENTATION_FAST_NEIGHBOURBANDS_H

#include <cstddef>
#include <cstdint>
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
    // Counts per band and zone up to this many, for the gathering by band.
    static constexpr std::size_t kBandCounts = std::size_t{1} << 22;

    // Zone numbers are below `zones`; the lists of the zones from
    // firstListed on that undecided(c) accepts. (`bandCounts` is
    // kBandCounts but where a test takes both ways of gathering.)
    template <class ZoneRow, class Undecided>
    static bptseg::fastquery::ZoneAdjacency scan(int rows, int columns, int zones, int firstListed,
                                                 ZoneRow zoneRow, Undecided undecided,
                                                 std::size_t bandCounts = kBandCounts) {
        const int centreRows = rows - 3;  // centre rows 1 .. rows - 3
        if (centreRows < 1 || columns < 4 || zones <= firstListed) {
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
        return gather(found, zones - firstListed, firstListed, bandCounts);
    }

private:
    // The pairs of each zone together (a counting sort), on the pool. With
    // few zones, a count per band and zone: each zone's pairs in band order,
    // no two bands writing one count. With many (up to one per pixel), where
    // such counts would outgrow the photo, the counts and the places are
    // taken by atomic additions, which then seldom meet on one zone (its
    // pairs come from a band or two); the order within a zone's list follows
    // the threads, and the decisions do not depend on it.
    static bptseg::fastquery::ZoneAdjacency gather(const std::vector<PairCounter>& found, int zones,
                                                   int firstListed, std::size_t bandCounts) {
        if (found.size() * static_cast<std::size_t>(zones) <= bandCounts) {
            return gatherByBand(found, zones, firstListed);
        }
        bptseg::fastquery::ZoneAdjacency adjacency;
        adjacency.firstListed = firstListed;
        std::vector<std::size_t>& start = adjacency.start;
        start.assign(static_cast<std::size_t>(zones) + 1, 0);
        std::size_t* const at = start.data();
        parallelFor(found.size(), [&](int, std::size_t band) {
            for (const PairCounter::Entry& e : found[band].entries()) {
                __atomic_fetch_add(&at[e.zone - firstListed], std::size_t{1}, __ATOMIC_RELAXED);
            }
        });
        // Each zone's end in its own place (the total after the last); the
        // fill takes places from it downwards and leaves each zone's start.
        for (int c = 1; c < zones; ++c) {
            start[c] += start[c - 1];
        }
        start[zones] = start[zones - 1];
        adjacency.neighbours.resize(start[zones]);
        std::int32_t* const neighbours = adjacency.neighbours.data();
        parallelFor(found.size(), [&](int, std::size_t band) {
            for (const PairCounter::Entry& e : found[band].entries()) {
                const std::size_t place =
                    __atomic_sub_fetch(&at[e.zone - firstListed], std::size_t{1}, __ATOMIC_RELAXED);
                neighbours[place] = e.neighbour;
            }
        });
        return adjacency;
    }

    static bptseg::fastquery::ZoneAdjacency gatherByBand(const std::vector<PairCounter>& found,
                                                         int zones, int firstListed) {
        bptseg::fastquery::ZoneAdjacency adjacency;
        adjacency.firstListed = firstListed;
        const std::size_t n = static_cast<std::size_t>(zones);
        // place[band * zones + c]: the count of zone c's pairs in the band,
        // then where the first of them goes.
        std::vector<std::size_t> place(found.size() * n, 0);
        parallelFor(found.size(), [&](int, std::size_t band) {
            std::size_t* const count = place.data() + band * n;
            for (const PairCounter::Entry& e : found[band].entries()) {
                ++count[e.zone - firstListed];
            }
        });
        std::vector<std::size_t>& start = adjacency.start;
        start.assign(n + 1, 0);
        for (std::size_t band = 0; band < found.size(); ++band) {
            const std::size_t* const count = place.data() + band * n;
            for (std::size_t c = 0; c < n; ++c) {
                start[c + 1] += count[c];
            }
        }
        for (std::size_t c = 0; c < n; ++c) {
            start[c + 1] += start[c];
        }
        std::vector<std::size_t> next(start.begin(), start.end() - 1);
        for (std::size_t band = 0; band < found.size(); ++band) {
            std::size_t* const count = place.data() + band * n;
            for (std::size_t c = 0; c < n; ++c) {
                const std::size_t first = next[c];
                next[c] += count[c];
                count[c] = first;
            }
        }
        adjacency.neighbours.resize(start[n]);
        std::int32_t* const neighbours = adjacency.neighbours.data();
        parallelFor(found.size(), [&](int, std::size_t band) {
            std::size_t* const at = place.data() + band * n;
            for (const PairCounter::Entry& e : found[band].entries()) {
                neighbours[at[e.zone - firstListed]++] = e.neighbour;
            }
        });
        return adjacency;
    }
};

#endif
