#ifndef BPTSEG_RSST_RSST_OBSERVER_H
#define BPTSEG_RSST_RSST_OBSERVER_H

class M_RSST;

// The phases of one hierarchy build, in the order processFrame runs them.
enum class RsstPhase {
    Luv,       // conversion to L*u*v* and the size-dependent parameters
    Graph,     // tree allocation, regions, links, heap, pixel lists
    Stage1,    // colour-and-size merging down to INITREGNUM regions
    Models,    // colour models of the regions left
    Contours,  // contour records and the region map
    Stage2,    // evidence-fusion merging down to one region
    Release,   // colour models, contours and the per-image blocks go back
};
constexpr int kRsstPhaseCount = 7;

// Short lower-case name of a phase ("luv", "graph", ...), for reports.
const char* rsstPhaseName(RsstPhase phase);

// Watches a build from outside: benchmarks time the phases, tests digest the
// engine's state between them, the tuning tool reads the state before stage 2,
// and
// a caller can show progress or abandon the build. Every call happens on the
// thread that runs processFrame, between the engine's steps (never inside a
// parallel pass), with the engine in the state the phase names; the observer
// may read it and must leave it as it found it. An observer that throws ends
// the build: the exception leaves processFrame like any failure of the
// engine, whose destructor gives back what the build took.
class RsstObserver {
public:
    virtual ~RsstObserver() = default;

    virtual void phaseBegin(M_RSST& /*engine*/, RsstPhase /*phase*/) {}
    virtual void phaseEnd(M_RSST& /*engine*/, RsstPhase /*phase*/) {}

    // While the stages merge: `done` merges of this image so far, out of
    // `total` = the number of pixels processed - 1, the merges a complete
    // build makes. Called every kRsstMergeReportInterval merges and once at
    // the end of each stage.
    virtual void mergesDone(M_RSST& /*engine*/, unsigned int /*done*/, unsigned int /*total*/) {}
};

// Merges between two progress reports of the stages: small enough for a
// progress bar to move smoothly on a 12 MP photo, large enough to cost
// nothing measurable.
constexpr unsigned int kRsstMergeReportInterval = 65536;

#endif
