#ifndef BPTSEG_SEGMENTATION_REFINED_REFINEDSETTINGS_H
#define BPTSEG_SEGMENTATION_REFINED_REFINEDSETTINGS_H

namespace bptseg::refined {

// What the refined query is tuned by. The defaults were chosen by
// cross-validation on a set of photographs with ground truth (see
// bench/refined_eval.cpp); the library reads no configuration.
struct TreeSettings {
    // Regions of the tree's cut whose pieces the query decides one by one.
    // A tree with fewer leaves uses them all.
    int fineRegions = 3000;
    // exp(-contrast / mean * d2) is the weight of a pair of neighbouring
    // pixels whose colours lie d2 apart (squared RGB distance), where mean is
    // the photo's mean d2 over all such pairs.
    double contrast = 0.7;
};

constexpr int kGuardScribbled = 1;
constexpr int kGuardTouched = 2;
constexpr int kGuardNearest = 4;

struct QuerySettings {
    // Pieces of the fine cut that share a region of this coarser cut, and
    // whose region holds no scribbles of both kinds, are bound together:
    // the weights of the borders between them count `coupling` times.
    int groupRegions = 70;
    double coupling = 30.0;
    // Pull of an undecided piece towards the colour prior and towards the
    // exact query's answer, per pixel of the piece (at the reference size).
    double colourWeight = 0.03;
    double exactWeight = 0.007;
    // Where the colour prior may not pull a piece towards the other kind than
    // its zone's, a sum of: kGuardScribbled, in a zone that holds scribbles
    // of one kind; kGuardTouched, in a zone without scribbles whose
    // neighbouring zones with scribbles all hold the same one kind; with
    // kGuardNearest too, the zones with scribbles it reaches in the fewest
    // steps through zones without scribbles, when it touches none.
    int guard = kGuardScribbled + kGuardTouched + kGuardNearest;
    // How much of the kGuardScribbled guard holds: where the prior would pull
    // towards the other kind, it is moved this share of the way to one half
    // (1: all the way, no pull; 0: no guard).
    double scribbledGuardStrength = 0.0;
    // Binding of every node of the tree above the fine level to its parent,
    // per pixel of the node (at the reference size), where neither holds
    // scribbles of both kinds: pieces that the tree joins early move
    // together. 0: no such binding.
    double treeWeight = 0.2;
};

}  // namespace bptseg::refined

#endif
