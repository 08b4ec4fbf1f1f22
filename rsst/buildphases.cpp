#include "rsst/buildphases.h"

namespace {

// Where each phase of RsstPhase begins in the fraction of the whole build;
// the last entry is the end.
constexpr double kPhaseStart[kRsstPhaseCount + 1] = {
    0.01,   // Luv (before it: the image is stored)
    0.02,   // Graph
    0.06,   // Stage1
    0.82,   // Models
    0.83,   // Contours
    0.865,  // Stage2
    0.985,  // Release
    0.99,   // (after it: the tree is readied for queries)
};

}  // namespace

BuildStretch BuildStretch::of(BuildControl* control, RsstPhase phase, double partFrom,
                              double partTo) {
    const int p = static_cast<int>(phase);
    const double span = kPhaseStart[p + 1] - kPhaseStart[p];
    return BuildStretch{control, kPhaseStart[p] + span * partFrom, kPhaseStart[p] + span * partTo};
}

void BuildStretch::piecesDone(double done, double total) const {
    if (control != nullptr) {
        control->progress(from + (to - from) * (total > 0 && done < total ? done / total : 1.0));
    }
}

void BuildProgress::phaseBegin(M_RSST&, RsstPhase phase) {
    m_control.progress(kPhaseStart[static_cast<int>(phase)]);
}

void BuildProgress::phaseEnd(M_RSST&, RsstPhase phase) {
    m_control.progress(kPhaseStart[static_cast<int>(phase) + 1]);
}
