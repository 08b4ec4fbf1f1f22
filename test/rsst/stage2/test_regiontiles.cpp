#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "rsst/stage2/regiontiles.h"

namespace {

using PixelRun = RegionRuns::Run;

// Column runs of the pixels of a width x height picture for which inside(x, y).
template <class Inside>
std::vector<PixelRun> runsOf(int width, int height, Inside inside) {
    std::vector<PixelRun> runs;
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height;) {
            if (!inside(x, y)) {
                ++y;
                continue;
            }
            int y1 = y + 1;
            while (y1 < height && inside(x, y1)) {
                ++y1;
            }
            runs.push_back(PixelRun{x, y, y1});
            y = y1;
        }
    }
    return runs;
}

bool nearAny(const std::vector<PixelRun>& runs, int x, int y, int reach) {
    for (const PixelRun& run : runs) {
        if (std::abs(run.x - x) <= reach && run.y0 <= y + reach && run.y1 - 1 >= y - reach) {
            return true;
        }
    }
    return false;
}

// "No" must be certain: every point that has a pixel of the region within
// the reach is answered "maybe", for reaches that do and do not divide the
// tiles evenly, regions touching the picture's edges, and points all over
// (and beyond) the first region's window.
TEST(RegionTiles, NoIsCertain) {
    const int width = 97;
    const int height = 61;
    auto blob = [](int x, int y) { return (x - 30) * (x - 30) + 2 * (y - 20) * (y - 20) < 150; };
    auto ring = [&](int x, int y) { return !blob(x, y) && ((x * 7 + y * 3) % 11 < 4); };
    const std::vector<PixelRun> first = runsOf(width, height, blob);
    const std::vector<PixelRun> second = runsOf(width, height, ring);
    for (const int reach : {1, 2, 3, 6, 11, 40}) {
        const RegionTiles tiles(first, second, reach);
        int no = 0;
        for (int x = 0; x < width; ++x) {
            for (int y = 0; y < height; ++y) {
                const bool near = nearAny(first, x, y, reach);
                if (near) {
                    ASSERT_TRUE(tiles.maybeNearFirst(x, y)) << x << "," << y << " reach " << reach;
                }
                no += !tiles.maybeNearFirst(x, y);
                // The second region is asked about only for pixels of the first.
                if (blob(x, y) && nearAny(second, x, y, reach)) {
                    ASSERT_TRUE(tiles.maybeNearSecond(x, y)) << x << "," << y << " reach " << reach;
                }
            }
        }
        // And it does say "no" where the region is far.
        if (reach < 11) {
            EXPECT_GT(no, width * height / 2) << reach;
        }
    }
}

TEST(RegionTiles, AnEmptyFirstRegionIsNearNothing) {
    const std::vector<PixelRun> none;
    const std::vector<PixelRun> some = {PixelRun{3, 0, 5}};
    const RegionTiles tiles(none, some, 4);
    EXPECT_FALSE(tiles.maybeNearFirst(3, 2));
    EXPECT_FALSE(tiles.maybeNearSecond(3, 2));
}

}  // namespace
