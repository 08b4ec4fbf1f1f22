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
    const Key key = m_vEntries[at];
    while (at > 0) {
        const std::size_t parent = (at - 1) / kArity;
        if (!(key > m_vEntries[parent])) {
            break;
        }
        put(at, m_vEntries[parent]);
        at = parent;
    }
    put(at, key);
}

void ConfidenceHeap::siftDown(std::size_t at) {
    const Key key = m_vEntries[at];
    const std::size_t count = m_vEntries.size();
    const Key* entries = m_vEntries.data();
    for (;;) {
        const std::size_t first = kArity * at + 1;
        if (first >= count) {
            break;
        }
        std::size_t best = first;
        if (first + kArity <= count) {
            // All four children: the better of each pair, then of the two.
            const std::size_t a = entries[first + 1] > entries[first] ? first + 1 : first;
            const std::size_t b = entries[first + 3] > entries[first + 2] ? first + 3 : first + 2;
            best = entries[b] > entries[a] ? b : a;
        } else {
            for (std::size_t child = first + 1; child < count; ++child) {
                best = entries[child] > entries[best] ? child : best;
            }
        }
        if (!(entries[best] > key)) {
            break;
        }
        put(at, entries[best]);
        at = best;
    }
    put(at, key);
}

void ConfidenceHeap::remove(int zone) {
    const int place = m_pPlace[zone];
    if (place < 0) {
        return;
    }
    m_pPlace[zone] = -1;
    const Key last = m_vEntries.back();
    m_vEntries.pop_back();
    if (zoneOf(last) == zone) {
        return;
    }
    put(static_cast<std::size_t>(place), last);
    siftUp(static_cast<std::size_t>(place));
    siftDown(static_cast<std::size_t>(m_pPlace[zoneOf(last)]));
}

void ConfidenceHeap::set(const ZoneRank& rank) {
    const int zone = rank.zone();
    if (!(rank.confidence > 0)) {
        remove(zone);
        return;
    }
    const Key key = keyOf(rank);
    const int place = m_pPlace[zone];
    if (place < 0) {
        m_vEntries.push_back(key);
        siftUp(m_vEntries.size() - 1);
        return;
    }
    const bool up = key > m_vEntries[static_cast<std::size_t>(place)];
    m_vEntries[static_cast<std::size_t>(place)] = key;
    if (up) {
        siftUp(static_cast<std::size_t>(place));
    } else {
        siftDown(static_cast<std::size_t>(place));
    }
}

void ConfidenceHeap::fill(std::vector<ZoneRank>&& ranks) {
    m_vEntries.clear();
    m_vEntries.reserve(ranks.size());
    for (std::size_t i = 0; i < ranks.size(); ++i) {
        m_vEntries.push_back(keyOf(ranks[i]));
        m_pPlace[ranks[i].zone()] = static_cast<int>(i);
    }
    std::vector<ZoneRank>().swap(ranks);
    for (std::size_t i = m_vEntries.size() / kArity + 1; i-- > 0;) {
        if (i < m_vEntries.size()) {
            siftDown(i);
        }
    }
}

}  // namespace bptseg::fastquery
