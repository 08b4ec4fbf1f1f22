#include "segment_phases.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "segmentation/csemiautimgseg.h"
#include "storage/runtime/threadpool.h"
#include "timing.h"

const char* const kQuerySteps[kQueryStepCount] = {"labels",  "lists",  "up",    "zones",
                                                  "records", "leaves", "sums",  "neighbours",
                                                  "decide",  "write",  "edges", "bytes"};

namespace {

using bench::Clock;

using bench::median;
using bench::msSince;

int stepIndex(const char* step) {
    for (int i = 0; i < kQueryStepCount; ++i) {
        if (std::strcmp(kQuerySteps[i], step) == 0)
            return i;
    }
    return -1;
}

// One query as the facade runs it (translations in the mask buffer at both
// ends), with the time of each step of the road between them.
void runQuery(CSemiAutImgSeg& seg, const PngImage& scribbles, std::vector<unsigned char>& mask,
              double* ms) {
    const std::size_t n = mask.size();
    Clock::time_point t = Clock::now();
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char code = scribbles.data[i];
        mask[i] = static_cast<unsigned char>(code == 1 ? 1 : code == 2 ? 0 : -1);
    }
    ms[0] = msSince(t);
    t = Clock::now();
    seg.queryStepObserver = [&](const char* step) {
        const int i = stepIndex(step);
        if (i >= 0)
            ms[i] = msSince(t);
    };
    signed char* grid = reinterpret_cast<signed char*>(mask.data());
    seg.answerOnBlockTree(grid, grid);
    seg.queryStepObserver = nullptr;
    t = Clock::now();
    for (std::size_t i = 0; i < n; ++i) {
        const int v = grid[i];
        mask[i] = static_cast<unsigned char>(v == 1 ? 1 : v == 0 ? 2 : 0);
    }
    ms[kQueryStepCount - 1] = msSince(t);
}

void measureSteps(CSemiAutImgSeg& seg, const PngImage& scribbles, int queries, double* ms) {
    std::vector<unsigned char> mask(static_cast<std::size_t>(scribbles.width) * scribbles.height);
    std::vector<std::vector<double>> steps(kQueryStepCount);
    for (int q = 0; q < queries; ++q) {
        double one[kQueryStepCount] = {};
        runQuery(seg, scribbles, mask, one);
        for (int i = 0; i < kQueryStepCount; ++i)
            steps[i].push_back(one[i]);
    }
    for (int i = 0; i < kQueryStepCount; ++i)
        ms[i] = median(steps[i]);
}

}  // namespace

void measureQuerySteps(CSemiAutImgSeg& seg, const PngImage& scribbles, int queries, double* ms,
                       double* oneThread) {
    measureSteps(seg, scribbles, queries, ms);
    if (oneThread != nullptr) {
        setPoolThreadCount(1);
        measureSteps(seg, scribbles, queries, oneThread);
        setPoolThreadCount(0);
    }
}
