// An odd last column and an odd last row carry no leaf; their mask values
// follow the covered pixel inside (left neighbour, then the pixel above), and
// no answer depends on an earlier query.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "binding/BptSegmenter.h"
#include "segmentation/oddedges.h"
#include "synthetic_images.h"

namespace {

struct GridCase {
    int rows;
    int columns;
    std::vector<int> before;  // row after row
    std::vector<int> after;
};

TEST(CopyIntoOddEdges, LastColumnFromTheLeftThenLastRowFromAbove) {
    const GridCase cases[] = {
        // Even extents: nothing changes.
        {2, 2, {1, 2, 3, 4}, {1, 2, 3, 4}},
        // Odd last column only.
        {2, 3, {1, 2, 9, 3, 4, 9}, {1, 2, 2, 3, 4, 4}},
        // Odd last row only.
        {3, 2, {1, 2, 3, 4, 9, 9}, {1, 2, 3, 4, 3, 4}},
        // Both: the corner follows the pixel diagonally inside.
        {3, 3, {1, 2, 9, 3, 4, 9, 9, 9, 9}, {1, 2, 2, 3, 4, 4, 3, 4, 4}},
        // Too small to have an inside pixel to copy from: untouched.
        {1, 3, {5, 6, 7}, {5, 6, 7}},
    };
    for (const GridCase& c : cases) {
        std::vector<int> grid = c.before;
        std::vector<int*> rows;
        for (int r = 0; r < c.rows; ++r) {
            rows.push_back(grid.data() + r * c.columns);
        }
        copyIntoOddEdges(rows.data(), c.rows, c.columns);
        EXPECT_EQ(c.after, grid) << c.rows << " x " << c.columns;
    }
}

// A photo-like image of patches with noise, built through the facade (the
// object the Java side uses, whose mask grid persists between queries).
struct OddImage {
    int width;
    int height;
    std::vector<unsigned char> rgb;
    std::vector<unsigned char> bothKinds;  // strokes of both kinds, some on the odd edges
    std::vector<unsigned char> oneKind;    // foreground strokes only
};

OddImage makeOddImage(int width, int height, unsigned seed) {
    std::mt19937 rng(seed);
    OddImage im{width,
                height,
                bptseg::test::patchImage(width, height, bptseg::test::kFourPatches, rng).rgb,
                std::vector<unsigned char>(width * height, 0),
                {}};
    // Foreground on the left half, background on the right half, each
    // stroke running into the last row and the last column.
    for (int r = 2; r < height; ++r) {
        im.bothKinds[r * width + width / 4] = 1;
        im.bothKinds[r * width + 3 * width / 4] = 2;
    }
    for (int c = 0; c < width; ++c) {
        im.bothKinds[(height - 1) * width + c] = c < width / 2 ? 1 : 2;
        im.bothKinds[(height / 2) * width + c] = c < width / 2 ? 1 : 2;
    }
    im.oneKind = im.bothKinds;
    for (unsigned char& s : im.oneKind) {
        s = s == 2 ? 0 : s;
    }
    return im;
}

std::vector<unsigned char> answer(BptSegmenter& seg, const std::vector<unsigned char>& scribbles,
                                  unsigned char fill) {
    std::vector<unsigned char> mask(scribbles.size(), fill);
    seg.update(scribbles.data(), mask.data());
    return mask;
}

void expectEdgesFollowTheInside(const std::vector<unsigned char>& mask, int width, int height) {
    auto at = [&](int r, int c) { return mask[r * width + c]; };
    if (width % 2 != 0) {
        for (int r = 0; r < height; ++r) {
            const int inside = r < (height & ~1) ? r : height - 2;
            EXPECT_EQ(at(inside, width - 2), at(r, width - 1)) << "row " << r;
        }
    }
    if (height % 2 != 0) {
        for (int c = 0; c < width; ++c) {
            const int inside = c < (width & ~1) ? c : width - 2;
            EXPECT_EQ(at(height - 2, inside), at(height - 1, c)) << "column " << c;
        }
    }
}

class OddSidedImage : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(OddSidedImage, EdgesFollowTheInsideWhateverCameBefore) {
    const auto [width, height] = GetParam();
    const OddImage im = makeOddImage(width, height, 5);
    BptSegmenter seg;
    seg.init(width, height, im.rgb.data());
    const std::vector<unsigned char> both = answer(seg, im.bothKinds, 77);
    expectEdgesFollowTheInside(both, width, height);
    // Both kinds met on the covered part, so both decisions occur.
    EXPECT_NE(both.end(), std::find(both.begin(), both.end(), 1));
    EXPECT_NE(both.end(), std::find(both.begin(), both.end(), 2));

    const std::vector<unsigned char> undecided(im.oneKind.size(), 0);
    // The facade keeps its grids between queries: a one-kind query, then a
    // two-kind one, then a one-kind one again, each as if it came first.
    EXPECT_EQ(undecided, answer(seg, im.oneKind, 77));
    EXPECT_EQ(both, answer(seg, im.bothKinds, 77));
    EXPECT_EQ(undecided, answer(seg, im.oneKind, 77));
    EXPECT_EQ(both, answer(seg, im.bothKinds, 33));

    // Scribbles on the uncovered pixels are not read.
    std::vector<unsigned char> flipped = im.bothKinds;
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            if (r >= (height & ~1) || c >= (width & ~1)) {
                unsigned char& s = flipped[r * width + c];
                s = s == 1 ? 2 : 1;
            }
        }
    }
    EXPECT_EQ(both, answer(seg, flipped, 77));
}

INSTANTIATE_TEST_SUITE_P(Extents, OddSidedImage,
                         ::testing::Values(std::make_pair(41, 30), std::make_pair(40, 31),
                                           std::make_pair(41, 31), std::make_pair(5, 7)),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" +
                                    std::to_string(info.param.second);
                         });

TEST(OddSidedImage, WithoutTreeEveryPixelStaysUndecided) {
    const OddImage im = makeOddImage(9, 4, 3);
    BptSegmenter seg;
    seg.init(9, 4, im.rgb.data());
    EXPECT_EQ(std::vector<unsigned char>(36, 0), answer(seg, im.bothKinds, 77));
}

}  // namespace
