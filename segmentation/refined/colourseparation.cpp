#include "segmentation/refined/colourseparation.h"

#include <cstdint>
#include <vector>

namespace bptseg::refined {

namespace {

// The mean own-kind share of one half's pixels of one kind, weighted by
// their count: adds to `sum` and `count`.
void scoreKind(const ColourPrior& prior, const std::vector<std::int64_t>& counts, bool foreground,
               double& sum, std::int64_t& count) {
    for (int b = 0; b < kColourBins; ++b) {
        if (counts[b] == 0) {
            continue;
        }
        const double share = static_cast<double>(prior.foregroundShare(b)) / ColourPrior::kOne;
        sum += counts[b] * (foreground ? share : 1.0 - share);
        count += counts[b];
    }
}

}  // namespace

double colourSeparation(const ScribbleHistograms& h, int smoothing) {
    double total = 0.0;
    int terms = 0;
    for (int test = 0; test < 2; ++test) {
        const int train = 1 - test;
        const ColourPrior prior(h.halfForeground[train], h.halfBackground[train], smoothing);
        bool trainHasBoth = false;
        {
            std::int64_t f = 0;
            std::int64_t g = 0;
            for (int b = 0; b < kColourBins; ++b) {
                f += h.halfForeground[train][b];
                g += h.halfBackground[train][b];
            }
            trainHasBoth = f > 0 && g > 0;
        }
        if (!trainHasBoth) {
            continue;
        }
        for (int kind = 0; kind < 2; ++kind) {
            double sum = 0.0;
            std::int64_t count = 0;
            scoreKind(prior, kind == 0 ? h.halfForeground[test] : h.halfBackground[test], kind == 0,
                      sum, count);
            if (count > 0) {
                total += sum / count;
                ++terms;
            }
        }
    }
    return terms == 0 ? -1.0 : total / terms;
}

double separationFactor(double separation, double low, double high) {
    if (separation < 0.0 || !(high > low)) {
        return 1.0;
    }
    if (separation <= low) {
        return 0.0;
    }
    if (separation >= high) {
        return 1.0;
    }
    return (separation - low) / (high - low);
}

}  // namespace bptseg::refined
