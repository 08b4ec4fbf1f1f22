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

// Stage 1 reports once per this many merges (about a millisecond of work).
constexpr unsigned int kStage1MergesPerReport = 1024;

#endif
