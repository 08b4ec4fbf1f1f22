#include "segmentation/decisionqueue.h"

#include <algorithm>

DecisionQueue::DecisionQueue(SNeighbourhood* records, int zones)
    : m_pRecords(records), m_vFgNow(zones > 0 ? zones : 0), m_vBgNow(zones > 0 ? zones : 0) {
    for (int k = 0; k < zones; ++k) {
        if (records[k].m_iLabel == -1) {
            take(k);
        }
    }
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
        if (m_pRecords[best.zone].m_iLabel == -1 && best.confidence == current[best.zone]) {
            return &best;
        }
        std::pop_heap(heap.begin(), heap.end(), Below{});
        heap.pop_back();
    }
    return nullptr;
}

int DecisionQueue::decideNext() {
    const Candidate* fg = top(m_vFg, m_vFgNow);
    const Candidate* bg = top(m_vBg, m_vBgNow);
    if (fg == nullptr && bg == nullptr) {
        return -1;
    }
    const double bestFg = fg != nullptr ? fg->confidence : 0;
    const double bestBg = bg != nullptr ? bg->confidence : 0;
    // Equal best confidences decide for background.
    if (bestFg > bestBg) {
        m_pRecords[fg->zone].m_iLabel = 1;
        return fg->zone;
    }
    m_pRecords[bg->zone].m_iLabel = 0;
    return bg->zone;
}

void DecisionQueue::distancesLowered(int zone) {
    for (const SNeighbour* node = m_pRecords[zone].m_pFirstNeighbour; node != nullptr;
         node = node->m_pNext) {
        if (m_pRecords[node->m_iZone].m_iLabel == -1) {
            take(node->m_iZone);
        }
    }
}
