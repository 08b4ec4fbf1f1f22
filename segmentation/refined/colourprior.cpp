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

// One pass of weights 1, 2, 1 along each of the three channels, in integers.
std::vector<std::int64_t> smoothed(std::vector<std::int64_t> counts) {
    std::vector<std::int64_t> next(kColourBins);
    for (int stride : {1, 16, 256}) {
        for (int b = 0; b < kColourBins; ++b) {
            const int level = b / stride % 16;
            std::int64_t sum = 2 * counts[b];
            sum += level > 0 ? counts[b - stride] : 0;
            sum += level < 15 ? counts[b + stride] : 0;
            next[b] = sum;
        }
        counts.swap(next);
    }
    return counts;
}

}  // namespace

std::vector<double> sharesOf(std::vector<std::int64_t> counts, int spread) {
    for (int i = 0; i < spread; ++i) {
        counts = smoothed(std::move(counts));
    }
    std::int64_t total = 0;
    for (std::int64_t c : counts) {
        total += c;
    }
    std::vector<double> shares(kColourBins, 0.0);
    for (int b = 0; total > 0 && b < kColourBins; ++b) {
        shares[b] = static_cast<double>(counts[b]) / total;
    }
    return shares;
}

ColourPrior::ColourPrior(const std::vector<std::int64_t>& foreground,
                         const std::vector<std::int64_t>& background, int spread)
    : ColourPrior(foreground, background, foreground, background, 0.0, spread) {}

ColourPrior::ColourPrior(const std::vector<std::int64_t>& foreground,
                         const std::vector<std::int64_t>& background,
                         const std::vector<std::int64_t>& answerForeground,
                         const std::vector<std::int64_t>& answerBackground, double answerShare,
                         int spread)
    : m_vShare(kColourBins) {
    const std::vector<double> fs = sharesOf(foreground, spread);
    const std::vector<double> bs = sharesOf(background, spread);
    const std::vector<double> fa = sharesOf(answerForeground, spread);
    const std::vector<double> ba = sharesOf(answerBackground, spread);
    for (int b = 0; b < kColourBins; ++b) {
        const double f = (1.0 - answerShare) * fs[b] + answerShare * fa[b];
        const double g = (1.0 - answerShare) * bs[b] + answerShare * ba[b];
        const double share = (f + kEmptyShare) / (f + g + 2 * kEmptyShare);
        m_vShare[b] = static_cast<std::uint16_t>(std::lround(share * kOne));
    }
}

ScribbleHistograms countScribbleColours(const PixelView& image, const signed char* labels,
                                        const signed char* answer, const std::uint16_t* regionMap) {
    const std::size_t columns = static_cast<std::size_t>(image.columns);
    std::vector<ScribbleHistograms> perWorker(kPoolMaxThreads);
    parallelForRange(image.rows, rowsPerBand(image.columns),
                     [&](int worker, std::size_t begin, std::size_t end) {
                         ScribbleHistograms& h = perWorker[worker];
                         for (std::size_t x = begin; x < end; ++x) {
                             const signed char* row = labels + x * columns;
                             const signed char* decided = answer + x * columns;
                             const std::uint16_t* regions = regionMap + x * columns;
                             for (std::size_t y = 0; y < columns; ++y) {
                                 if (regions[y] == kNoRegion) {
                                     continue;
                                 }
                                 const int bin = colourBin(image.rgb[x][y]);
                                 h.answerForeground[bin] += decided[y] == 1;
                                 h.answerBackground[bin] += decided[y] == 0;
                                 const int label = row[y];
                                 if (label != 1 && label != 0) {
                                     continue;
                                 }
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
            total.answerForeground[b] += h.answerForeground[b];
            total.answerBackground[b] += h.answerBackground[b];
        }
        total.foregroundPixels += h.foregroundPixels;
        total.backgroundPixels += h.backgroundPixels;
    }
    return total;
}

}  // namespace bptseg::refined
