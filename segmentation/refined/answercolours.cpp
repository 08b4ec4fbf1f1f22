#include "segmentation/refined/answercolours.h"

#include <cstddef>
#include <utility>

#include "storage/runtime/threadpool.h"

namespace bptseg::refined {

AnswerHistograms countAnswerColours(const FineLevel& level, const PixelView& image,
                                    const signed char* exact,
                                    const std::vector<int>& regionConfidence) {
    const std::size_t columns = static_cast<std::size_t>(image.columns);
    std::vector<AnswerHistograms> perWorker(kPoolMaxThreads);
    parallelForRange(image.rows, rowsPerBand(image.columns),
                     [&](int worker, std::size_t begin, std::size_t end) {
                         AnswerHistograms& h = perWorker[worker];
                         for (std::size_t x = begin; x < end; ++x) {
                             const std::size_t at = x * columns;
                             const std::uint16_t* map = level.map() + at;
                             const E_RgbPel* rgb = image.rgb[x];
                             for (std::size_t y = 0; y < columns; ++y) {
                                 const int r = map[y];
                                 if (r == kNoRegion) {
                                     continue;
                                 }
                                 int c = regionConfidence[r];
                                 if (c == kByExactPixels) {
                                     const int decided = exact[at + y];
                                     c = decided == 1 ? kSureAnswer
                                                      : (decided == 0 ? -kSureAnswer : 0);
                                 }
                                 const int bin = colourBin(rgb[y]);
                                 if (c > 0) {
                                     h.foreground[bin] += c;
                                 } else if (c < 0) {
                                     h.background[bin] -= c;
                                 }
                             }
                         }
                     });
    AnswerHistograms total = std::move(perWorker[0]);
    for (int w = 1; w < kPoolMaxThreads; ++w) {
        for (int b = 0; b < kColourBins; ++b) {
            total.foreground[b] += perWorker[w].foreground[b];
            total.background[b] += perWorker[w].background[b];
        }
    }
    return total;
}

}  // namespace bptseg::refined
