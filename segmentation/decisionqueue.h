#ifndef BPTSEG_SEGMENTATION_DECISIONQUEUE_H
#define BPTSEG_SEGMENTATION_DECISIONQUEUE_H

#include <vector>

#include "segmentation/zonetable.h"

// The confidences of an undecided zone: 1 - dF / s for foreground and
// 1 - dB / s for background, with s = dF + dB. Not a number when both
// distances are 0.
struct ZoneConfidences {
    double fg;
    double bg;
};
inline ZoneConfidences confidencesOf(const SNeighbourhood& zone) {
    const double sum = zone.m_dMinDistFg + zone.m_dMinDistBg;
    return {1 - zone.m_dMinDistFg / sum, 1 - zone.m_dMinDistBg / sum};
}

// The undecided zones of a query ordered by confidence, so that deciding them
// one after another costs a logarithm per decision and per change of a
// distance instead of a scan over every zone per decision (the square of the
// zone count, which a query on a flat photo or on an unusual tree file may
// make millions). Each decision is exactly the scan's: the zone of the
// highest foreground confidence and the zone of the highest background
// confidence, above 0, the lower zone number on a tie, and background unless
// the foreground one is strictly more confident.
//
// Zones that touch nothing decided yet (both distances at the placeholder:
// 0.5 for both kinds) are most of the zones of a query with very many; they
// stay out of the heaps until their distances change, and among them the
// lowest zone number is the candidate, found by a cursor that only moves up.
// The heaps hold each other undecided zone once, at its current confidence,
// so they stay as small as the front of the decisions.
class DecisionQueue {
public:
    // Every undecided zone among records 0 .. zones - 1, with the distances
    // they hold now.
    DecisionQueue(SNeighbourhood* records, int zones);

    // assignUnlabelledZoneWithMaxConfid on these records: decides one zone
    // and returns it, or -1 when none can be decided.
    int decideNext();
    // After `zone` has lowered the distances of the undecided zones in its
    // list (recalcFGBGMinDistances), takes their new confidences.
    void distancesLowered(int zone);

private:
    // A binary heap of zones by one kind's confidence, the highest first and
    // the lower zone on a tie, with each zone's place in it. Entries carry
    // their confidence, so that moving one compares entries only.
    class Heap {
    public:
        explicit Heap(int zones) : m_vConfidence(zones), m_vPlace(zones, -1) {}
        double confidenceOf(int zone) const { return m_vConfidence[zone]; }
        // Puts the zone in at this confidence, or moves it there; a
        // confidence of 0 or not a number (which never wins the scan's
        // strict comparison against its start of 0) takes it out.
        void set(int zone, double confidence);
        void remove(int zone);
        // The top zone, or -1.
        int top() const { return m_vEntries.empty() ? -1 : m_vEntries.front().zone; }
        // At the start: the confidence of a zone not in the heap yet, then
        // every zone of a confidence above 0 put in at once.
        void prepare(int zone, double confidence) { m_vConfidence[zone] = confidence; }
        void fill(const std::vector<int>& zones);

    private:
        struct Entry {
            double confidence;
            int zone;
        };
        static bool above(const Entry& a, const Entry& b) {
            return a.confidence > b.confidence || (a.confidence == b.confidence && a.zone < b.zone);
        }
        void put(std::size_t at, const Entry& entry) {
            m_vEntries[at] = entry;
            m_vPlace[entry.zone] = static_cast<int>(at);
        }
        void siftUp(std::size_t at);
        void siftDown(std::size_t at);

        std::vector<double> m_vConfidence;  // per zone: its confidence, last set
        std::vector<int> m_vPlace;          // per zone: its index in m_vEntries, or -1
        std::vector<Entry> m_vEntries;
    };
    void take(int zone);
    // The better of a heap's top and the lowest untouched zone: its zone (or
    // -1) and confidence.
    int best(const Heap& heap, double& confidence);

    SNeighbourhood* m_pRecords;
    int m_iZones;
    Heap m_fg;
    Heap m_bg;
    // Zones still untouched, and the lowest one that may be.
    std::vector<unsigned char> m_vUntouched;
    int m_iFirstUntouched = 0;
};

#endif
