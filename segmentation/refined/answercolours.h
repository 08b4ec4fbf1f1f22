#ifndef BPTSEG_SEGMENTATION_REFINED_ANSWERCOLOURS_H
#define BPTSEG_SEGMENTATION_REFINED_ANSWERCOLOURS_H

#include <cstdint>
#include <vector>

#include "segmentation/refined/colourprior.h"
#include "segmentation/refined/finelevel.h"
#include "segmentation/refined/pixelview.h"

namespace bptseg::refined {

// Full confidence of a region's answer, and the mark of a region whose
// pixels count by the exact answer each (one holding both kinds of scribble).
constexpr int kSureAnswer = 256;
constexpr int kByExactPixels = 0x7FFF;

// The colours of a photo as an answer splits it: every covered pixel adds
// its region's confidence (per region: kSureAnswer foreground .. 0 none ..
// -kSureAnswer background, or kByExactPixels) to the histogram of its kind.
struct AnswerHistograms {
    std::vector<std::int64_t> foreground = std::vector<std::int64_t>(kColourBins);
    std::vector<std::int64_t> background = std::vector<std::int64_t>(kColourBins);
};

// exact: the exact query's 1, 0, -1 per pixel, row-major. Counts on the
// pool; integer sums, so every thread count gives the same.
AnswerHistograms countAnswerColours(const FineLevel& level, const PixelView& image,
                                    const signed char* exact,
                                    const std::vector<int>& regionConfidence);

}  // namespace bptseg::refined

#endif
