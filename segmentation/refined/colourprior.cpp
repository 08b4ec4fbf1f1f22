#include "segmentation/refined/colourprior.h"

#include <cmath>
#include <cstddef>
#include <utility>

#include "segmentation/refined/finelevel.h"
#include "storage/runtime/threadpool.h"

namespace bptseg::refined {

namespace {

// The share of a kind's scribbles that a bin no scribble fell in is taken to
// hold, against the colour noise of small scribbles.
constexpr double kEmptyShare = 1e-4;

}  // namespace

ColourPrior::ColourPrior(const std::vector<std::int64_t>& foreground,
                         const std::vector<std::int64_t>& background)
    : m_vShare(kColourBins) {
    std::int64_t fgTotal = 0;
    std::int64_t bgTotal = 0;
    for (int b = 0; b < kColourBins; ++b) {
        fgTotal += foreground[b];
        bgTotal += background[b];
    }
    for (int b = 0; b < kColourBins; ++b) {
        const double f = fgTotal > 0 ? static_cast<double>(foreground[b]) / fgTotal : 0.0;
        const double g = bgTotal > 0 ? static_cast<double>(background[b]) / bgTotal : 0.0;
        const double share = (f + kEmptyShare) / (f + g + 2 * kEmptyShare);
        m_vShare[b] = static_cast<std::uint16_t>(std::lround(share * kOne));
    }
}

ScribbleHistograms countScribbleColours(const PixelView& image, const signed char* labels,
                                        const std::uint16_t* regionMap) {
    const std::size_t columns = static_cast<std::size_t>(image.columns);
    std::vector<ScribbleHistograms> perWorker(kPoolMaxThreads);
    parallelForRange(image.rows, rowsPerBand(image.columns),
                     [&](int worker, std::size_t begin, std::size_t end) {
                         ScribbleHistograms& h = perWorker[worker];
                         for (std::size_t x = begin; x < end; ++x) {
                             const signed char* row = labels + x * columns;
                             const std::uint16_t* regions = regionMap + x * columns;
                             for (std::size_t y = 0; y < columns; ++y) {
                                 const int label = row[y];
                                 if ((label != 1 && label != 0) || regions[y] == kNoRegion) {
                                     continue;
                                 }
                                 const int bin = colourBin(image.rgb[x][y]);
                                 if (label == 1) {
                                     ++h.foreground[bin];
                                     ++h.foregroundPixels;
                                 } else {
                                     ++h.background[bin];
                                     ++h.backgroundPixels;
                                 }
                             }
                         }
                     });
    // Integer sums: the order in which the workers are added changes nothing.
    ScribbleHistograms total = std::move(perWorker[0]);
    for (int w = 1; w < kPoolMaxThreads; ++w) {
        const ScribbleHistograms& h = perWorker[w];
        for (int b = 0; b < kColourBins; ++b) {
            total.foreground[b] += h.foreground[b];
            total.background[b] += h.background[b];
        }
        total.foregroundPixels += h.foregroundPixels;
        total.backgroundPixels += h.backgroundPixels;
    }
    return total;
}

}  // namespace bptseg::refined
