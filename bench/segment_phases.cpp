#include "segment_phases.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "binding/Image.h"
#include "segmentation/csemiautimgseg.h"
#include "timing.h"

const char* const kQuerySteps[kQueryStepCount] = {"labels", "query", "bytes"};

namespace {

using bench::Clock;

using bench::median;
using bench::msSince;

std::unique_ptr<CSemiAutImgSeg> build(const PngImage& image) {
    auto seg = std::make_unique<CSemiAutImgSeg>();
    seg->pre_segment(image.height, image.width, image.data.data());
    return seg;
}

// One query, step by step, with the facade's code translations at both ends.
void runQuery(CSemiAutImgSeg& seg, const PngImage& scribbles, Image<int>& labels,
              Image<int>& decisions, std::vector<unsigned char>& mask, double* ms) {
    const int w = scribbles.width;
    const int h = scribbles.height;
    Clock::time_point t = Clock::now();
    for (int r = 0; r < h; ++r) {
        const unsigned char* in = scribbles.data.data() + static_cast<size_t>(r) * w;
        for (int c = 0; c < w; ++c) {
            labels[r][c] = in[c] == 1 ? 1 : in[c] == 2 ? 0 : -1;
        }
    }
    ms[0] = msSince(t);
    seg.getMask(labels.rows.data(), decisions.rows.data());
    ms[1] = msSince(t);
    for (size_t i = 0; i < decisions.size; ++i) {
        const int v = decisions.data[i];
        mask[i] = v == 1 ? 1 : v == 0 ? 2 : 0;
    }
    ms[2] = msSince(t);
}

}  // namespace

void measureQuerySteps(const PngImage& image, const PngImage& scribbles, int queries, double* ms) {
    std::unique_ptr<CSemiAutImgSeg> seg = build(image);
    measureQuerySteps(*seg, scribbles, queries, ms);
}

void measureQuerySteps(CSemiAutImgSeg& seg, const PngImage& scribbles, int queries, double* ms) {
    Image<int> labels(scribbles.width, scribbles.height, false);
    Image<int> decisions(scribbles.width, scribbles.height, false);
    std::vector<unsigned char> mask(labels.size);
    std::vector<std::vector<double>> steps(kQueryStepCount);
    for (int q = 0; q < queries; ++q) {
        double one[kQueryStepCount] = {};
        runQuery(seg, scribbles, labels, decisions, mask, one);
        for (int i = 0; i < kQueryStepCount; ++i)
            steps[i].push_back(one[i]);
    }
    for (int i = 0; i < kQueryStepCount; ++i)
        ms[i] = median(steps[i]);
}
