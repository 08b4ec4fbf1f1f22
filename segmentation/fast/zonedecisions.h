#ifndef BPTSEG_SEGMENTATION_FAST_ZONEDECISIONS_H
#define BPTSEG_SEGMENTATION_FAST_ZONEDECISIONS_H

#include <cstddef>
#include <memory>
#include <vector>

#include "rsst/luvconversion.h"

namespace bptseg::fastquery {

// The zones each zone's scan met, zone by zone: those of zone c are
// neighbours[start[c] .. start[c + 1]). A zone may be met more than once and
// in any order: the decisions take minima of distances and lower each
// neighbour's distance on its own, which neither changes.
struct ZoneAdjacency {
    std::vector<std::size_t> start;  // zones + 1 entries, or none for no zone met at all
    std::vector<int> neighbours;
    std::size_t begin(int zone) const { return start.empty() ? 0 : start[zone]; }
    std::size_t end(int zone) const { return start.empty() ? 0 : start[zone + 1]; }
};

// The decisions of a query on compact per-zone data: the state of each zone
// in a byte, its mean colour, and its two smallest distances side by side,
// instead of the 64-byte zone records; the same doubles, the same order of
// decisions as calcMinFGBGDistances and assignRegions on the records.
class ZoneDecisions {
public:
    struct Distances {
        double fg;
        double bg;
    };
    static constexpr signed char kBackground = 0;  // or any label but 1 and -1
    static constexpr signed char kForeground = 1;
    static constexpr signed char kOpen = 2;       // undecided, in the heap or not decidable
    static constexpr signed char kUntouched = 3;  // undecided, both confidences 0.5

    // `labels` per zone: -1 undecided; 1 foreground; any other value counts
    // as background (as the distances on the records count it).
    ZoneDecisions(const int* labels, int zones);

    int zones() const { return m_iZones; }
    LuvColour* colours() { return m_pColours.get(); }
    const LuvColour* colours() const { return m_pColours.get(); }
    // 1 or 0 for a zone decided (at the start: how it counts), -1 for a zone
    // left undecided.
    int label(int zone) const { return m_pState[zone] >= kOpen ? -1 : m_pState[zone]; }
    // The distances of an undecided zone of the start, as the decisions left
    // them; unused for the others.
    const Distances& distances(int zone) const { return m_pDistances[zone]; }

    // calcMinFGBGDistances (on the pool), then the decisions in order.
    void decide(const ZoneAdjacency& adjacency, double noDistance);

private:
    void measure(const ZoneAdjacency& adjacency, double noDistance);
    double distance(int a, int b) const {
        const LuvColour& p = m_pColours[a];
        const LuvColour& q = m_pColours[b];
        const double dl = p.l - q.l;
        const double du = p.u - q.u;
        const double dv = p.v - q.v;
        return (dl * dl + du * du) + dv * dv;
    }

    int m_iZones;
    std::unique_ptr<signed char[]> m_pState;
    std::unique_ptr<LuvColour[]> m_pColours;
    std::unique_ptr<Distances[]> m_pDistances;
};

}  // namespace bptseg::fastquery

#endif
