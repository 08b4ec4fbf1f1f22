#ifndef BPTSEG_SEGMENTATION_REFINED_COLOURPRIOR_H
#define BPTSEG_SEGMENTATION_REFINED_COLOURPRIOR_H

#include <cstdint>
#include <vector>

#include "segmentation/refined/pixelview.h"

namespace bptseg::refined {

// Bins of the colour histograms: 16 levels per channel.
constexpr int kColourBins = 16 * 16 * 16;

inline int colourBin(const E_RgbPel& p) {
    return (p.r >> 4) << 8 | (p.g >> 4) << 4 | (p.b >> 4);
}

// A kind's colours as shares of its pixels per bin (summing to one, or all
// zero for a kind without pixels).
using ColourShares = std::vector<double>;

// The shares of a histogram's counts, spread `smoothing` times over each
// bin's neighbours along every channel (weights 1/4, 1/2, 1/4; a bin on the
// edge keeps the share that would leave the cube), so that colours next to
// the ones a scribble touched lean its way too.
ColourShares sharesOf(const std::vector<std::int64_t>& counts, int smoothing = 0);

// How foreground-like each colour is: with f and b the shares of the
// foreground and background pixels in a bin, the bin's value is
// (f + e) / (f + b + 2e) in units of 1/65535, e a small share that leaves a
// bin neither kind touched at one half.
class ColourPrior {
public:
    static constexpr int kOne = 65535;

    ColourPrior(const ColourShares& foreground, const ColourShares& background);
    // Histogram counts of foreground and background pixels, kColourBins each.
    ColourPrior(const std::vector<std::int64_t>& foreground,
                const std::vector<std::int64_t>& background, int smoothing = 0);

    int foregroundShare(int bin) const { return m_vShare[bin]; }

private:
    std::vector<std::uint16_t> m_vShare;
};

// The two histograms of one query's scribbles (labels 1 and 0 of a
// row-major grid over the photo), counted where the region map has a region,
// in all and split in two halves of the photo that interleave as the black
// and white squares of a 4 x 4 board over it (to tell how well the colours
// of one half of the scribbles predict the other's).
struct ScribbleHistograms {
    std::vector<std::int64_t> foreground = std::vector<std::int64_t>(kColourBins);
    std::vector<std::int64_t> background = std::vector<std::int64_t>(kColourBins);
    std::vector<std::int64_t> halfForeground[2] = {std::vector<std::int64_t>(kColourBins),
                                                   std::vector<std::int64_t>(kColourBins)};
    std::vector<std::int64_t> halfBackground[2] = {std::vector<std::int64_t>(kColourBins),
                                                   std::vector<std::int64_t>(kColourBins)};
    std::int64_t foregroundPixels = 0;
    std::int64_t backgroundPixels = 0;
};

// Counts on the pool; integer sums, so every thread count gives the same.
ScribbleHistograms countScribbleColours(const PixelView& image, const signed char* labels,
                                        const std::uint16_t* regionMap);

}  // namespace bptseg::refined

#endif
