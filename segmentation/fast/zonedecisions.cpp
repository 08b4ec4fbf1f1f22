#include "segmentation/fast/zonedecisions.h"

#include "segmentation/fast/confidenceheap.h"
#include "storage/runtime/threadpool.h"

namespace bptseg::fastquery {

namespace {

// The confidence of both kinds for a zone at equal distances from both.
constexpr double kEven = 0.5;

bool untouched(const ZoneRank& rank) {
    return rank.confidence == kEven && !rank.foreground();
}

}  // namespace

ZoneDecisions::ZoneDecisions(const int* labels, int zones)
    : m_iZones(zones > 0 ? zones : 0),
      m_pState(new signed char[static_cast<std::size_t>(m_iZones)]),
      m_pColours(new LuvColour[static_cast<std::size_t>(m_iZones)]),
      m_pDistances(new Distances[static_cast<std::size_t>(m_iZones)]) {
    for (int k = 0; k < m_iZones; ++k) {
        m_pState[k] = labels[k] == -1 ? kOpen : labels[k] == 1 ? kForeground : kBackground;
    }
}

void ZoneDecisions::measure(const ZoneAdjacency& adjacency, double noDistance) {
    // Each undecided zone's smallest distances to the decided zones it met;
    // every zone on its own, so in chunks on the pool. A zone whose
    // confidences are both 0.5 is marked untouched (the decisions keep those
    // out of the heap).
    constexpr std::size_t kGrain = 1 << 14;
    parallelForRange(static_cast<std::size_t>(m_iZones), kGrain,
                     [&](int, std::size_t begin, std::size_t end) {
                         for (std::size_t k = begin; k < end; ++k) {
                             if (m_pState[k] < kOpen) {
                                 continue;
                             }
                             const int zone = static_cast<int>(k);
                             Distances d{noDistance, noDistance};
                             for (std::size_t i = adjacency.begin(zone); i < adjacency.end(zone);
                                  ++i) {
                                 const int n = adjacency.neighbours[i];
                                 const signed char state = m_pState[n];
                                 if (state >= kOpen) {
                                     continue;
                                 }
                                 const double e = distance(zone, n);
                                 double& stored = state == kForeground ? d.fg : d.bg;
                                 if (e < stored) {
                                     stored = e;
                                 }
                             }
                             m_pDistances[k] = d;
                         }
                     });
}

void ZoneDecisions::decide(const ZoneAdjacency& adjacency, double noDistance) {
    measure(adjacency, noDistance);
    ConfidenceHeap heap(m_iZones);
    {
        std::vector<ZoneRank> ranks;
        for (int k = 0; k < m_iZones; ++k) {
            if (m_pState[k] < kOpen) {
                continue;
            }
            const ZoneRank rank = rankOf(k, m_pDistances[k].fg, m_pDistances[k].bg);
            if (untouched(rank)) {
                m_pState[k] = kUntouched;
            } else if (rank.confidence > 0) {
                ranks.push_back(rank);
            }
        }
        heap.fill(std::move(ranks));
    }
    // The untouched zones all rank at (0.5, background), so among them the
    // lowest zone comes first: a cursor that only moves up finds it.
    int firstUntouched = 0;
    for (;;) {
        while (firstUntouched < m_iZones && m_pState[firstUntouched] != kUntouched) {
            ++firstUntouched;
        }
        int zone = -1;
        bool foreground = false;
        if (!heap.empty() &&
            (firstUntouched == m_iZones ||
             heap.top().above(ZoneRank{kEven, static_cast<std::uint32_t>(firstUntouched)}))) {
            zone = heap.top().zone();
            foreground = heap.top().foreground();
            heap.remove(zone);
        } else if (firstUntouched < m_iZones) {
            zone = firstUntouched;
        } else {
            break;
        }
        m_pState[zone] = foreground ? kForeground : kBackground;
        // recalcFGBGMinDistances, and the new rank of every zone it lowered.
        for (std::size_t i = adjacency.begin(zone); i < adjacency.end(zone); ++i) {
            const int n = adjacency.neighbours[i];
            const signed char state = m_pState[n];
            if (state < kOpen) {
                continue;
            }
            const double e = distance(zone, n);
            Distances& d = m_pDistances[n];
            double& stored = foreground ? d.fg : d.bg;
            if (!(e < stored)) {
                continue;
            }
            stored = e;
            const ZoneRank rank = rankOf(n, d.fg, d.bg);
            if (state == kUntouched) {
                if (untouched(rank)) {
                    continue;
                }
                m_pState[n] = kOpen;
            }
            heap.set(rank);
        }
    }
}

}  // namespace bptseg::fastquery
