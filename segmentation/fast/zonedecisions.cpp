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

ZoneDecisions::ZoneDecisions(SNeighbourhood* records, const int* labels, int zones)
    : m_pRecords(records),
      m_iZones(zones > 0 ? zones : 0),
      m_pState(new signed char[static_cast<std::size_t>(m_iZones)]) {
    for (int k = 0; k < m_iZones; ++k) {
        m_pState[k] = labels[k] == -1 ? kOpen : labels[k] == 1 ? kForeground : kBackground;
    }
}

void ZoneDecisions::holdNeighbours(SNeighbourhood& record, const std::int32_t* list, int count) {
    std::int32_t held[kInline] = {};
    std::copy(list, list + count, held);
    std::memcpy(&record.m_pFirstNeighbour, held, sizeof held);
    record.m_iLabel = count;
}

void ZoneDecisions::measure(double noDistance, std::vector<std::vector<ZoneRank>>& ranked) {
    // Each zone's list into its line, and each undecided zone's smallest
    // distances to the decided zones it met and its rank (into the chunk's
    // ranks, or marked untouched); every zone on its own, so in chunks on
    // the pool.
    constexpr std::size_t kGrain = 1 << 14;
    ranked.assign(poolChunkCount(static_cast<std::size_t>(m_iZones), kGrain), {});
    const ZoneAdjacency& adjacency = m_vAdjacency;
    parallelForRange(
        static_cast<std::size_t>(m_iZones), kGrain, [&](int, std::size_t begin, std::size_t end) {
            for (std::size_t k = begin; k < end; ++k) {
                const int zone = static_cast<int>(k);
                SNeighbourhood& record = m_pRecords[k];
                if (zone < adjacency.firstListed) {
                    const std::int32_t* around = &adjacency.around[k * ZoneAdjacency::kAround];
                    int count = 0;
                    while (count < ZoneAdjacency::kAround && around[count] >= 0) {
                        ++count;
                    }
                    holdNeighbours(record, around, count);
                } else {
                    const std::size_t first = adjacency.begin(zone);
                    const std::size_t last = adjacency.end(zone);
                    if (last - first <= static_cast<std::size_t>(kInline)) {
                        holdNeighbours(record, adjacency.neighbours.data() + first,
                                       static_cast<int>(last - first));
                    } else {
                        std::memcpy(&record.m_pFirstNeighbour, &first, sizeof first);
                        record.m_iLabel = static_cast<int>(last - first);
                    }
                }
                if (m_pState[k] < kOpen) {
                    continue;
                }
                double fg = noDistance;
                double bg = noDistance;
                std::int32_t held[kInline];
                const std::int32_t* const list = firstNeighbour(record, held);
                for (int i = 0; i < record.m_iLabel; ++i) {
                    const int n = list[i];
                    const signed char state = m_pState[n];
                    if (state >= kOpen) {
                        continue;
                    }
                    const double e = distance(record, m_pRecords[n]);
                    double& stored = state == kForeground ? fg : bg;
                    if (e < stored) {
                        stored = e;
                    }
                }
                record.m_dMinDistFg = fg;
                record.m_dMinDistBg = bg;
                const ZoneRank rank = rankOf(zone, fg, bg);
                if (untouched(rank)) {
                    m_pState[k] = kUntouched;
                } else if (rank.confidence > 0) {
                    ranked[begin / kGrain].push_back(rank);
                }
            }
        });
}

void ZoneDecisions::decide(ZoneAdjacency&& adjacency, double noDistance, int* labels) {
    m_vAdjacency = std::move(adjacency);
    std::vector<std::vector<ZoneRank>> ranked;
    measure(noDistance, ranked);
    // Only the lists longer than a line holds are read from here on.
    std::vector<std::size_t>().swap(m_vAdjacency.start);
    std::vector<std::int32_t>().swap(m_vAdjacency.around);
    std::vector<ZoneRank> ranks;
    for (std::vector<ZoneRank>& chunk : ranked) {
        ranks.insert(ranks.end(), chunk.begin(), chunk.end());
        std::vector<ZoneRank>().swap(chunk);
    }
    decideInOrder(std::move(ranks));
    finish(labels);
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
        // takes the zone out, their misses overlap that walk and each other.
        const SNeighbourhood& decided = m_pRecords[zone];
        std::int32_t held[kInline];
        const std::int32_t* const first = firstNeighbour(decided, held);
        const std::int32_t* const last = first + decided.m_iLabel;
        for (const std::int32_t* n = first; n < last; ++n) {
            __builtin_prefetch(&m_pRecords[*n]);
        }
        if (fromHeap) {
            heap.remove(zone);
        }
        // The zone that tops the heap now is most often the next one
        // decided: its line, asked for now, comes while this decision works.
        if (!heap.empty()) {
            __builtin_prefetch(&m_pRecords[heap.top().zone()]);
        }
        m_pState[zone] = foreground ? kForeground : kBackground;
        // recalcFGBGMinDistances, and the new rank of every zone it lowered.
        for (const std::int32_t* p = first; p < last; ++p) {
            const int n = *p;
            const signed char state = m_pState[n];
            if (state < kOpen) {
                continue;
            }
            SNeighbourhood& other = m_pRecords[n];
            const double e = distance(decided, other);
            double& stored = foreground ? other.m_dMinDistFg : other.m_dMinDistBg;
            if (!(e < stored)) {
                continue;
            }
            stored = e;
            const ZoneRank rank = rankOf(n, other.m_dMinDistFg, other.m_dMinDistBg);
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

void ZoneDecisions::finish(int* labels) {
    constexpr std::size_t kGrain = 1 << 14;
    parallelForRange(static_cast<std::size_t>(m_iZones), kGrain,
                     [&](int, std::size_t begin, std::size_t end) {
                         for (std::size_t k = begin; k < end; ++k) {
                             SNeighbourhood& record = m_pRecords[k];
                             record.m_pFirstNeighbour = nullptr;
                             record.m_pLastNeighbour = nullptr;
                             if (labels[k] == -1) {
                                 const signed char state = m_pState[k];
                                 labels[k] = state >= kOpen ? -1 : state;
                             }
                             record.m_iLabel = labels[k];
                         }
                     });
}

}  // namespace bptseg::fastquery
