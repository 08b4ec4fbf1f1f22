#ifndef BPTSEG_SEGMENTATION_FAST_ZONEDECISIONS_H
#define BPTSEG_SEGMENTATION_FAST_ZONEDECISIONS_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "rsst/luvconversion.h"
#include "segmentation/fast/confidenceheap.h"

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

// One zone's data for the decisions, on a cache line of its own: its mean
// colour, its two smallest distances, and its neighbours when they are few
// (kInline; a longer list stays in the adjacency arrays). A decision reads
// the line of its zone and of each neighbour: one line each, where the zone
// records and their lists took two or more.
struct alignas(64) ZoneLine {
    static constexpr int kInline = 5;
    LuvColour colour;
    double fgDistance;
    double bgDistance;
    std::int32_t listed;               // neighbours in the zone's list
    std::int32_t neighbours[kInline];  // the list, if listed <= kInline
};
static_assert(sizeof(ZoneLine) == 64, "one zone, one cache line");
static_assert(ZoneAdjacency::kAround <= ZoneLine::kInline, "a one-pixel zone's list fits its line");

// The lines of a segmentation object's queries, kept from query to query so
// that a query with millions of zones does not map and clear fresh pages
// for them each time: grown to the zones of a query, given back when the
// tree changes.
class ZoneLines {
public:
    // Lines for zones 0 .. zones - 1, holding whatever the last query left.
    ZoneLine* reach(int zones);
    void release() {
        m_pLines.reset();
        m_iCount = 0;
    }

private:
    std::unique_ptr<ZoneLine[]> m_pLines;
    std::size_t m_iCount = 0;
};

// The decisions of a query on zone lines, with the same doubles and the same
// order of decisions as calcMinFGBGDistances and assignRegions on the zone
// records: the state of each zone in a byte (an array small enough to stay
// in the caches, which tells which neighbours to skip), the rest in the
// zone's line.
class ZoneDecisions {
public:
    static constexpr signed char kBackground = 0;  // or any label but 1 and -1
    static constexpr signed char kForeground = 1;
    static constexpr signed char kOpen = 2;       // undecided, in the heap or not decidable
    static constexpr signed char kUntouched = 3;  // undecided, ranked (0.5, background)

    // `lines` for `zones` zones, whose colours the caller sets; `labels` per
    // zone: -1 undecided; 1 foreground; any other value counts as
    // background (as the distances on the records count it).
    ZoneDecisions(ZoneLine* lines, const int* labels, int zones);

    LuvColour& colour(int zone) { return m_pLines[zone].colour; }
    const LuvColour& colour(int zone) const { return m_pLines[zone].colour; }
    // 1 or 0 for a zone decided (at the start: how it counts), -1 for a zone
    // left undecided.
    int label(int zone) const { return m_pState[zone] >= kOpen ? -1 : m_pState[zone]; }
    // The distances of a zone undecided at the start, as the decisions left
    // them; unused for the others.
    double fgDistance(int zone) const { return m_pLines[zone].fgDistance; }
    double bgDistance(int zone) const { return m_pLines[zone].bgDistance; }

    // calcMinFGBGDistances (on the pool), then the decisions in order.
    void decide(ZoneAdjacency&& adjacency, double noDistance);

private:
    const std::int32_t* listOf(int zone) const {
        const ZoneLine& line = m_pLines[zone];
        return line.listed <= ZoneLine::kInline
                   ? line.neighbours
                   : m_vAdjacency.neighbours.data() + m_vAdjacency.begin(zone);
    }
    void measure(double noDistance, std::vector<std::vector<ZoneRank>>& ranked);
    // From the ranks of the zones that can be decided and are not untouched.
    void decideInOrder(std::vector<ZoneRank>&& ranks);
    static double distance(const ZoneLine& a, const ZoneLine& b) {
        const LuvColour& p = a.colour;
        const LuvColour& q = b.colour;
        const double dl = p.l - q.l;
        const double du = p.u - q.u;
        const double dv = p.v - q.v;
        return (dl * dl + du * du) + dv * dv;
    }

    ZoneLine* m_pLines;
    int m_iZones;
    std::unique_ptr<signed char[]> m_pState;
    ZoneAdjacency m_vAdjacency;
};

}  // namespace bptseg::fastquery

#endif
