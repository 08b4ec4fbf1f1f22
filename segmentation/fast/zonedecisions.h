#ifndef BPTSEG_SEGMENTATION_FAST_ZONEDECISIONS_H
#define BPTSEG_SEGMENTATION_FAST_ZONEDECISIONS_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "rsst/luvconversion.h"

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

// The decisions of a query on compact per-zone data: the state of each zone
// in a byte (an array small enough to stay in the caches, which tells which
// neighbours to skip), and in one cache line per zone its mean colour, its
// two smallest distances and its neighbours (up to kInline of them; a longer
// list stays in the adjacency arrays, found from the line), instead of the
// 64-byte zone records and the lists they point to: a decision reads the
// line of its zone and of each neighbour, and the lines of the neighbours
// are asked for before the heap's walk. The same doubles and the same order
// of decisions as calcMinFGBGDistances and assignRegions on the records.
class ZoneDecisions {
public:
    struct Distances {
        double fg;
        double bg;
    };
    static constexpr signed char kBackground = 0;  // or any label but 1 and -1
    static constexpr signed char kForeground = 1;
    static constexpr signed char kOpen = 2;       // undecided, in the heap or not decidable
    static constexpr signed char kUntouched = 3;  // undecided, ranked (0.5, background)

    // `labels` per zone: -1 undecided; 1 foreground; any other value counts
    // as background (as the distances on the records count it).
    ZoneDecisions(const int* labels, int zones);

    int zones() const { return m_iZones; }
    LuvColour& colour(int zone) { return m_pZones[zone].colour; }
    const LuvColour& colour(int zone) const { return m_pZones[zone].colour; }
    // 1 or 0 for a zone decided (at the start: how it counts), -1 for a zone
    // left undecided.
    int label(int zone) const { return m_pState[zone] >= kOpen ? -1 : m_pState[zone]; }
    // The distances of an undecided zone of the start, as the decisions left
    // them; unused for the others.
    const Distances& distances(int zone) const { return m_pZones[zone].distances; }

    // calcMinFGBGDistances (on the pool), then the decisions in order.
    void decide(ZoneAdjacency&& adjacency, double noDistance);

private:
    static constexpr int kInline = 5;
    static_assert(ZoneAdjacency::kAround <= kInline, "a one-pixel zone's list fits its line");
    struct alignas(64) Zone {
        LuvColour colour;
        Distances distances;
        std::int32_t listed;  // neighbours in the list
        // The neighbours, or (more than kInline) where they begin in the
        // adjacency arrays.
        std::int32_t neighbours[kInline];
    };
    const std::int32_t* firstNeighbour(const Zone& zone) const {
        if (zone.listed <= kInline) {
            return zone.neighbours;
        }
        std::size_t at;
        std::memcpy(&at, zone.neighbours, sizeof at);
        return m_vAdjacency.neighbours.data() + at;
    }
    void measure(double noDistance);
    static double distance(const Zone& a, const Zone& b) {
        const LuvColour& p = a.colour;
        const LuvColour& q = b.colour;
        const double dl = p.l - q.l;
        const double du = p.u - q.u;
        const double dv = p.v - q.v;
        return (dl * dl + du * du) + dv * dv;
    }

    int m_iZones;
    std::unique_ptr<signed char[]> m_pState;
    std::unique_ptr<Zone[]> m_pZones;
    ZoneAdjacency m_vAdjacency;
};

}  // namespace bptseg::fastquery

#endif
