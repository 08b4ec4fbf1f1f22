// A flat photo (one colour everywhere) is merged in no particular order, and
// its tree hangs a zone off nearly every node on the paths of the scribbles:
// two plain strokes on a flat 0.5 MP photo make 16888 zones, more than a
// fixed table of 15000 zone records held, which made every query on it fail
// (bench/query_shapes_bench.cpp measures that photo). Here a smaller photo
// with dotted strokes makes as many. Every query is answered, on both roads
// alike.
#include <gtest/gtest.h>

#include <vector>

#include "query_state.h"
#include "segmentation/csemiautimgseg.h"

namespace {

TEST(FlatPhoto, ScribblesAreAnsweredWhateverTheNumberOfZones) {
    const int rows = 300;
    const int columns = 400;
    const std::size_t pixels = static_cast<std::size_t>(rows) * columns;
    PlaneImage flat{rows, columns, std::vector<unsigned char>(pixels, 128),
                    std::vector<unsigned char>(pixels, 128),
                    std::vector<unsigned char>(pixels, 128)};
    auto seg = buildSegmentation(flat);
    std::vector<int> scribbles(pixels, -1);
    for (int r = 10; r < rows - 10; r += 2) {
        for (int c = 10; c < columns - 10; c += 6) {
            scribbles[static_cast<std::size_t>(r) * columns + c] = (c / 6) % 2;
        }
    }
    const QueryState quick = queryViaGetMask(*seg, scribbles, rows, columns);
    EXPECT_GT(quick.zoneCount, 15000) << quick.zoneCount;
    EXPECT_EQ("", queryStateDifference(quick, queryStepByStep(*seg, scribbles, rows, columns)));
    int decided = 0;
    for (std::size_t i = 0; i < pixels; ++i) {
        if (scribbles[i] != -1) {
            ASSERT_EQ(quick.mask[i], scribbles[i]) << i;
        }
        decided += quick.mask[i] != -1 ? 1 : 0;
    }
    // On one colour, zones that touch only one kind take it; those that touch
    // both are at distance 0 from each and stay undecided.
    EXPECT_GT(decided, static_cast<int>(pixels / 2));
}

}  // namespace
