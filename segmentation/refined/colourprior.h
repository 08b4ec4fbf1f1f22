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

// How foreground-like each colour is, from the colours of the scribbled
// pixels: with f and b the shares of the foreground and background scribbles
// in a bin, the bin's value is (f + e) / (f + b + 2e) in units of 1/65535,
// e a small share that leaves a bin neither kind touched at one half.
class ColourPrior {
public:
    static constexpr int kOne = 65535;

    // Histogram counts of foreground and background scribbles, kColourBins each.
    ColourPrior(const std::vector<std::int64_t>& foreground,
                const std::vector<std::int64_t>& background);

    int foregroundShare(int bin) const { return m_vShare[bin]; }

private:
    std::vector<std::uint16_t> m_vShare;
};

// The two histograms of one query's scribbles (labels 1 and 0 of a
// row-major grid over the photo), counted where the region map has a region.
struct ScribbleHistograms {
    std::vector<std::int64_t> foreground = std::vector<std::int64_t>(kColourBins);
    std::vector<std::int64_t> background = std::vector<std::int64_t>(kColourBins);
    std::int64_t foregroundPixels = 0;
    std::int64_t backgroundPixels = 0;
};

// Counts on the pool; integer sums, so every thread count gives the same.
ScribbleHistograms countScribbleColours(const PixelView& image, const signed char* labels,
                                        const std::uint16_t* regionMap);

}  // namespace bptseg::refined

#endif
