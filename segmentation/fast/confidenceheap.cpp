#include "segmentation/fast/confidenceheap.h"

#include <algorithm>

namespace bptseg::fastquery {

namespace {

constexpr std::size_t kArity = 4;

}  // namespace

ConfidenceHeap::ConfidenceHeap(int zones)
    : m_pPlace(new int[static_cast<std::size_t>(zones > 0 ? zones : 0)]) {
    std::fill(m_pPlace.get(), m_pPlace.get() + (zones > 0 ? zones : 0), -1);
}

void ConfidenceHeap::siftUp(std::size_t at) {
    const ZoneRank rank = m_vEntries[at];
    while (at > 0) {
        const std::size_t parent = (at - 1) / kArity;
        if (!rank.above(m_vEntries[parent])) {
            break;
        }
        put(at, m_vEntries[parent]);
        at = parent;
    }
    put(at, rank);
}

void ConfidenceHeap::siftDown(std::size_t at) {
    const ZoneRank rank = m_vEntries[at];
    const std::size_t count = m_vEntries.size();
    for (;;) {
        const std::size_t first = kArity * at + 1;
        if (first >= count) {
            break;
        }
        const std::size_t last = std::min(first + kArity, count);
        std::size_t best = first;
        for (std::size_t child = first + 1; child < last; ++child) {
            if (m_vEntries[child].above(m_vEntries[best])) {
                best = child;
            }
        }
        if (!m_vEntries[best].above(rank)) {
            break;
        }
        put(at, m_vEntries[best]);
        at = best;
    }
    put(at, rank);
}

void ConfidenceHeap::remove(int zone) {
    const int place = m_pPlace[zone];
    if (place < 0) {
        return;
    }
    m_pPlace[zone] = -1;
    const ZoneRank last = m_vEntries.back();
    m_vEntries.pop_back();
    if (last.zone() == zone) {
        return;
    }
    put(static_cast<std::size_t>(place), last);
    siftUp(static_cast<std::size_t>(place));
    siftDown(static_cast<std::size_t>(m_pPlace[last.zone()]));
}

void ConfidenceHeap::set(const ZoneRank& rank) {
    const int zone = rank.zone();
    if (!(rank.confidence > 0)) {
        remove(zone);
        return;
    }
    const int place = m_pPlace[zone];
    if (place < 0) {
        m_vEntries.push_back(rank);
        siftUp(m_vEntries.size() - 1);
        return;
    }
    const bool up = rank.above(m_vEntries[static_cast<std::size_t>(place)]);
    m_vEntries[static_cast<std::size_t>(place)] = rank;
    if (up) {
        siftUp(static_cast<std::size_t>(place));
    } else {
        siftDown(static_cast<std::size_t>(place));
    }
}

void ConfidenceHeap::fill(std::vector<ZoneRank>&& ranks) {
    m_vEntries = std::move(ranks);
    for (std::size_t i = 0; i < m_vEntries.size(); ++i) {
        m_pPlace[m_vEntries[i].zone()] = static_cast<int>(i);
    }
    for (std::size_t i = m_vEntries.size() / kArity + 1; i-- > 0;) {
        if (i < m_vEntries.size()) {
            siftDown(i);
        }
    }
}

}  // namespace bptseg::fastquery
