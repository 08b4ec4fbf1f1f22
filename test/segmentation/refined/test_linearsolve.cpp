#include <gtest/gtest.h>

#include "segmentation/refined/linearsolve.h"

using namespace bptseg::refined;

TEST(LinearSolve, SolvesASmallCoupledSystem) {
    // 3 u0 - u1 = 2, -u1... : [3 -1 0; -1 3 -1; 0 -1 3] u = [2 1 2] gives u = 1.
    CouplingSystem s;
    s.diagonal = {3, 3, 3};
    s.rowStart = {0, 1, 3, 4};
    s.column = {1, 0, 2, 1};
    s.weight = {1, 1, 1, 1};
    s.rhs = {2, 1, 2};
    const std::vector<double> u = solveCouplingSystem(s, {0, 0, 0});
    ASSERT_EQ(u.size(), 3u);
    for (double v : u) {
        EXPECT_NEAR(v, 1.0, 1e-6);
    }
}

TEST(LinearSolve, AnExactStartAndAnEmptySystemStayAsTheyAre) {
    CouplingSystem s;
    s.diagonal = {2};
    s.rowStart = {0, 0};
    s.rhs = {1};
    EXPECT_EQ(solveCouplingSystem(s, {0.5}), std::vector<double>{0.5});
    EXPECT_TRUE(solveCouplingSystem(CouplingSystem(), {}).empty());
}
