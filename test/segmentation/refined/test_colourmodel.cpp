#include <gtest/gtest.h>

#include <vector>

#include "refined_fixture.h"
#include "segmentation/refined/answercolours.h"
#include "segmentation/refined/colourprior.h"
#include "segmentation/refined/colourseparation.h"

using namespace bptseg::refined;

TEST(ColourShares, SmoothingSpreadsAShareOverNeighbouringBinsAndKeepsTheTotal) {
    std::vector<std::int64_t> counts(kColourBins, 0);
    counts[colourBin({0, 0, 0})] = 5;        // a corner of the colour cube
    counts[colourBin({128, 128, 128})] = 5;  // inside
    const ColourShares plain = sharesOf(counts);
    EXPECT_DOUBLE_EQ(plain[colourBin({0, 0, 0})], 0.5);
    const ColourShares spread = sharesOf(counts, 1);
    // Inside: 1/2 per channel stays, 1/4 goes to each neighbour.
    EXPECT_DOUBLE_EQ(spread[colourBin({128, 128, 128})], 0.5 * 0.125);
    EXPECT_DOUBLE_EQ(spread[colourBin({144, 128, 128})], 0.5 * 0.0625);
    EXPECT_DOUBLE_EQ(spread[colourBin({144, 144, 144})], 0.5 / 64);
    // At the corner the quarter that would leave the cube stays: 3/4 per
    // channel.
    EXPECT_DOUBLE_EQ(spread[colourBin({0, 0, 0})], 0.5 * 0.421875);
    EXPECT_DOUBLE_EQ(spread[colourBin({0, 0, 16})], 0.5 * 0.140625);
    double total = 0;
    for (double s : spread) {
        total += s;
    }
    EXPECT_NEAR(total, 1.0, 1e-12);
    EXPECT_EQ(sharesOf(std::vector<std::int64_t>(kColourBins, 0), 2),
              ColourShares(kColourBins, 0.0));
}

namespace {

// Histograms with `n` pixels of one colour per half and kind.
ScribbleHistograms halves(const E_RgbPel fg[2], const E_RgbPel bg[2], int n) {
    ScribbleHistograms h;
    for (int half = 0; half < 2; ++half) {
        if (fg[half].r != 1) {
            h.halfForeground[half][colourBin(fg[half])] = n;
        }
        if (bg[half].r != 1) {
            h.halfBackground[half][colourBin(bg[half])] = n;
        }
    }
    return h;
}

}  // namespace

TEST(ColourSeparation, ScoresHowWellOneHalfsColoursTellTheOtherHalfsKinds) {
    const E_RgbPel white{255, 255, 255};
    const E_RgbPel black{0, 0, 0};
    const E_RgbPel red{200, 0, 0};
    const E_RgbPel none{1, 0, 0};  // no scribbles of that kind in that half
    const double sure = (1.0 + 1e-4) / (1.0 + 2e-4);
    struct Case {
        E_RgbPel fg[2];
        E_RgbPel bg[2];
        double score;
    } cases[] = {
        // The same colours in both halves: each half predicts the other.
        {{white, white}, {black, black}, sure},
        // Colours swap kinds between the halves: every guess is wrong.
        {{white, black}, {black, white}, 1.0 - sure},
        // A foreground colour only one half has: its pixels get one half.
        {{white, red}, {black, black}, (0.5 + sure) / 2},
        // Only half 0 holds both kinds: it is judged on half 1's foreground.
        {{white, white}, {black, none}, sure},
        // No half holds both kinds: nothing to judge.
        {{white, none}, {none, black}, -1.0},
    };
    for (const Case& c : cases) {
        const double got = colourSeparation(halves(c.fg, c.bg, 7), 0);
        EXPECT_NEAR(got, c.score, 1e-4);
    }
}

TEST(ColourSeparation, TheFactorRampsFromLowToHighAndIsOneWhenOffOrUnjudged) {
    const struct {
        double separation, low, high, factor;
    } cases[] = {{0.5, 0.6, 0.8, 0.0}, {0.6, 0.6, 0.8, 0.0},  {0.7, 0.6, 0.8, 0.5},
                 {0.9, 0.6, 0.8, 1.0}, {-1.0, 0.6, 0.8, 1.0}, {0.5, 0.0, 0.0, 1.0}};
    for (const auto& c : cases) {
        EXPECT_NEAR(separationFactor(c.separation, c.low, c.high), c.factor, 1e-12)
            << c.separation << " in " << c.low << ".." << c.high;
    }
}

TEST(ColourSeparation, ScribblesSplitIntoTheBoardsHalves) {
    // 8 x 8 pixels: squares of 2 x 2; (0,0) and (2,2) lie in half 0, (0,2)
    // and (2,0) in half 1. One region covers all.
    HandPhoto photo(8, 8, {});
    std::vector<std::uint16_t> map(64, 0);
    std::vector<signed char> labels(64, -1);
    labels[0] = 1;          // (0,0)
    labels[2 * 8 + 2] = 1;  // (2,2)
    labels[2] = 0;          // (0,2)
    labels[2 * 8] = 0;      // (2,0)
    labels[7] = 0;          // (0,7): square (0,3), half 1
    photo.paint(0, 7, 255, 255, 255);
    const ScribbleHistograms h = countScribbleColours(photo.view(), labels.data(), map.data());
    const int black = colourBin({0, 0, 0});
    const int white = colourBin({255, 255, 255});
    EXPECT_EQ(h.halfForeground[0][black], 2);
    EXPECT_EQ(h.halfForeground[1][black], 0);
    EXPECT_EQ(h.halfBackground[1][black], 2);
    EXPECT_EQ(h.halfBackground[1][white], 1);
    EXPECT_EQ(h.foregroundPixels, 2);
    EXPECT_EQ(h.backgroundPixels, 3);
}

TEST(AnswerColours, PixelsCountForTheirRegionsKindByItsConfidence) {
    // 2 x 4 pixels, every leaf a region: grey 0, 40, 80, 120 along the row.
    HandPhoto photo(2, 4, {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 9}, {10, 11}, {12, 13}});
    for (int x = 0; x < 2; ++x) {
        for (int y = 0; y < 4; ++y) {
            const unsigned char v = static_cast<unsigned char>(40 * y);
            photo.paint(x, y, v, v, v);
        }
    }
    const FineLevel level(photo.tree, 2, 4, 100);
    ASSERT_EQ(level.regionCount(), 8);
    std::vector<int> confidence(8, 0);
    const std::uint16_t* map = level.map();
    // The pixels' regions, by where they are.
    auto at = [&](int p) { return map[p]; };
    confidence[at(0)] = kSureAnswer;
    confidence[at(4)] = kSureAnswer / 2;
    confidence[at(1)] = -kSureAnswer;
    confidence[at(5)] = -3;
    confidence[at(2)] = kByExactPixels;
    confidence[at(6)] = kByExactPixels;
    const std::vector<signed char> exact = {1, 1, 1, 1, 0, 0, -1, 0};
    const AnswerHistograms h = countAnswerColours(level, photo.view(), exact.data(), confidence);
    auto bin = [](int v) {
        return colourBin({static_cast<unsigned char>(v), static_cast<unsigned char>(v),
                          static_cast<unsigned char>(v)});
    };
    EXPECT_EQ(h.foreground[bin(0)], kSureAnswer + kSureAnswer / 2);  // pixels 0 and 4
    EXPECT_EQ(h.background[bin(0)], 0);
    EXPECT_EQ(h.background[bin(40)], kSureAnswer + 3);              // pixels 1 and 5
    EXPECT_EQ(h.foreground[bin(80)], kSureAnswer);                  // pixel 2, exact 1
    EXPECT_EQ(h.background[bin(80)], 0);                            // pixel 6, exact -1
    EXPECT_EQ(h.foreground[bin(120)] + h.background[bin(120)], 0);  // confidence 0
}
