#ifndef BPTSEG_SEGMENTATION_REFINED_LINEARSOLVE_H
#define BPTSEG_SEGMENTATION_REFINED_LINEARSOLVE_H

#include <vector>

namespace bptseg::refined {

// A symmetric positive definite system A u = b with A = D - W: D the diagonal,
// W >= 0 the couplings, row by row (compressed rows: the couplings of row i
// are entries rowStart[i] .. rowStart[i + 1] - 1 of column and weight).
struct CouplingSystem {
    std::vector<double> diagonal;
    std::vector<int> rowStart{0};
    std::vector<int> column;
    std::vector<double> weight;
    std::vector<double> rhs;

    int size() const { return static_cast<int>(diagonal.size()); }
};

// Conjugate gradients preconditioned by the diagonal, from `start`, until the
// residual falls below `tolerance` times that of the right-hand side or after
// `maxIterations`. Runs on one thread in a fixed order: the same bits every
// time. The systems are small (one unknown per region of the fine level).
std::vector<double> solveCouplingSystem(const CouplingSystem& system, std::vector<double> start,
                                        double tolerance = 1e-7, int maxIterations = 1000);

}  // namespace bptseg::refined

#endif
