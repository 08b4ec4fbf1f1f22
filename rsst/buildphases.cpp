#include "rsst/buildphases.h"

namespace {

// Where each phase begins in the fraction of the whole build; the last entry
// is the end.
constexpr double kPhaseStart[] = {0.0, 0.03, 0.10, 0.88, 0.93, 1.0};

}  // namespace

BuildStretch BuildStretch::of(BuildControl* control, BuildPhase phase, double partFrom,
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

void reportBuildProgress(BuildControl* control, BuildPhase phase, double done, double total) {
    if (control == nullptr) {
        return;
    }
    const int p = static_cast<int>(phase);
    const double share = total > 0 ? (done < total ? done / total : 1.0) : 1.0;
    control->progress(kPhaseStart[p] + (kPhaseStart[p + 1] - kPhaseStart[p]) * share);
}
