/*
 * Turns two digests of one case into readable difference lines. Hashes are compared for equality,
 * while the two lists of stage-2 statistics are compared value by value within a tolerance. An
 * empty result means agreement.
 */
#include "golden_compare.h"

#include <cmath>
#include <sstream>

#include "golden_file.h"

namespace {

constexpr double kStatTolerance = 1e-9;

void compareExact(std::vector<std::string>& out, std::uint64_t want, std::uint64_t got,
                  const char* what) {
    if (want != got) {
        out.push_back(std::string(what) + ": " + digestHex(got) + ", golden " + digestHex(want));
    }
}

void compareClose(std::vector<std::string>& out, const std::vector<double>& want,
                  const std::vector<double>& got, const char* what) {
    // Lists of different length give one line and no comparison by index, which could run past the
    // shorter one.
    if (got.size() != want.size()) {
        out.push_back(std::string(what) + ": " + std::to_string(got.size()) + " values, golden " +
                      std::to_string(want.size()));
        return;
    }
    for (std::size_t i = 0; i < want.size(); ++i) {
        // The tolerance is relative above magnitude 1 and absolute below it: a golden 250 allows
        // 2.5e-7, a golden 0.001 allows 1e-9.
        const double scale = std::fabs(want[i]) > 1.0 ? std::fabs(want[i]) : 1.0;
        // A NaN compares false with everything, so a golden NaN needs its own test. A NaN against
        // a golden number fails the comparison and is reported.
        const bool agree = std::isnan(want[i])
                               ? std::isnan(got[i])
                               : std::fabs(got[i] - want[i]) <= kStatTolerance * scale;
        if (!agree) {
            std::ostringstream line;
            // The default six digits could print two differing values alike.
            line.precision(17);
            line << what << "[" << i << "]: " << got[i] << ", golden " << want[i];
            out.push_back(line.str());
        }
    }
}

}  // namespace

std::vector<std::string> goldenDifferences(const PipelineDigest& want, const PipelineDigest& got) {
    std::vector<std::string> out;
    compareExact(out, want.luv, got.luv, "L*u*v* planes");
    compareExact(out, want.stage1, got.stage1, "stage-1 merge costs");
    compareExact(out, want.heap, got.heap, "heap and regions after stage 1");
    compareExact(out, want.tree, got.tree, "tree nodes");
    compareExact(out, want.masks, got.masks, "mask bytes");
    compareExact(out, want.stage2, got.stage2, "stage-2 merge costs and size ratios");
    compareClose(out, want.colVariat, got.colVariat, "colour variation");
    compareClose(out, want.contrast, got.contrast, "contrast");
    return out;
}
