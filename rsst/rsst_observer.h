#ifndef BPTSEG_RSST_RSST_OBSERVER_H
#define BPTSEG_RSST_RSST_OBSERVER_H

#include "storage/runtime/buildphases.h"

class M_RSST;

// Watches a build from outside: benchmarks time the phases, tests digest the
// engine's state between them and the tuning tool reads the state before
// stage 2 (progress and cancellation go through the build's control, not
// here). Every call happens on the thread that runs processFrame, between
// the engine's steps (never inside a parallel pass), with the engine in the
// state the phase names; the observer may read it and must leave it as it
// found it. An observer that throws ends the build: the exception leaves
// processFrame like any failure of the engine, whose destructor gives back
// what the build took.
class RsstObserver {
public:
    virtual ~RsstObserver() = default;

    virtual void phaseBegin(M_RSST& /*engine*/, bptseg::BuildPhase /*phase*/) {}
    virtual void phaseEnd(M_RSST& /*engine*/, bptseg::BuildPhase /*phase*/) {}

    // While the stages merge: `done` merges of this image so far, out of
    // `total` = the number of pixels processed - 1, the merges a complete
    // build makes. Called every bptseg::kMergeReportInterval merges and once at
    // the end of each stage.
    virtual void mergesDone(M_RSST& /*engine*/, unsigned int /*done*/, unsigned int /*total*/) {}
};

// Merges between two progress reports of the stages: small enough for a
// progress bar to move smoothly on a 12 MP photo, large enough to cost
// nothing measurable.
namespace bptseg {
constexpr unsigned int kMergeReportInterval = 65536;
}

#endif
