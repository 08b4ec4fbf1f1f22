#ifndef BPTSEG_RSST_BUILDPHASES_H
#define BPTSEG_RSST_BUILDPHASES_H

#include "rsst/buildcontrol.h"

// The phases of a hierarchy build, in the order they run, and the share of
// the build's time each usually takes (measured on photographs of 1 to 12
// megapixels), so that the fraction reported grows about evenly with time.
enum class BuildPhase { Convert, Graph, Stage1, Models, Stage2 };

// Reports that `done` of the `total` steps of `phase` are done to control,
// if any; throws BuildStopped when the build is to end.
void reportBuildProgress(BuildControl* control, BuildPhase phase, double done, double total);

// The stretch of the build's progress, from `from` to `to` of the whole, that
// one pass fills as it runs; a pass in pieces on the pool reports each piece.
struct BuildStretch {
    BuildControl* control = nullptr;
    double from = 0;
    double to = 0;

    // Part [partFrom, partTo] (fractions of the phase) of `phase`.
    static BuildStretch of(BuildControl* control, BuildPhase phase, double partFrom, double partTo);

    // `done` of the pass's `total` pieces are finished. On the thread that
    // runs the build it reports; on the pool's threads it only ends the piece
    // once a stop was asked for. Throws BuildStopped.
    void piecesDone(double done, double total) const;
};

// Stage 1 reports once per this many merges (about a millisecond of work).
constexpr unsigned int kStage1MergesPerReport = 1024;

#endif
