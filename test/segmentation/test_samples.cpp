#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hand_layout.h"
#include "segmentation/csemiautimgseg.h"
#include "synthetic_images.h"

namespace {

// A sample photograph with its scribbles, built into a hierarchy.
struct Sample {
    explicit Sample(const std::string& name)
        : image(bptseg::test::samplePhoto(name)),
          scribbleBytes(bptseg::test::sampleScribbles(name, image)),
          scribbles(image.height, image.width, -1) {
        const int rows = image.height;
        const int columns = image.width;
        bptseg::test::PlaneImage planes = bptseg::test::planesOf(image);
        bptseg::test::PlaneRows tables(planes);
        seg = std::make_unique<CSemiAutImgSeg>();
        seg->pre_segment(rows, columns, tables.red(), tables.green(), tables.blue());
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                const unsigned char code = scribbleBytes[r * columns + c];
                scribbles.at(r, c) = code == 1 ? 1 : code == 2 ? 0 : -1;
            }
        }
    }

    bptseg::test::RgbImage image;
    std::vector<unsigned char> scribbleBytes;
    IntGrid scribbles;
    std::unique_ptr<CSemiAutImgSeg> seg;
};

class SampleQuery : public ::testing::TestWithParam<const char*> {};

TEST_P(SampleQuery, DecidesEveryPixelAndKeepsEveryScribble) {
    Sample sample(GetParam());
    const int rows = sample.image.height;
    const int columns = sample.image.width;
    ASSERT_EQ(sample.scribbleBytes.size(), static_cast<std::size_t>(rows) * columns);
    ASSERT_EQ(sample.seg->m_tree.m_iNumberOfLeaves, (rows / 2 * 2) * (columns / 2 * 2));
    IntGrid mask(rows, columns, 9);
    sample.seg->getMask(sample.scribbles.rows(), mask.rows());
    int foreground = 0;
    int background = 0;
    for (int r = 0; r < rows / 2 * 2; ++r) {
        for (int c = 0; c < columns / 2 * 2; ++c) {
            const int decided = mask.at(r, c);
            ASSERT_TRUE(decided == 0 || decided == 1) << r << "," << c << ": " << decided;
            const int scribble = sample.scribbles.at(r, c);
            if (scribble != -1) {
                ASSERT_EQ(decided, scribble) << r << "," << c;
            }
            (decided == 1 ? foreground : background) += 1;
        }
    }
    EXPECT_GT(foreground, 0);
    EXPECT_GT(background, 0);

    IntGrid again(rows, columns, 9);
    sample.seg->getMask(sample.scribbles.rows(), again.rows());
    EXPECT_EQ(again, mask);
}

INSTANTIATE_TEST_SUITE_P(Photographs, SampleQuery, ::testing::Values("coffee", "astronaut"));

}  // namespace
