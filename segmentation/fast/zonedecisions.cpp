#include "segmentation/fast/zonedecisions.h"

#include <algorithm>
#include <cstring>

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
      m_pZones(new Zone[static_cast<std::size_t>(m_iZones)]) {
    for (int k = 0; k < m_iZones; ++k) {
        m_pState[k] = labels[k] == -1 ? kOpen : labels[k] == 1 ? kForeground : kBackground;
    }
}

void ZoneDecisions::measure(double noDistance) {
    // Each zone's list into its line, and each undecided zone's smallest
    // distances to the decided zones it met; every zone on its own, so in
    // chunks on the pool.
    constexpr std::size_t kGrain = 1 << 14;
    const ZoneAdjacency& adjacency = m_vAdjacency;
    parallelForRange(
        static_cast<std::size_t>(m_iZones), kGrain, [&](int, std::size_t begin, std::size_t end) {
            for (std::size_t k = begin; k < end; ++k) {
                const int zone = static_cast<int>(k);
                Zone& line = m_pZones[k];
                if (zone < adjacency.firstListed) {
                    const std::int32_t* around = &adjacency.around[k * ZoneAdjacency::kAround];
                    int count = 0;
                    while (count < ZoneAdjacency::kAround && around[count] >= 0) {
                        line.neighbours[count] = around[count];
                        ++count;
                    }
                    line.listed = count;
                } else {
                    const std::size_t first = adjacency.begin(zone);
                    const std::size_t last = adjacency.end(zone);
                    line.listed = static_cast<std::int32_t>(last - first);
                    if (last - first <= static_cast<std::size_t>(kInline)) {
                        std::copy(adjacency.neighbours.begin() + static_cast<std::ptrdiff_t>(first),
                                  adjacency.neighbours.begin() + static_cast<std::ptrdiff_t>(last),
                                  line.neighbours);
                    } else {
                        std::memcpy(line.neighbours, &first, sizeof first);
                    }
                }
                if (m_pState[k] < kOpen) {
                    continue;
                }
                Distances d{noDistance, noDistance};
                const std::int32_t* const list = firstNeighbour(line);
                for (int i = 0; i < line.listed; ++i) {
                    const int n = list[i];
                    const signed char state = m_pState[n];
                    if (state >= kOpen) {
                        continue;
                    }
                    const double e = distance(line, m_pZones[n]);
                    double& stored = state == kForeground ? d.fg : d.bg;
                    if (e < stored) {
                        stored = e;
                    }
                }
                line.distances = d;
            }
        });
}

void ZoneDecisions::decide(ZoneAdjacency&& adjacency, double noDistance) {
    m_vAdjacency = std::move(adjacency);
    measure(noDistance);
    // Only the lists longer than a line holds are read from here on.
    std::vector<std::size_t>().swap(m_vAdjacency.start);
    std::vector<std::int32_t>().swap(m_vAdjacency.around);
    ConfidenceHeap heap(m_iZones);
    {
        std::vector<ZoneRank> ranks;
        for (int k = 0; k < m_iZones; ++k) {
            if (m_pState[k] < kOpen) {
                continue;
            }
            const Distances& d = m_pZones[k].distances;
            const ZoneRank rank = rankOf(k, d.fg, d.bg);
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
        const bool fromHeap =
            !heap.empty() &&
            (firstUntouched == m_iZones ||
             heap.top().above(ZoneRank{kEven, static_cast<std::uint32_t>(firstUntouched)}));
        if (fromHeap) {
            const ZoneRank top = heap.top();
            zone = top.zone();
            foreground = top.foreground();
        } else if (firstUntouched < m_iZones) {
            zone = firstUntouched;
        } else {
            break;
        }
        // The neighbours' lines are scattered: asked for before the heap
        // takes the zone out, their misses overlap that walk and each other.
        const Zone& decided = m_pZones[zone];
        const std::int32_t* const first = firstNeighbour(decided);
        const std::int32_t* const last = first + decided.listed;
        for (const std::int32_t* n = first; n < last; ++n) {
            __builtin_prefetch(&m_pZones[*n]);
        }
        if (fromHeap) {
            heap.remove(zone);
        }
        // The zone that tops the heap now is most often the next one
        // decided: its line, asked for now, comes while this decision works.
        if (!heap.empty()) {
            __builtin_prefetch(&m_pZones[heap.top().zone()]);
        }
        m_pState[zone] = foreground ? kForeground : kBackground;
        // recalcFGBGMinDistances, and the new rank of every zone it lowered.
        for (const std::int32_t* p = first; p < last; ++p) {
            const int n = *p;
            const signed char state = m_pState[n];
            if (state < kOpen) {
                continue;
            }
            const double e = distance(decided, m_pZones[n]);
            Distances& d = m_pZones[n].distances;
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
