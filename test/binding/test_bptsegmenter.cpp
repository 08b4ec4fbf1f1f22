#include "binding/BptSegmenter.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "binding/BptSegmenterImpl.h"
#include "binding/Image.h"
#include "synthetic_images.h"

namespace {

// Expected translations, written out independently of the facade.
int expectedLabel(unsigned char code) {
    // Scribble byte 2 means background, which is label 0 inside; every other byte, 0 and 3 to 255,
    // gives the undecided -1.
    return code == 1 ? 1 : code == 2 ? 0 : -1;
}
// The way back for mask bytes: 1 stays 1, 0 becomes 2 and undecided becomes 0.
unsigned char expectedByte(int label) {
    return label == 1 ? 1 : label == 0 ? 2 : 0;
}

// An RGB image whose pixels differ by position, so that swapped rows and
// columns or channels show; two halves of distinct colour for the query.
std::vector<unsigned char> testImage(int width, int height) {
    return bptseg::test::halvesImage(width, height, bptseg::test::HalvesTexture::Stepped).rgb;
}

// Foreground on the left half's first row, background on the right half's.
std::vector<unsigned char> bothKinds(int width, int height) {
    std::vector<unsigned char> scribbles(static_cast<std::size_t>(width) * height, 0);
    for (int c = 0; c < width; ++c) {
        // Indexing by column alone stays in row 0. At width 7, columns 0 to 2 are foreground and 3
        // to 6 background.
        scribbles[c] = c < width / 2 ? 1 : 2;
    }
    return scribbles;
}

TEST(Image, OwnedGridIsZeroAndRowMajor) {
    // The cells must be zero whichever value the flag has.
    for (bool zero : {false, true}) {
        Image<int> grid(5, 3, zero);
        EXPECT_EQ(grid.size, 15u);
        ASSERT_EQ(grid.rows.size(), 3u);
        ASSERT_EQ(grid.data.size(), 15u);
        for (std::size_t r = 0; r < 3; ++r) {
            // Each row pointer leads into the one contiguous block, five cells after the one
            // before.
            EXPECT_EQ(grid.rows[r], grid.data.data() + r * 5);
            for (std::size_t c = 0; c < 5; ++c) {
                EXPECT_EQ(grid[r][c], 0);
            }
        }
    }
}

TEST(Image, CopiedGridOwnsItsBytesAndBorrowedGridPointsIntoTheBuffer) {
    // One byte more than the 3 x 2 grid needs: the copy must stop after six.
    std::vector<unsigned char> buffer = {1, 2, 3, 4, 5, 6, 7};
    Image<unsigned char> copied(3, 2, buffer.data(), true);
    Image<unsigned char> borrowed(3, 2, buffer.data(), false);
    EXPECT_EQ(copied.data, (std::vector<unsigned char>{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(borrowed.data.empty());
    EXPECT_EQ(borrowed.rows[1], buffer.data() + 3);
    // Index 4 is row 1, column 1. The change must reach the borrowed grid and leave the copy at 5.
    buffer[4] = 50;
    EXPECT_EQ(borrowed[1][1], 50);
    EXPECT_EQ(copied[1][1], 5);
    // The other direction: writing through the borrowed grid changes the caller's buffer.
    borrowed[0][2] = 30;
    EXPECT_EQ(buffer[2], 30);
}

TEST(BptSegmenterImpl, InitCopiesThePlanesRowFirst) {
    // Four rows: too small for a hierarchy, so only the image is stored.
    const int width = 6;
    const int height = 4;
    const std::vector<unsigned char> rgb = testImage(width, height);
    BptSegmenter::Impl impl;
    impl.init(width, height, rgb.data());
    ASSERT_NE(impl.seg, nullptr);
    const S_CImageStorage& image = impl.seg->m_image;
    // The storage has its extents the other way round: its width counts the image's rows. An image
    // that is not square makes a mix-up visible.
    ASSERT_EQ(image.getWidth(), height);
    ASSERT_EQ(image.getHeight(), width);
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            unsigned char red = 0;
            unsigned char green = 0;
            unsigned char blue = 0;
            image.readPixelRgb(static_cast<short>(r), static_cast<short>(c), red, green, blue);
            // Row 1, column 2 starts at byte (1 * 6 + 2) * 3 = 24.
            const unsigned char* pixel = &rgb[(r * width + c) * 3];
            EXPECT_EQ(red, pixel[0]);
            EXPECT_EQ(green, pixel[1]);
            EXPECT_EQ(blue, pixel[2]);
        }
    }
}

TEST(BptSegmenterImpl, ScribbleBytesBecomeInternalLabels) {
    // 16 x 16 pixels carry every byte value once; only 1 and 2 are scribbles.
    const int width = 16;
    const int height = 16;
    const std::vector<unsigned char> rgb = testImage(width, height);
    std::vector<unsigned char> scribbles(256);
    for (int i = 0; i < 256; ++i) {
        // Pixel i carries byte i, so the codes 1 and 2 sit in row 0, columns 1 and 2.
        scribbles[i] = static_cast<unsigned char>(i);
    }
    std::vector<unsigned char> mask(256, 77);
    BptSegmenter::Impl impl;
    impl.init(width, height, rgb.data());
    impl.update(scribbles.data(), mask.data());
    const CBinaryTree& tree = impl.seg->m_tree;
    // Starts as "in neither list", which is what every byte but 1 and 2 has to remain.
    std::vector<int> listed(256, -1);
    for (int k = 0; k < tree.m_iNumberOfFgLeaves; ++k) {
        // The lists hold indices into the node array, not positions; the pixel comes from the
        // leaf's row and column.
        const STreeNode& leaf = tree.m_pNodes[tree.m_piFgLeaves[k]];
        listed[leaf.m_iRow * width + leaf.m_iColumn] = 1;
    }
    for (int k = 0; k < tree.m_iNumberOfBgLeaves; ++k) {
        const STreeNode& leaf = tree.m_pNodes[tree.m_piBgLeaves[k]];
        // Written after the foreground list, so a foreground pixel wrongly listed in both would
        // end as 0 and fail below.
        listed[leaf.m_iRow * width + leaf.m_iColumn] = 0;
    }
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(listed[i], expectedLabel(static_cast<unsigned char>(i))) << "byte " << i;
    }
}

TEST(BptSegmenterImpl, TooSmallForATreeGivesAnUndecidedMask) {
    const int width = 64;
    const int height = 4;
    const std::vector<unsigned char> rgb = testImage(width, height);
    std::vector<unsigned char> mask(width * height, 77);
    BptSegmenter::Impl impl;
    impl.init(width, height, rgb.data());
    // Strokes of both kinds are present, so the zeros come from the image's size and not from a
    // missing stroke. The temporary vector lives until the call has returned.
    impl.update(bothKinds(width, height).data(), mask.data());
    EXPECT_EQ(mask, std::vector<unsigned char>(width * height, 0));
}

TEST(BptSegmenterImpl, MaskBytesFollowTheLeavesDecisions) {
    // 7 x 5: the last row and column have no leaf and follow the pixels inside.
    const int width = 7;
    const int height = 5;
    const std::vector<unsigned char> rgb = testImage(width, height);
    const std::vector<unsigned char> scribbles = bothKinds(width, height);
    std::vector<unsigned char> mask(width * height, 77);
    BptSegmenter::Impl impl;
    impl.init(width, height, rgb.data());
    impl.update(scribbles.data(), mask.data());
    const CBinaryTree& tree = impl.seg->m_tree;
    // Indexed by label + 1: undecided, background, foreground.
    bool seen[3] = {false, false, false};
    for (int i = 0; i < tree.m_iNumberOfLeaves; ++i) {
        const STreeNode& leaf = tree.m_pNodes[i];
        // Asserted, not just expected, because the label is used as an index two lines further
        // down.
        ASSERT_GE(leaf.m_iLabel, -1);
        ASSERT_LE(leaf.m_iLabel, 1);
        seen[leaf.m_iLabel + 1] = true;
        EXPECT_EQ(mask[leaf.m_iRow * width + leaf.m_iColumn], expectedByte(leaf.m_iLabel)) << i;
    }
    // Without this the loop could pass on a tree whose leaves are all undecided.
    EXPECT_TRUE(seen[1] && seen[2]);
    // The bottom left pixel repeats the one above it, and the top right pixel below repeats its
    // left neighbour.
    EXPECT_EQ(mask[(height - 1) * width], mask[(height - 2) * width]);
    EXPECT_EQ(mask[width - 1], mask[width - 2]);
    EXPECT_EQ(mask[0], 1);

    // One kind only: every pixel undecided, byte 0.
    std::vector<unsigned char> onlyFg(width * height, 0);
    onlyFg[0] = 1;
    // Runs on the same object as the query before, so decisions left over from that one would show
    // as non-zero bytes.
    impl.update(onlyFg.data(), mask.data());
    EXPECT_EQ(mask, std::vector<unsigned char>(width * height, 0));
}

TEST(BptSegmenterImpl, ScribblesAndMaskMayShareOneBuffer) {
    const int width = 12;
    const int height = 10;
    const std::vector<unsigned char> rgb = testImage(width, height);
    const std::vector<unsigned char> scribbles = bothKinds(width, height);
    BptSegmenter::Impl impl;
    impl.init(width, height, rgb.data());
    std::vector<unsigned char> apart(width * height, 77);
    impl.update(scribbles.data(), apart.data());
    std::vector<unsigned char> shared = scribbles;
    // Works only if update has read the scribbles it needs before it writes mask bytes over them.
    impl.update(shared.data(), shared.data());
    EXPECT_EQ(shared, apart);
}

TEST(BptSegmenterImpl, InitReplacesTheSegmentationAndForgetsEarlierQueries) {
    struct Size {
        int width;
        int height;
    };
    // The same size again, and another size.
    for (const Size next : {Size{7, 5}, Size{9, 7}}) {
        const std::vector<unsigned char> small = testImage(7, 5);
        std::vector<unsigned char> onlyFg(7 * 5, 0);
        onlyFg[0] = 1;
        std::vector<unsigned char> mask(7 * 5, 77);
        BptSegmenter::Impl impl;
        impl.init(7, 5, small.data());
        // Leaves a foreground-only query behind, whose scribble must not influence the answers
        // after the next init.
        impl.update(onlyFg.data(), mask.data());
        // A marker in the old object shows whether it was replaced. Comparing addresses would not
        // do, since a new object may be given the freed address.
        impl.seg->m_engine.m_sWidth = 99;  // marks the old segmentation object

        const std::vector<unsigned char> rgb = testImage(next.width, next.height);
        impl.init(next.width, next.height, rgb.data());
        EXPECT_NE(impl.seg->m_engine.m_sWidth, 99);
        EXPECT_EQ(impl.width, next.width);
        EXPECT_EQ(impl.height, next.height);
        const std::vector<unsigned char> scribbles = bothKinds(next.width, next.height);
        std::vector<unsigned char> answer(next.width * next.height, 77);
        impl.update(scribbles.data(), answer.data());

        BptSegmenter::Impl fresh;
        fresh.init(next.width, next.height, rgb.data());
        // Filled with 33 where the other buffer has 77, so a byte that neither run writes makes
        // the comparison fail.
        std::vector<unsigned char> freshAnswer(next.width * next.height, 33);
        fresh.update(scribbles.data(), freshAnswer.data());
        EXPECT_EQ(answer, freshAnswer) << next.width << " x " << next.height;
    }
}

TEST(BptSegmenter, SegmentsThroughItsTwoOperations) {
    const int width = 12;
    const int height = 10;
    const std::vector<unsigned char> rgb = testImage(width, height);
    std::vector<unsigned char> scribbles = bothKinds(width, height);
    // Row 1, column 1, and 255 next to it: bytes that are no scribble code must neither fail nor
    // count as a stroke.
    scribbles[width + 1] = 3;  // not a scribble
    scribbles[width + 2] = 255;
    std::vector<unsigned char> mask(width * height, 77);
    BptSegmenter segmenter;
    segmenter.init(width, height, rgb.data());
    segmenter.update(scribbles.data(), mask.data());
    // The first row lies under the strokes, so each of its pixels must keep the side it was marked
    // with.
    for (int c = 0; c < width; ++c) {
        EXPECT_EQ(mask[c], c < width / 2 ? 1 : 2) << c;
    }
    // With both kinds given no pixel may stay undecided, the last row and column included.
    for (unsigned char byte : mask) {
        EXPECT_TRUE(byte == 1 || byte == 2);
    }
    std::vector<unsigned char> again(width * height, 77);
    // Repeating a query must give the same bytes: the first one leaves nothing behind that changes
    // the second.
    segmenter.update(scribbles.data(), again.data());
    EXPECT_EQ(again, mask);
}

TEST(BptSegmenter, ReportsTheExtentsOfTheLatestInit) {
    BptSegmenter segmenter;
    EXPECT_EQ(segmenter.width(), 0);
    EXPECT_EQ(segmenter.height(), 0);
    const std::vector<unsigned char> rgb = testImage(7, 5);
    segmenter.init(7, 5, rgb.data());
    EXPECT_EQ(segmenter.width(), 7);
    EXPECT_EQ(segmenter.height(), 5);
    // Narrow and tall after wide and low, so exchanged or stale extents would show.
    const std::vector<unsigned char> other = testImage(4, 9);
    segmenter.init(4, 9, other.data());
    EXPECT_EQ(segmenter.width(), 4);
    EXPECT_EQ(segmenter.height(), 9);
}

TEST(BptSegmenter, UpdateBeforeInitLeavesTheMaskAlone) {
    std::vector<unsigned char> scribbles(16, 1);
    std::vector<unsigned char> mask(16, 77);
    BptSegmenter segmenter;
    // Must return without writing: the mask keeps its 77s instead of turning into undecided zeros.
    segmenter.update(scribbles.data(), mask.data());
    EXPECT_EQ(mask, std::vector<unsigned char>(16, 77));
}

TEST(BptSegmenter, FailuresOfTheSegmentationPassThrough) {
    // 40000 rows do not fit the storage's 16-bit extents.
    const int width = 1;
    // A signed 16-bit value ends at 32767. The buffer itself has its full 120000 bytes, so only
    // the height is out of range.
    const int height = 40000;
    std::vector<unsigned char> rgb(3 * width * height, 0);
    BptSegmenter segmenter;
    // Stays empty if init does not throw, which then fails the comparison below.
    std::string message;
    try {
        segmenter.init(width, height, rgb.data());
    } catch (const std::runtime_error& e) {
        message = e.what();
    }
    EXPECT_EQ(message,
              "T_Array::allocateArray( short int width, short int heigth ) -> Allocation error! "
              "(wrong array dimensions)");
}

}  // namespace
