#ifndef BPTSEG_SEGMENTATION_FAST_ZONEDECISIONS_H
#define BPTSEG_SEGMENTATION_FAST_ZONEDECISIONS_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "segmentation/fast/confidenceheap.h"
#include "segmentation/zonetable.h"

namespace bptseg::fastquery {

// The zones each zone's scan met. A zone below firstListed is one pixel (a
// leaf under a mixed node): its neighbours are the zones of the pixels
// around it, around[4 * zone ..] (-1 after the last, none outside the
// scan's window), read from the zone map without any scan. Those of a zone
// c from firstListed on are neighbours[start[c - firstListed] ..
// start[c - firstListed + 1]), gathered from the scan. A zone may be met more
// than once and in any order: the decisions take minima of distances and
// lower each neighbour's distance on its own, which neither changes.
struct ZoneAdjacency {
    static constexpr int kAround = 4;
    int firstListed = 0;
    std::vector<std::int32_t> around;  // kAround per zone below firstListed
    std::vector<std::size_t> start;    // one more than the listed zones, or none
    std::vector<std::int32_t> neighbours;
    std::size_t begin(int zone) const { return start.empty() ? 0 : start[zone - firstListed]; }
    std::size_t end(int zone) const { return start.empty() ? 0 : start[zone - firstListed + 1]; }
};

// The decisions of a query on the zone records themselves, with the same
// doubles and the same order of decisions as calcMinFGBGDistances and
// assignRegions: the state of each zone in a byte (an array small enough to
// stay in the caches, which tells which neighbours to skip), and each
// record's 64-byte line holding, while the decisions run, the zone's
// neighbours in place of the list pointers (up to kInline of them; where a
// longer list begins in the adjacency arrays) and their count in place of
// the label. A decision reads the line of its zone and of each neighbour,
// and the lines of the neighbours are asked for before the heap's walk.
// The records are the table's own, kept from query to query: no fresh
// memory for them on each query.
class ZoneDecisions {
public:
    static constexpr signed char kBackground = 0;  // or any label but 1 and -1
    static constexpr signed char kForeground = 1;
    static constexpr signed char kOpen = 2;       // undecided, in the heap or not decidable
    static constexpr signed char kUntouched = 3;  // undecided, ranked (0.5, background)

    // records[k] holds zone k's mean colour; `labels` per zone: -1
    // undecided; 1 foreground; any other value counts as background (as the
    // distances on the records count it).
    ZoneDecisions(SNeighbourhood* records, const int* labels, int zones);

    // calcMinFGBGDistances (on the pool), then the decisions in order.
    // Then every record holds its final label and no list, and labels[k]
    // the final label of zone k; the distances of the zones decided at the
    // start are left as they were.
    void decide(ZoneAdjacency&& adjacency, double noDistance, int* labels);

private:
    static constexpr int kInline = 4;
    static_assert(ZoneAdjacency::kAround <= kInline, "a one-pixel zone's list fits its line");
    static_assert(sizeof(std::int32_t) * kInline <= sizeof(SNeighbour*) * 2,
                  "the neighbours fit in place of the list pointers");

    // The neighbours held in a record's line, or where they begin.
    static void holdNeighbours(SNeighbourhood& record, const std::int32_t* list, int count);
    const std::int32_t* firstNeighbour(const SNeighbourhood& record, std::int32_t* held) const {
        if (record.m_iLabel <= kInline) {
            std::memcpy(held, &record.m_pFirstNeighbour, sizeof(std::int32_t) * kInline);
            return held;
        }
        std::size_t at;
        std::memcpy(&at, &record.m_pFirstNeighbour, sizeof at);
        return m_vAdjacency.neighbours.data() + at;
    }
    void measure(double noDistance, std::vector<std::vector<ZoneRank>>& ranked);
    // From the ranks of the zones that can be decided and are not untouched.
    void decideInOrder(std::vector<ZoneRank>&& ranks);
    void finish(int* labels);
    static double distance(const SNeighbourhood& p, const SNeighbourhood& q) {
        const double dl = p.m_dL - q.m_dL;
        const double du = p.m_dU - q.m_dU;
        const double dv = p.m_dV - q.m_dV;
        return (dl * dl + du * du) + dv * dv;
    }

    SNeighbourhood* m_pRecords;
    int m_iZones;
    std::unique_ptr<signed char[]> m_pState;
    ZoneAdjacency m_vAdjacency;
};

}  // namespace bptseg::fastquery

#endif
