#include "segmentation/refined/colourprior.h"

#include <cmath>
#include <cstddef>
#include <utility>

#include "segmentation/refined/finelevel.h"
#include "storage/runtime/threadpool.h"

namespace bptseg::refined {

namespace {

// The share of a kind's pixels that a bin none of them fell in is taken to
// hold, against the colour noise of small scribbles.
constexpr double kEmptyShare = 1e-4;

constexpr int kLevels = 16;
// Distance between neighbouring bins along each channel: blue, green, red.
constexpr int kStrides[3] = {1, kLevels, kLevels* kLevels};

// One pass of the 1/4, 1/2, 1/4 spread along one channel.
void spreadAlong(ColourShares& shares, int stride) {
    const ColourShares before = shares;
    for (int bin = 0; bin < kColourBins; ++bin) {
        const int level = (bin / stride) % kLevels;
        const double here = before[bin];
        const double below = level > 0 ? before[bin - stride] : here;
        const double above = level < kLevels - 1 ? before[bin + stride] : here;
        shares[bin] = 0.25 * below + 0.5 * here + 0.25 * above;
    }
}

}  // namespace

ColourShares sharesOf(const std::vector<std::int64_t>& counts, int smoothing) {
    ColourShares shares(kColourBins, 0.0);
    std::int64_t total = 0;
    for (int b = 0; b < kColourBins; ++b) {
        total += counts[b];
    }
    if (total == 0) {
        return shares;
    }
    for (int b = 0; b < kColourBins; ++b) {
        shares[b] = static_cast<double>(counts[b]) / total;
    }
    for (int pass = 0; pass < smoothing; ++pass) {
        for (int stride : kStrides) {
            spreadAlong(shares, stride);
        }
    }
    return shares;
}

ColourPrior::ColourPrior(const ColourShares& foreground, const ColourShares& background)
    : m_vShare(kColourBins) {
    for (int b = 0; b < kColourBins; ++b) {
        const double f = foreground[b];
        const double g = background[b];
        const double share = (f + kEmptyShare) / (f + g + 2 * kEmptyShare);
        m_vShare[b] = static_cast<std::uint16_t>(std::lround(share * kOne));
    }
}

ColourPrior::ColourPrior(const std::vector<std::int64_t>& foreground,
                         const std::vector<std::int64_t>& background, int smoothing)
    : ColourPrior(sharesOf(foreground, smoothing), sharesOf(background, smoothing)) {}

ScribbleHistograms countScribbleColours(const PixelView& image, const signed char* labels,
                                        const std::uint16_t* regionMap) {
    const std::size_t columns = static_cast<std::size_t>(image.columns);
    const std::size_t rows = static_cast<std::size_t>(image.rows);
    // The board's squares: a quarter of the photo's extents each way.
    std::vector<unsigned char> columnHalf(columns);
    for (std::size_t y = 0; y < columns; ++y) {
        columnHalf[y] = static_cast<unsigned char>((4 * y / columns) & 1);
    }
    std::vector<ScribbleHistograms> perWorker(kPoolMaxThreads);
    parallelForRange(image.rows, rowsPerBand(image.columns),
                     [&](int worker, std::size_t begin, std::size_t end) {
                         ScribbleHistograms& h = perWorker[worker];
                         for (std::size_t x = begin; x < end; ++x) {
                             const signed char* row = labels + x * columns;
                             const std::uint16_t* regions = regionMap + x * columns;
                             const int rowHalf = static_cast<int>((4 * x / rows) & 1);
                             for (std::size_t y = 0; y < columns; ++y) {
                                 const int label = row[y];
                                 if ((label != 1 && label != 0) || regions[y] == kNoRegion) {
                                     continue;
                                 }
                                 const int bin = colourBin(image.rgb[x][y]);
                                 const int half = rowHalf ^ columnHalf[y];
                                 if (label == 1) {
                                     ++h.foreground[bin];
                                     ++h.halfForeground[half][bin];
                                     ++h.foregroundPixels;
                                 } else {
                                     ++h.background[bin];
                                     ++h.halfBackground[half][bin];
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
            for (int half = 0; half < 2; ++half) {
                total.halfForeground[half][b] += h.halfForeground[half][b];
                total.halfBackground[half][b] += h.halfBackground[half][b];
            }
        }
        total.foregroundPixels += h.foregroundPixels;
        total.backgroundPixels += h.backgroundPixels;
    }
    return total;
}

}  // namespace bptseg::refined
