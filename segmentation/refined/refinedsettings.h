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
constexpr int kGuardEverywhere = 4;

struct QuerySettings {
    // Pieces of the fine cut that share a region of this coarser cut, and
    // whose region holds no scribbles of both kinds, are bound together:
    // the weights of the borders between them count `coupling` times.
    int groupRegions = 100;
    double coupling = 30.0;
    // Pull of an undecided piece towards the colour prior and towards the
    // exact query's answer, per pixel of the piece (at the reference size).
    double colourWeight = 0.03;
    // Each scribbled pixel's count is spread over the bins around its own
    // (see ColourPrior), so that a few strokes say something about the
    // colours near theirs too.
    int colourSpread = 0;
    // How much of the colour prior comes from the colours of the exact
    // answer's foreground and background (the rest from the scribbles'):
    // the answer covers the whole photo where the scribbles are a few strokes.
    double answerColours = 0.0;
    double exactWeight = 0.01;
    // The exact answer's pull in a zone without scribbles (which the exact
    // query decided by colour) as a share of exactWeight.
    double undecidedExactShare = 1.0;
    // Where the colour prior may not pull a piece towards the other kind than
    // its zone's, a sum of: kGuardScribbled, in a zone that holds scribbles
    // of one kind; kGuardTouched, in a zone without scribbles whose
    // neighbouring zones with scribbles all hold the same one kind;
    // kGuardEverywhere, towards the exact answer's kind in every zone.
    int guard = kGuardScribbled + kGuardTouched;
};

}  // namespace bptseg::refined

#endif
