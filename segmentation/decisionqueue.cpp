#include "segmentation/decisionqueue.h"

namespace {

// Both confidences of a zone that touches nothing decided: both distances
// hold the same placeholder.
constexpr double kUntouched = 0.5;

}  // namespace

void DecisionQueue::Heap::siftUp(std::size_t at) {
    const Entry entry = m_vEntries[at];
    while (at > 0) {
        const std::size_t parent = (at - 1) / 2;
        if (!above(entry, m_vEntries[parent])) {
            break;
        }
        put(at, m_vEntries[parent]);
        at = parent;
    }
    put(at, entry);
}

void DecisionQueue::Heap::siftDown(std::size_t at) {
    const Entry entry = m_vEntries[at];
    const std::size_t count = m_vEntries.size();
    for (;;) {
        std::size_t child = 2 * at + 1;
        if (child >= count) {
            break;
        }
        if (child + 1 < count && above(m_vEntries[child + 1], m_vEntries[child])) {
            ++child;
        }
        if (!above(m_vEntries[child], entry)) {
            break;
        }
        put(at, m_vEntries[child]);
        at = child;
    }
    put(at, entry);
}

void DecisionQueue::Heap::remove(int zone) {
    const int place = m_vPlace[zone];
    if (place < 0) {
        return;
    }
    m_vPlace[zone] = -1;
    const Entry last = m_vEntries.back();
    m_vEntries.pop_back();
    if (last.zone == zone) {
        return;
    }
    put(static_cast<std::size_t>(place), last);
    siftUp(static_cast<std::size_t>(place));
    siftDown(static_cast<std::size_t>(m_vPlace[last.zone]));
}

void DecisionQueue::Heap::set(int zone, double confidence) {
    m_vConfidence[zone] = confidence;
    if (!(confidence > 0)) {
        remove(zone);
        return;
    }
    const int place = m_vPlace[zone];
    if (place < 0) {
        m_vEntries.push_back(Entry{confidence, zone});
        siftUp(m_vEntries.size() - 1);
        return;
    }
    m_vEntries[static_cast<std::size_t>(place)].confidence = confidence;
    siftUp(static_cast<std::size_t>(place));
    siftDown(static_cast<std::size_t>(m_vPlace[zone]));
}

void DecisionQueue::Heap::fill(const std::vector<int>& zones) {
    // Zones whose confidences are already set, put in at once.
    m_vEntries.clear();
    m_vEntries.reserve(zones.size());
    for (const int zone : zones) {
        m_vPlace[zone] = static_cast<int>(m_vEntries.size());
        m_vEntries.push_back(Entry{m_vConfidence[zone], zone});
    }
    for (std::size_t i = m_vEntries.size() / 2; i-- > 0;) {
        siftDown(i);
    }
}

DecisionQueue::DecisionQueue(SNeighbourhood* records, int zones)
    : m_pRecords(records),
      m_iZones(zones > 0 ? zones : 0),
      m_fg(m_iZones),
      m_bg(m_iZones),
      m_vUntouched(m_iZones, 0) {
    std::vector<int> fg;
    std::vector<int> bg;
    for (int k = 0; k < m_iZones; ++k) {
        if (records[k].m_iLabel != -1) {
            continue;
        }
        const ZoneConfidences c = confidencesOf(records[k]);
        if (c.fg == kUntouched && c.bg == kUntouched) {
            m_vUntouched[k] = 1;
            continue;
        }
        m_fg.prepare(k, c.fg);
        m_bg.prepare(k, c.bg);
        if (c.fg > 0) {
            fg.push_back(k);
        }
        if (c.bg > 0) {
            bg.push_back(k);
        }
    }
    m_fg.fill(fg);
    m_bg.fill(bg);
}

void DecisionQueue::take(int zone) {
    const ZoneConfidences c = confidencesOf(m_pRecords[zone]);
    if (m_vUntouched[zone] != 0) {
        if (c.fg == kUntouched && c.bg == kUntouched) {
            return;
        }
        // Touched: from now on it is in the heaps.
        m_vUntouched[zone] = 0;
    } else if (c.fg == m_fg.confidenceOf(zone) && c.bg == m_bg.confidenceOf(zone)) {
        return;
    }
    m_fg.set(zone, c.fg);
    m_bg.set(zone, c.bg);
}

int DecisionQueue::best(const Heap& heap, double& confidence) {
    while (m_iFirstUntouched < m_iZones &&
           (m_vUntouched[m_iFirstUntouched] == 0 || m_pRecords[m_iFirstUntouched].m_iLabel != -1)) {
        ++m_iFirstUntouched;
    }
    const int fromHeap = heap.top();
    const bool untouched = m_iFirstUntouched < m_iZones;
    if (fromHeap < 0 && !untouched) {
        return -1;
    }
    if (fromHeap >= 0) {
        const double c = heap.confidenceOf(fromHeap);
        if (!untouched || c > kUntouched || (c == kUntouched && fromHeap < m_iFirstUntouched)) {
            confidence = c;
            return fromHeap;
        }
    }
    confidence = kUntouched;
    return m_iFirstUntouched;
}

int DecisionQueue::decideNext() {
    double bestFg = 0;
    double bestBg = 0;
    const int fgZone = best(m_fg, bestFg);
    const int bgZone = best(m_bg, bestBg);
    if (fgZone == -1 && bgZone == -1) {
        return -1;
    }
    // Equal best confidences decide for background.
    const bool foreground = bestFg > bestBg;
    const int zone = foreground ? fgZone : bgZone;
    m_pRecords[zone].m_iLabel = foreground ? 1 : 0;
    m_fg.remove(zone);
    m_bg.remove(zone);
    return zone;
}

void DecisionQueue::distancesLowered(int zone) {
    for (const SNeighbour* node = m_pRecords[zone].m_pFirstNeighbour; node != nullptr;
         node = node->m_pNext) {
        if (m_pRecords[node->m_iZone].m_iLabel == -1) {
            take(node->m_iZone);
        }
    }
}
