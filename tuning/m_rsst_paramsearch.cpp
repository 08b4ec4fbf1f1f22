#include <cmath>
#include <cstdio>
#include <vector>

#include "rsst/m_rsst.h"
#include "tuning/tuning_file.h"

// Grid search for the parameters of a curve that weights a link's colour cost
// by a third measure, from files of labelled link examples: "good.txt" holds
// links that should merge, "bad.txt" links that should not, as triples
// (weight, cost, measure); a triple of three zeros ends the links of one image.

namespace {

constexpr size_t kMaxExamples = 100000;

struct Examples {
    std::vector<float> weight;
    std::vector<float> cost;
    std::vector<float> measure;
    // Entry k: index of the first example of image k; the last entry ends the
    // last image. Entry 0 is 0.
    std::vector<int> imageStart{0};

    int images() const { return static_cast<int>(imageStart.size()) - 1; }
};

bool readExamples(const char* path, Examples& examples) {
    TuningFile file = openTuningFile(path, "r");
    if (file == nullptr) {
        return false;
    }
    float w = 0.0f;
    float v = 0.0f;
    float x = 0.0f;
    while (examples.cost.size() < kMaxExamples &&
           std::fscanf(file.get(), "%f%f%f", &w, &v, &x) == 3) {
        if (w == 0.0f && v == 0.0f && x == 0.0f) {
            examples.imageStart.push_back(static_cast<int>(examples.cost.size()));
            continue;
        }
        examples.weight.push_back(w);
        examples.cost.push_back(v);
        examples.measure.push_back(x);
    }
    return true;
}

// Mean over the images of the weighted share of (good, bad) pairs that the
// costs order wrongly (the good link costlier than the bad one). Lower is
// better.
double quality(const Examples& good, const std::vector<float>& goodCost, const Examples& bad,
               const std::vector<float>& badCost) {
    const int images = good.images();
    double total = 0.0;
    for (int k = 0; k < images; ++k) {
        const int goodBegin = good.imageStart[k];
        const int goodEnd = good.imageStart[k + 1];
        const int badBegin = bad.imageStart[k];
        const int badEnd = bad.imageStart[k + 1];
        double wrong = 0.0;
        for (int m = goodBegin; m < goodEnd; ++m) {
            for (int f = badBegin; f < badEnd; ++f) {
                if (goodCost[m] > badCost[f]) {
                    wrong += bad.weight[f];
                }
            }
        }
        const double pairs =
            static_cast<double>(badEnd - badBegin) * static_cast<double>(goodEnd - goodBegin);
        total += wrong / pairs;
    }
    return total / images;
}

struct CurveParameters {
    double p0;
    double p1;
    double p2;
};

// Rises from p1 at 0 through 1 at p0 to 1 / p1 from 2 p0 on.
double weightCurve(double x, const CurveParameters& p) {
    if (x < 0.0) {
        return p.p1;
    }
    if (x < p.p0) {
        return 1.0 + (1.0 - p.p1) * (std::pow(x / p.p0, p.p2) - 1.0);
    }
    if (x < 2.0 * p.p0) {
        return 1.0 / (1.0 + (1.0 - p.p1) * (std::pow(2.0 - x / p.p0, p.p2) - 1.0));
    }
    return 1.0 / p.p1;
}

std::vector<float> weightedCosts(const Examples& examples, const CurveParameters& p) {
    std::vector<float> costs(examples.cost.size());
    for (size_t i = 0; i < costs.size(); ++i) {
        costs[i] = static_cast<float>(examples.cost[i] / weightCurve(examples.measure[i], p));
    }
    return costs;
}

// The inverse weight sampled from 0 in steps of 0.01 up to 1.
void writeCurve(const CurveParameters& p) {
    TuningFile file = openTuningFile("prob2.txt", "w");
    if (file == nullptr) {
        return;
    }
    for (double x = 0.0; x <= 1.0; x += 0.01) {
        std::fprintf(file.get(), "\n%f %f", x, 1.0 / weightCurve(x, p));
    }
}

}  // namespace

void M_RSST::findOptimumMapping() {
    Examples bad;
    Examples good;
    if (!readExamples("bad.txt", bad) || !readExamples("good.txt", good)) {
        std::fprintf(stderr, "\nERROR! FILE COULD NOT BE CREATED!");
        return;
    }
    const int images = good.images();
    std::fprintf(stderr, "\n Number Of Dumped Images = %d", images);
    // Pairs are formed image by image, so both files must end the same number
    // of images; anything else would pair links of different images.
    if (bad.images() != images) {
        std::fprintf(stderr,
                     "\nERROR! findOptimumMapping(), bad.txt and good.txt hold different "
                     "numbers of images!");
        return;
    }
    for (int j = 1; j <= images; ++j) {
        std::fprintf(stderr, "\n l_lastGood4Image[%d] = %d, l_lastBad4Image[%d] = %d", j,
                     good.imageStart[j], j, bad.imageStart[j]);
    }
    double bestQuality = quality(good, good.cost, bad, bad.cost);
    std::fprintf(stderr, "\nQUALITY FOR COLOR [AVG]: l_bestQuality=%5.5f", bestQuality);

    bestQuality = 1.0;
    const double p0Values[] = {0.012, 0.012 + 0.001};
    const double p1Values[] = {0.01, 0.02, 0.03, 0.04, 0.05};
    const double p2Values[] = {3.0, 4.0, 5.0, 6.0};
    for (double p0 : p0Values) {
        for (double p1 : p1Values) {
            for (double p2 : p2Values) {
                const CurveParameters p{p0, p1, p2};
                const double q = quality(good, weightedCosts(good, p), bad, weightedCosts(bad, p));
                if (q < bestQuality) {
                    std::fprintf(stderr,
                                 "\n\tFOUND BETTER PAR: l_best_p0=%5.5f, l_best_p1=%5.5f, "
                                 "l_best_p2=%7.7f, l_bestQuality=%7.7f",
                                 p0, p1, p2, q);
                    writeCurve(p);
                    bestQuality = q;
                }
            }
        }
    }
}
