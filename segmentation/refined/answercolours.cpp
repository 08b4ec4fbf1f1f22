#include "segmentation/refined/answercolours.h"

#include <cstddef>
#include <utility>

#include "segmentation/refined/regionpixels.h"

namespace bptseg::refined {

AnswerHistograms countAnswerColours(const FineLevel& level, const PixelView& image,
                                    const signed char* exact,
                                    const std::vector<int>& regionConfidence) {
    std::vector<AnswerHistograms> perWorker(kPoolMaxThreads);
    forEachRegionPixel(level, image, [&](int worker, std::size_t at, int r, const E_RgbPel& pel) {
        int c = regionConfidence[r];
        if (c == kByExactPixels) {
            const int decided = exact[at];
            c = decided == 1 ? kSureAnswer : (decided == 0 ? -kSureAnswer : 0);
        }
        AnswerHistograms& h = perWorker[worker];
        const int bin = colourBin(pel);
        if (c > 0) {
            h.foreground[bin] += c;
        } else if (c < 0) {
            h.background[bin] -= c;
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
