#ifndef BPTSEG_RSST_BUILDPHASES_H
#define BPTSEG_RSST_BUILDPHASES_H

#include "rsst/rsst_observer.h"
#include "storage/runtime/buildcontrol.h"

// Where the phases of a build lie in the fraction of the whole that progress
// reports: each phase gets the share of the build's time it usually takes
// (measured on photographs of 1 to 12 megapixels with the default thread
// count), so that the fraction grows about evenly with time.

// The stretch of the build's progress, from `from` to `to` of the whole, that
// one pass fills as it runs.
struct BuildStretch {
    BuildControl* control = nullptr;
    double from = 0;
    double to = 0;

    // Part [partFrom, partTo] (fractions of the phase) of `phase`.
    static BuildStretch of(BuildControl* control, RsstPhase phase, double partFrom = 0,
                           double partTo = 1);

    // `done` of the pass's `total` pieces are finished. On the thread that
    // runs the build it reports; on the pool's threads it only ends the piece
    // once a stop was asked for. Throws BuildStopped.
    void piecesDone(double done, double total) const;
};

// The observer that passes the phases of a build on to its control: the
// start and the end of every phase are checkpoints. The passes inside the
// phases report through the engine's m_pBuildControl.
class BuildProgress final : public RsstObserver {
public:
    explicit BuildProgress(BuildControl& control) : m_control(control) {}

    void phaseBegin(M_RSST& engine, RsstPhase phase) override;
    void phaseEnd(M_RSST& engine, RsstPhase phase) override;

private:
    BuildControl& m_control;
};

// Stage 1 reports once per this many merges (about a millisecond of work
// while regions are small), and after every merge once fewer than
// kStage1FewRegions regions are left: the last merges join large regions
// with long link lists and may take milliseconds each.
constexpr unsigned int kStage1MergesPerReport = 1024;
constexpr unsigned int kStage1FewRegions = 32768;

#endif
