// The fraction of a pass whose work per piece changes: exact for a steady
// rate, never decreasing and revised when the rate changes, 1 at the end.

#include "storage/runtime/workprogress.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using bptseg::WorkProgress;

// Runs `pieces` pieces whose work is workOf(piece), updating every `step`
// pieces; returns the fraction after each update.
std::vector<double> run(int pieces, int step, const std::function<double(int)>& workOf) {
    WorkProgress progress(pieces);
    std::vector<double> fractions;
    double work = 0;
    for (int p = 0; p < pieces; ++p) {
        work += workOf(p);
        if ((p + 1) % step == 0 || p + 1 == pieces) {
            fractions.push_back(progress.update(p + 1, work));
        }
    }
    return fractions;
}

TEST(WorkProgress, ASteadyRateGivesThePiecesDone) {
    const std::vector<double> f = run(1000, 10, [](int) { return 7.0; });
    for (std::size_t k = 0; k < f.size(); ++k) {
        EXPECT_NEAR(f[k], (10.0 * (k + 1)) / 1000, 1e-12) << k;
    }
}

// Whatever the work does, the fraction never goes back, stays below 1 while
// pieces are left and is 1 after the last.
TEST(WorkProgress, NeverDecreasesAndEndsAtOne) {
    const std::function<double(int)> profiles[] = {
        [](int p) { return p < 100 ? 500.0 : 5.0; },              // heavy first tenth
        [](int p) { return p < 300 || p > 500 ? 5.0 : 5000.0; },  // a burst in the middle
        [](int p) { return 1.0 + p; },                            // growing
        [](int p) { return p % 97 == 0 ? 10000.0 : 1.0; },        // rare huge pieces
        [](int p) { return p < 990 ? 1.0 : 1e6; },                // the end costs most
    };
    for (const auto& workOf : profiles) {
        const std::vector<double> f = run(1000, 7, workOf);
        for (std::size_t k = 1; k < f.size(); ++k) {
            EXPECT_GE(f[k], f[k - 1]) << k;
        }
        for (std::size_t k = 0; k + 1 < f.size(); ++k) {
            EXPECT_LT(f[k], 1.0) << k;
        }
        EXPECT_EQ(f.back(), 1.0);
    }
}

// While the work per piece is a hundred times what it was, the fraction
// follows the work, not the pieces: a tenth of the pieces at the new rate
// moves it by far more than a tenth of what was left before the change.
TEST(WorkProgress, ExpensivePiecesMoveTheFractionByTheirWork) {
    WorkProgress progress(10000);
    double work = 0;
    int piece = 0;
    auto advance = [&](int pieces, double each) {
        for (int k = 0; k < pieces; k += 10) {
            piece += 10;
            work += 10 * each;
            progress.update(piece, work);
        }
    };
    advance(1000, 1);  // steady: 10 % of the pieces, 10 %
    EXPECT_NEAR(progress.fraction(), 0.1, 1e-12);
    advance(1000, 100);
    // 10 % more of the pieces; counting pieces would give 0.2. With the rate
    // revised to 100 the second tenth is most of what is now known.
    const double after = progress.fraction();
    EXPECT_GT(after, 0.15);
    // Back to cheap pieces: once the rate has been revised down (five
    // windows), the fraction goes on linearly to 1 over the pieces left.
    advance(1000, 1);
    const double before = progress.fraction();
    advance(1000, 1);
    const double linear = (1 - before) * 1000 / 7000;
    EXPECT_NEAR(progress.fraction() - before, linear, 0.2 * linear);
    EXPECT_EQ(progress.update(10000, work + 6000), 1.0);
}

// A burst of pieces a thousand times dearer, a fifth of them, holds nearly
// all of the work: priced at the recent rate, the pieces left would keep the
// fraction almost still through it (a third of what was left); with the
// burst taken to last at most kBurst times the work done, the fraction moves
// through most of what was left while the burst goes on.
TEST(WorkProgress, ABurstMovesTheFractionWhileItLasts) {
    WorkProgress progress(10000);
    double work = 0;
    double atStart = 0;
    for (int p = 10; p <= 4000; p += 10) {
        work += 10 * (p > 2000 ? 1000.0 : 1.0);
        progress.update(p, work);
        if (p == 2000) {
            atStart = progress.fraction();
        }
    }
    EXPECT_NEAR(atStart, 0.2, 1e-12);
    EXPECT_GT(progress.fraction() - atStart, 0.6 * (1 - atStart));
    EXPECT_LT(progress.fraction(), 1.0);
}

TEST(WorkProgress, UpdatesWithoutNewWorkOrPiecesChangeNothing) {
    WorkProgress progress(100);
    progress.update(10, 50);
    const double f = progress.fraction();
    EXPECT_EQ(progress.update(10, 50), f);
    EXPECT_EQ(progress.update(12, 50), f);  // pieces without work: kept for the next update
    EXPECT_EQ(progress.update(12, 50), f);
    EXPECT_GT(progress.update(14, 60), f);
    EXPECT_EQ(progress.update(100, 60), 1.0);
    EXPECT_EQ(WorkProgress(0).update(0, 0), 1.0);
}

}  // namespace
