#ifndef BPTSEG_SEGMENTATION_REFINED_REFINEDSETTINGS_H
#define BPTSEG_SEGMENTATION_REFINED_REFINEDSETTINGS_H

namespace bptseg::refined {

// What the refined query is tuned by. The defaults were chosen by
// cross-validation on a set of photographs with ground truth (see
// bench/refined_eval.cpp); the library reads no configuration.
struct TreeSettings {
    // Regions of the tree's cut whose pieces the query decides one by one.
    // A tree with fewer leaves uses them all.
    int fineRegions = 2000;
    // exp(-contrast / mean * d2) is the weight of a pair of neighbouring
    // pixels whose colours lie d2 apart (squared RGB distance), where mean is
    // the photo's mean d2 over all such pairs.
    double contrast = 0.5;
};

constexpr int kGuardScribbled = 1;
constexpr int kGuardTouched = 2;
constexpr int kGuardNearest = 4;

struct QuerySettings {
    // Pieces of the fine cut that share a region of this coarser cut, and
    // whose region holds no scribbles of both kinds, are bound together:
    // the weights of the borders between them count `coupling` times.
    int groupRegions = 100;
    double coupling = 30.0;
    // Pull of an undecided piece towards the colour prior and towards the
    // exact query's answer, per pixel of the piece (at the reference size).
    double colourWeight = 0.12;
    double exactWeight = 0.005;
    // Where the colour prior may not pull a piece towards the other kind than
    // its zone's, a sum of: kGuardScribbled, in a zone that holds scribbles
    // of one kind; kGuardTouched, in a zone without scribbles whose
    // neighbouring zones with scribbles all hold the same one kind;
    // kGuardNearest, as kGuardTouched but in every zone without scribbles,
    // by the scribbled zones fewest borders away (through zones without
    // scribbles).
    int guard = kGuardScribbled + kGuardTouched + kGuardNearest;
    // Passes of the spread of the colour histograms over neighbouring bins
    // (see sharesOf) before they make the colour prior.
    int smoothing = 0;
    // The colour prior's pull is scaled per query by how well the colours of
    // half the scribbles tell the kinds of the other half apart (see
    // colourSeparation): not at all up to separationLow, fully from
    // separationHigh on. Off when separationHigh <= separationLow.
    double separationLow = 0.6;
    double separationHigh = 0.85;
    // Rounds that make the colour prior anew from the answer so far (each
    // pixel counting for its region's kind by how sure the answer is, the
    // scribbles' colours mixed in with the share 1 - answerShare) and solve
    // again.
    int rounds = 2;
    double answerShare = 0.8;
    // The share of the exact answer's colours (every pixel it decides
    // counting for its kind) mixed into the first colour prior, beside the
    // scribbles'.
    double exactShare = 0.0;
};

}  // namespace bptseg::refined

#endif
