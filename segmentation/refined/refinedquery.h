#ifndef BPTSEG_SEGMENTATION_REFINED_REFINEDQUERY_H
#define BPTSEG_SEGMENTATION_REFINED_REFINEDQUERY_H

#include "segmentation/refined/pixelview.h"
#include "segmentation/refined/refinedmodel.h"
#include "segmentation/refined/refinedsettings.h"

namespace bptseg::refined {

// The refined answer to a scribble query, from the exact one. The regions of
// the model's fine level are decided by a random walk over their borders:
// a region that holds scribbles of one kind is fixed to that kind, one that
// holds both kinds keeps the exact answer on its pixels (and enters the walk
// with the share of them the exact answer gives the foreground), and every
// other region is solved for, pulled by its borders towards its neighbours,
// by its colours towards the scribbles of similar colour and towards the
// exact answer. The colour pull is as strong as the scribbles' colours tell
// the kinds apart (judged on half of them from the other half), and later
// rounds make the colour prior anew from the answer so far and solve again.
// Every scribbled pixel keeps its label.
//
// labels: the query's labels (1, 0, -1) per pixel, row-major over the photo;
// mask: the exact answer on entry (1, 0, -1 per pixel), the refined one on
// return. Without scribbles of both kinds on covered pixels, or with an
// empty model, the mask is left as the exact query gave it.
void refineAnswer(const RefinedModel& model, const PixelView& image, const signed char* labels,
                  signed char* mask, const QuerySettings& settings = {});

}  // namespace bptseg::refined

#endif
