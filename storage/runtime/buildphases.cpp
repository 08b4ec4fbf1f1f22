#include "storage/runtime/buildphases.h"

namespace bptseg {

namespace {

// The share of the whole build each pass usually takes (measured on
// photographs of 1 to 12 megapixels with the default thread count), so that
// the fraction a build reports grows about evenly with time; and the phase
// of the engine each pass belongs to (-1: outside the engine). In the order
// of BuildPass; the shares add up to 1.
struct PassRow {
    BuildPass pass;
    int phase;
    double share;
};

constexpr PassRow kPasses[kBuildPassCount] = {
    {BuildPass::StoreImage, -1, 0.01},
    {BuildPass::Luv, static_cast<int>(BuildPhase::Luv), 0.01},
    {BuildPass::Regions, static_cast<int>(BuildPhase::Graph), 0.006},
    {BuildPass::Links, static_cast<int>(BuildPhase::Graph), 0.018},
    {BuildPass::Heap, static_cast<int>(BuildPhase::Graph), 0.012},
    {BuildPass::PixelLists, static_cast<int>(BuildPhase::Graph), 0.004},
    {BuildPass::Stage1, static_cast<int>(BuildPhase::Stage1), 0.76},
    {BuildPass::Models, static_cast<int>(BuildPhase::Models), 0.01},
    {BuildPass::ContourMap, static_cast<int>(BuildPhase::Contours), 0.00875},
    {BuildPass::ContourCounts, static_cast<int>(BuildPhase::Contours), 0.00875},
    {BuildPass::ContourPixels, static_cast<int>(BuildPhase::Contours), 0.0105},
    {BuildPass::ContourCurves, static_cast<int>(BuildPhase::Contours), 0.007},
    {BuildPass::Stage2, static_cast<int>(BuildPhase::Stage2), 0.12},
    {BuildPass::Release, static_cast<int>(BuildPhase::Release), 0.005},
    {BuildPass::TreeCheck, -1, 0.01},
};

constexpr bool rowsInOrder() {
    for (int k = 0; k < kBuildPassCount; ++k) {
        if (static_cast<int>(kPasses[k].pass) != k) {
            return false;
        }
    }
    return true;
}
static_assert(rowsInOrder(), "one row per pass, in the order of BuildPass");

// Start of every pass, the sum of the shares before it; the last is the end.
struct Starts {
    double at[kBuildPassCount + 1] = {};
    constexpr Starts() {
        for (int k = 0; k < kBuildPassCount; ++k) {
            at[k + 1] = at[k] + kPasses[k].share;
        }
        at[kBuildPassCount] = 1.0;  // whatever the rounding of the sum
    }
};
constexpr Starts kStarts;

int firstPassOf(BuildPhase phase) {
    int k = 0;
    while (kPasses[k].phase != static_cast<int>(phase)) {
        ++k;
    }
    return k;
}

}  // namespace

double passStart(BuildPass pass) {
    return kStarts.at[static_cast<int>(pass)];
}

double passEnd(BuildPass pass) {
    return kStarts.at[static_cast<int>(pass) + 1];
}

double phaseStart(BuildPhase phase) {
    return kStarts.at[firstPassOf(phase)];
}

double phaseEnd(BuildPhase phase) {
    int k = firstPassOf(phase);
    while (k < kBuildPassCount && kPasses[k].phase == static_cast<int>(phase)) {
        ++k;
    }
    return kStarts.at[k];
}

const char* buildPhaseName(BuildPhase phase) {
    static const char* const kNames[kBuildPhaseCount] = {"luv",      "graph",  "stage1", "models",
                                                         "contours", "stage2", "release"};
    return kNames[static_cast<int>(phase)];
}

}  // namespace bptseg
