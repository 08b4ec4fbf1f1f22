#ifndef BPTSEG_SEGMENTATION_REFINED_PIECEADJACENCY_H
#define BPTSEG_SEGMENTATION_REFINED_PIECEADJACENCY_H

#include <cstdint>
#include <vector>

#include "segmentation/refined/finelevel.h"
#include "segmentation/refined/pixelview.h"

namespace bptseg::refined {

// Two regions of a fine level that touch, with the weight of their border:
// the sum over the 4-adjacent pixel pairs across it of exp(-beta d2), d2 the
// pair's squared RGB distance, so that a long border of similar colours
// binds strongly and a short or contrasted one weakly.
struct Border {
    std::uint16_t first;   // the smaller region number
    std::uint16_t second;  // the larger
    double weight;
};

// Every border of a fine level, ordered by (first, second). Computed once per
// tree; beta = contrast / (mean d2 over all 4-adjacent covered pixel pairs of
// the photo), so that the weights do not depend on how contrasted the
// photograph is as a whole. Pair weights are summed as integers of 2^-16, so
// the sums do not depend on the order in which the pool adds them.
std::vector<Border> findBorders(const FineLevel& level, const PixelView& image, double contrast);

}  // namespace bptseg::refined

#endif
