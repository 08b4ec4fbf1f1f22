#ifndef BPTSEG_STORAGE_RUNTIME_BUILDPHASES_H
#define BPTSEG_STORAGE_RUNTIME_BUILDPHASES_H

namespace bptseg {

// The phases of the engine's build, in the order its driver runs them; an
// observer of the engine sees each begin and end.
enum class BuildPhase {
    Luv,       // conversion to L*u*v* and the size-dependent parameters
    Graph,     // tree allocation, regions, links, heap, pixel lists
    Stage1,    // colour-and-size merging down to INITREGNUM regions
    Models,    // colour models of the regions left
    Contours,  // contour records and the region map
    Stage2,    // evidence-fusion merging down to one region
    Release,   // colour models, contours and the per-image blocks go back
};
constexpr int kBuildPhaseCount = 7;

// Short lower-case name of a phase ("luv", "graph", ...), for reports.
const char* buildPhaseName(BuildPhase phase);

// Every pass of a whole build that reports progress, in the order they run:
// the facade's copy of the photo, the passes of the engine's phases, and the
// check of the tree's layout that readies it for queries.
enum class BuildPass {
    StoreImage,     // the photo into the segmenter's storage
    Luv,            // Luv phase
    Regions,        // Graph phase: region records and leaves
    Links,          //   links and their first costs
    Heap,           //   the heap, built by insertions
    PixelLists,     //   one-pixel lists
    Stage1,         // Stage1 phase
    Models,         // Models phase
    ContourMap,     // Contours phase: the region map
    ContourCounts,  //   boundary pixels per record
    ContourPixels,  //   the boundary pixels into their records
    ContourCurves,  //   the curvature of every stored pixel
    Stage2,         // Stage2 phase
    Release,        // Release phase
    TreeCheck,      // the tree's layout, checked once for the queries
};
constexpr int kBuildPassCount = 15;

// Where a pass begins and ends in the fraction of the whole build that
// progress reports (buildphases.cpp holds the one table of shares).
double passStart(BuildPass pass);
double passEnd(BuildPass pass);
// The same for a phase: from the start of its first pass to the end of its
// last.
double phaseStart(BuildPhase phase);
double phaseEnd(BuildPhase phase);

}  // namespace bptseg

#endif
