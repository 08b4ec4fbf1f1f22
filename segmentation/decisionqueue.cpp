#include "segmentation/decisionqueue.h"

#include <algorithm>

namespace {

// Both confidences of a zone that touches nothing decided: both distances
// hold the same placeholder.
constexpr double kUntouched = 0.5;

}  // namespace

DecisionQueue::DecisionQueue(SNeighbourhood* records, int zones)
    : m_pRecords(records),
      m_iZones(zones > 0 ? zones : 0),
      m_vFgNow(m_iZones),
      m_vBgNow(m_iZones),
      m_vUntouched(m_iZones, 0) {
    for (int k = 0; k < m_iZones; ++k) {
        if (records[k].m_iLabel != -1) {
            continue;
        }
        const ZoneConfidences c = confidencesOf(records[k]);
        m_vFgNow[k] = c.fg;
        m_vBgNow[k] = c.bg;
        if (c.fg == kUntouched && c.bg == kUntouched) {
            m_vUntouched[k] = 1;
            continue;
        }
        if (c.fg > 0) {
            m_vFg.push_back(Candidate{c.fg, k});
        }
        if (c.bg > 0) {
            m_vBg.push_back(Candidate{c.bg, k});
        }
    }
    std::make_heap(m_vFg.begin(), m_vFg.end(), Below{});
    std::make_heap(m_vBg.begin(), m_vBg.end(), Below{});
}

void DecisionQueue::offer(std::vector<Candidate>& heap, double confidence, int zone) {
    // A confidence of 0 (or not a number) never wins the scan's strict
    // comparison against its start of 0.
    if (confidence > 0) {
        heap.push_back(Candidate{confidence, zone});
        std::push_heap(heap.begin(), heap.end(), Below{});
    }
}

void DecisionQueue::take(int zone) {
    const ZoneConfidences c = confidencesOf(m_pRecords[zone]);
    if (m_vUntouched[zone] != 0) {
        if (c.fg == kUntouched && c.bg == kUntouched) {
            return;
        }
        // Touched: from now on its candidates are in the heaps.
        m_vUntouched[zone] = 0;
        m_vFgNow[zone] = c.fg;
        m_vBgNow[zone] = c.bg;
        offer(m_vFg, c.fg, zone);
        offer(m_vBg, c.bg, zone);
        return;
    }
    // Unchanged confidences already have their candidates. (Not a number
    // never equals itself, but is never offered either.)
    if (!(c.fg == m_vFgNow[zone])) {
        m_vFgNow[zone] = c.fg;
        offer(m_vFg, c.fg, zone);
    }
    if (!(c.bg == m_vBgNow[zone])) {
        m_vBgNow[zone] = c.bg;
        offer(m_vBg, c.bg, zone);
    }
}

const DecisionQueue::Candidate* DecisionQueue::top(std::vector<Candidate>& heap,
                                                   const std::vector<double>& current) const {
    while (!heap.empty()) {
        const Candidate& best = heap.front();
        if (m_pRecords[best.zone].m_iLabel == -1 && m_vUntouched[best.zone] == 0 &&
            best.confidence == current[best.zone]) {
            return &best;
        }
        std::pop_heap(heap.begin(), heap.end(), Below{});
        heap.pop_back();
    }
    return nullptr;
}

const DecisionQueue::Candidate* DecisionQueue::best(std::vector<Candidate>& heap,
                                                    const std::vector<double>& current) {
    while (m_iFirstUntouched < m_iZones &&
           (m_vUntouched[m_iFirstUntouched] == 0 || m_pRecords[m_iFirstUntouched].m_iLabel != -1)) {
        ++m_iFirstUntouched;
    }
    const Candidate* fromHeap = top(heap, current);
    if (m_iFirstUntouched == m_iZones) {
        return fromHeap;
    }
    m_untouched = Candidate{kUntouched, m_iFirstUntouched};
    if (fromHeap == nullptr || Below{}(*fromHeap, m_untouched)) {
        return &m_untouched;
    }
    return fromHeap;
}

int DecisionQueue::decideNext() {
    const Candidate* fg = best(m_vFg, m_vFgNow);
    const double bestFg = fg != nullptr ? fg->confidence : 0;
    const int fgZone = fg != nullptr ? fg->zone : -1;
    const Candidate* bg = best(m_vBg, m_vBgNow);
    const double bestBg = bg != nullptr ? bg->confidence : 0;
    const int bgZone = bg != nullptr ? bg->zone : -1;
    if (fgZone == -1 && bgZone == -1) {
        return -1;
    }
    // Equal best confidences decide for background.
    if (bestFg > bestBg) {
        m_pRecords[fgZone].m_iLabel = 1;
        return fgZone;
    }
    m_pRecords[bgZone].m_iLabel = 0;
    return bgZone;
}

void DecisionQueue::distancesLowered(int zone) {
    for (const SNeighbour* node = m_pRecords[zone].m_pFirstNeighbour; node != nullptr;
         node = node->m_pNext) {
        if (m_pRecords[node->m_iZone].m_iLabel == -1) {
            take(node->m_iZone);
        }
    }
}
