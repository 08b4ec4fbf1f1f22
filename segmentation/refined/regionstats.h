#ifndef BPTSEG_SEGMENTATION_REFINED_REGIONSTATS_H
#define BPTSEG_SEGMENTATION_REFINED_REGIONSTATS_H

#include <cstdint>
#include <vector>

#include "segmentation/refined/colourprior.h"
#include "segmentation/refined/finelevel.h"
#include "segmentation/refined/pixelview.h"

namespace bptseg::refined {

// What one query knows of one region of the fine level: its scribbles, the
// exact query's answer on its pixels, and the sum of its pixels' colour
// prior (units of 1/ColourPrior::kOne).
struct RegionStats {
    std::int64_t foregroundScribbles = 0;
    std::int64_t backgroundScribbles = 0;
    std::int64_t exactForeground = 0;
    std::int64_t exactBackground = 0;
    std::int64_t colour = 0;
};

// One pass over the covered pixels on the pool; integer sums, so every
// thread count gives the same. labels: 1, 0, -1 per pixel; exact: the exact
// query's 1, 0, -1 per pixel (row-major, the photo's extents).
std::vector<RegionStats> gatherRegionStats(const FineLevel& level, const PixelView& image,
                                           const signed char* labels, const signed char* exact,
                                           const ColourPrior& prior);

// The sum of every region's colour prior alone, as RegionStats::colour, for
// a prior made anew within the query.
std::vector<std::int64_t> gatherRegionColours(const FineLevel& level, const PixelView& image,
                                              const ColourPrior& prior);

}  // namespace bptseg::refined

#endif
