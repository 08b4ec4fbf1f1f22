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
// Candidates are kept in two heaps and never removed in place: one whose zone
// has been decided, or whose confidence has changed since, is dropped when it
// comes to the top. Zones that touch nothing decided yet (both distances at
// the placeholder: 0.5 for both kinds) are most of the zones of a query with
// very many, and stay out of the heaps until their distances change: among
// them the lowest zone number is the candidate, found by a cursor that only
// moves up, so the heaps hold the front of the decisions and stay small.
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
    struct Candidate {
        double confidence;
        int zone;
    };
    // Heap order: the top is the highest confidence, the lower zone on a tie.
    struct Below {
        bool operator()(const Candidate& a, const Candidate& b) const {
            return a.confidence < b.confidence || (a.confidence == b.confidence && a.zone > b.zone);
        }
    };
    void take(int zone);
    static void offer(std::vector<Candidate>& heap, double confidence, int zone);
    // The top candidate of a heap still current, or null.
    const Candidate* top(std::vector<Candidate>& heap, const std::vector<double>& current) const;
    // The better of a heap's top and the lowest untouched zone, or null.
    const Candidate* best(std::vector<Candidate>& heap, const std::vector<double>& current);

    SNeighbourhood* m_pRecords;
    int m_iZones;
    std::vector<Candidate> m_vFg;
    std::vector<Candidate> m_vBg;
    // The confidences each undecided zone had when it was last offered.
    std::vector<double> m_vFgNow;
    std::vector<double> m_vBgNow;
    // Zones still untouched, and the lowest one that may be.
    std::vector<unsigned char> m_vUntouched;
    int m_iFirstUntouched = 0;
    Candidate m_untouched{0.5, -1};
};

#endif
