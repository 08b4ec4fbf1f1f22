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

ZoneLine* ZoneLines::reach(int zones) {
    const std::size_t count = static_cast<std::size_t>(zones > 0 ? zones : 0);
    if (count > m_iCount) {
        // Geometric growth: queries of growing zone counts reallocate a few
        // times in all. The contents need not move: each query sets them.
        const std::size_t grown = std::max(count, m_iCount + m_iCount / 2);
        m_pLines.reset();
        m_pLines.reset(new ZoneLine[grown]);
        m_iCount = grown;
    }
    return m_pLines.get();
}

ZoneDecisions::ZoneDecisions(ZoneLine* lines, const int* labels, int zones)
    : m_pLines(lines),
      m_iZones(zones > 0 ? zones : 0),
      m_pState(new signed char[static_cast<std::size_t>(m_iZones)]) {
    for (int k = 0; k < m_iZones; ++k) {
        m_pState[k] = labels[k] == -1 ? kOpen : labels[k] == 1 ? kForeground : kBackground;
    }
}

void ZoneDecisions::measure(double noDistance, std::vector<std::vector<ZoneRank>>& ranked) {
    // Each zone's short list into its line, and each undecided zone's
    // smallest distances to the decided zones it met and its rank (into the
    // chunk's ranks, or marked untouched); every zone on its own, so in
    // chunks on the pool.
    constexpr std::size_t kGrain = 1 << 14;
    ranked.assign(poolChunkCount(static_cast<std::size_t>(m_iZones), kGrain), {});
    const ZoneAdjacency& adjacency = m_vAdjacency;
    parallelForRange(
        static_cast<std::size_t>(m_iZones), kGrain, [&](int, std::size_t begin, std::size_t end) {
            for (std::size_t k = begin; k < end; ++k) {
                const int zone = static_cast<int>(k);
                ZoneLine& line = m_pLines[k];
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
                    if (line.listed <= ZoneLine::kInline) {
                        std::copy(adjacency.neighbours.begin() + static_cast<std::ptrdiff_t>(first),
                                  adjacency.neighbours.begin() + static_cast<std::ptrdiff_t>(last),
                                  line.neighbours);
                    }
                }
                if (m_pState[k] < kOpen) {
                    continue;
                }
                double fg = noDistance;
                double bg = noDistance;
                const std::int32_t* const list = listOf(zone);
                for (int i = 0; i < line.listed; ++i) {
                    const int n = list[i];
                    const signed char state = m_pState[n];
                    if (state >= kOpen) {
                        continue;
                    }
                    const double e = distance(line, m_pLines[n]);
                    double& stored = state == kForeground ? fg : bg;
                    if (e < stored) {
                        stored = e;
                    }
                }
                line.fgDistance = fg;
                line.bgDistance = bg;
                const ZoneRank rank = rankOf(zone, fg, bg);
                if (untouched(rank)) {
                    m_pState[k] = kUntouched;
                } else if (rank.confidence > 0) {
                    ranked[begin / kGrain].push_back(rank);
                }
            }
        });
}

void ZoneDecisions::decide(ZoneAdjacency&& adjacency, double noDistance) {
    m_vAdjacency = std::move(adjacency);
    std::vector<std::vector<ZoneRank>> ranked;
    measure(noDistance, ranked);
    // The one-pixel zones' lists are in their lines now.
    std::vector<std::int32_t>().swap(m_vAdjacency.around);
    std::vector<ZoneRank> ranks;
    for (std::vector<ZoneRank>& chunk : ranked) {
        ranks.insert(ranks.end(), chunk.begin(), chunk.end());
        std::vector<ZoneRank>().swap(chunk);
    }
    decideInOrder(std::move(ranks));
}

void ZoneDecisions::decideInOrder(std::vector<ZoneRank>&& ranks) {
    ConfidenceHeap heap(m_iZones);
    heap.fill(std::move(ranks));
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
        // takes the zone out, their misses overlap that walk and each other
        // (with the lines themselves, a decision took 130 instead of 180 ns
        // on a chain of 800 000 zones).
        const ZoneLine& decided = m_pLines[zone];
        const std::int32_t* const first = listOf(zone);
        const std::int32_t* const last = first + decided.listed;
        for (const std::int32_t* n = first; n < last; ++n) {
            __builtin_prefetch(&m_pLines[*n]);
        }
        if (fromHeap) {
            heap.remove(zone);
        }
        // The zone that tops the heap now is most often the next one
        // decided: its line, asked for now, comes while this decision works
        // (7-8 % of the decisions' time on the chains of 1 MP).
        if (!heap.empty()) {
            __builtin_prefetch(&m_pLines[heap.top().zone()]);
        }
        m_pState[zone] = foreground ? kForeground : kBackground;
        // recalcFGBGMinDistances, and the new rank of every zone it lowered.
        for (const std::int32_t* p = first; p < last; ++p) {
            const int n = *p;
            const signed char state = m_pState[n];
            if (state < kOpen) {
                continue;
            }
            ZoneLine& other = m_pLines[n];
            const double e = distance(decided, other);
            double& stored = foreground ? other.fgDistance : other.bgDistance;
            if (!(e < stored)) {
                continue;
            }
            stored = e;
            const ZoneRank rank = rankOf(n, other.fgDistance, other.bgDistance);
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
