/*
 * Builds a hierarchy from a sample photograph, queries it with the scribbles stored beside it, and
 * checks properties of the mask instead of a stored answer. The fixture turns interleaved pixels
 * into the row tables the segmenter takes and translates the scribble codes. The test then checks
 * the covered pixels and repeats the query on the same tree.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hand_layout.h"
#include "png_image.h"
#include "segmentation/csemiautimgseg.h"

namespace {

// A sample photograph with its scribbles, built into a hierarchy.
struct Sample {
    explicit Sample(const std::string& name)
        : image(readPngRgb(samplePath(name + ".png"))),
          scribbleBytes(readPngGrey(samplePath(name + "-scribbles.png"))),
          scribbles(image.height, image.width, -1) {
        const int rows = image.height;
        const int columns = image.width;
        // The planes and row tables are locals, so their pointers are valid only until the
        // constructor returns, although seg lives on.
        std::vector<std::vector<unsigned char>> planes(3,
                                                       std::vector<unsigned char>(rows * columns));
        std::vector<unsigned char*> tables[3];
        for (int p = 0; p < 3; ++p) {
            for (int r = 0; r < rows; ++r) {
                tables[p].push_back(planes[p].data() + r * columns);
                for (int c = 0; c < columns; ++c) {
                    planes[p][r * columns + c] = image.data[(r * columns + c) * 3 + p];
                }
            }
        }
        seg = std::make_unique<CSemiAutImgSeg>();
        seg->pre_segment(rows, columns, tables[0].data(), tables[1].data(), tables[2].data());
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                const unsigned char code = scribbleBytes.data[r * columns + c];
                // File codes differ from the engine's labels: 1 stays 1 (foreground), 2 becomes 0
                // (background), and other values become -1 (no scribble).
                scribbles.at(r, c) = code == 1 ? 1 : code == 2 ? 0 : -1;
            }
        }
    }

    // Must stay declared before scribbles, whose initializer reads the height and width from here.
    PngImage image;
    PngImage scribbleBytes;
    IntGrid scribbles;
    std::unique_ptr<CSemiAutImgSeg> seg;
};

class SampleQuery : public ::testing::TestWithParam<const char*> {};

TEST_P(SampleQuery, DecidesEveryPixelAndKeepsEveryScribble) {
    Sample sample(GetParam());
    const int rows = sample.image.height;
    const int columns = sample.image.width;
    ASSERT_EQ(sample.scribbleBytes.width, columns);
    // Integer division drops an odd last row or column: 301 rows would give 300 covered ones.
    ASSERT_EQ(sample.seg->m_tree.m_iNumberOfLeaves, (rows / 2 * 2) * (columns / 2 * 2));
    IntGrid mask(rows, columns, 9);
    sample.seg->getMask(sample.scribbles.rows(), mask.rows());
    int foreground = 0;
    int background = 0;
    for (int r = 0; r < rows / 2 * 2; ++r) {
        for (int c = 0; c < columns / 2 * 2; ++c) {
            const int decided = mask.at(r, c);
            // The grid starts at 9, so this catches a pixel never written as well as one left
            // undecided at -1.
            ASSERT_TRUE(decided == 0 || decided == 1) << r << "," << c << ": " << decided;
            const int scribble = sample.scribbles.at(r, c);
            if (scribble != -1) {
                ASSERT_EQ(decided, scribble) << r << "," << c;
            }
            (decided == 1 ? foreground : background) += 1;
        }
    }
    // A mask of one label throughout would pass the range check above, so both labels must occur.
    EXPECT_GT(foreground, 0);
    EXPECT_GT(background, 0);

    IntGrid again(rows, columns, 9);
    sample.seg->getMask(sample.scribbles.rows(), again.rows());
    EXPECT_EQ(again, mask);
}

INSTANTIATE_TEST_SUITE_P(Photographs, SampleQuery, ::testing::Values("coffee", "astronaut"));

}  // namespace
