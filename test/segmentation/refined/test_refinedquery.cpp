#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "refined_fixture.h"
#include "segmentation/refined/colourprior.h"
#include "segmentation/refined/refinedquery.h"

using namespace bptseg::refined;

namespace {

// 2 x 6 pixels in three regions of two columns each, A | B | C, every
// region a chain of its four leaves, then A with B, then that with C.
// A and B are white, C black.
std::unique_ptr<HandPhoto> threeRegions() {
    std::vector<std::pair<int, int>> merges;
    int next = 12;
    const int a = chain(merges, next, {0, 1, 6, 7});
    const int b = chain(merges, next, {2, 3, 8, 9});
    const int c = chain(merges, next, {4, 5, 10, 11});
    const int ab = chain(merges, next, {a, b});
    chain(merges, next, {ab, c});
    auto photo = std::make_unique<HandPhoto>(2, 6, merges);
    for (int x = 0; x < 2; ++x) {
        for (int y = 0; y < 6; ++y) {
            const unsigned char v = y < 4 ? 255 : 0;
            photo->paint(x, y, v, v, v);
        }
    }
    return photo;
}

// Row-major grids of 2 x 6 from the columns' values.
std::vector<signed char> byColumns(const std::vector<int>& columns) {
    std::vector<signed char> grid;
    for (int x = 0; x < 2; ++x) {
        for (int v : columns) {
            grid.push_back(static_cast<signed char>(v));
        }
    }
    return grid;
}

QuerySettings walkOnly() {
    QuerySettings s;
    s.colourWeight = 0.0;
    s.exactWeight = 1e-4;
    s.coupling = 1.0;
    return s;
}

}  // namespace

TEST(RefinedQuery, AnUnscribbledRegionFollowsTheNeighbourItIsClosestTo) {
    // Foreground scribble in A, background in C, and an exact answer that
    // gave B to the background. Every leaf is a region of its own (the tree
    // has fewer than the fine level asks for): pairs of equal colour weigh 1,
    // the two across the black and white edge exp(-8) (the mean d2 is
    // 2 * 3 * 255^2 over 16 pairs), so A and B hang on the foreground
    // scribble and C on the background one.
    auto photo = threeRegions();
    const RefinedModel model(photo->tree, photo->view());
    ASSERT_EQ(model.level().regionCount(), 12);  // fewer leaves than the fine level asks
    std::vector<signed char> labels(12, -1);
    labels[0] = 1;
    labels[5] = 0;
    std::vector<signed char> mask = byColumns({1, 1, 0, 0, 0, 0});
    refineAnswer(model, photo->view(), labels.data(), mask.data(), walkOnly());
    EXPECT_EQ(mask, byColumns({1, 1, 1, 1, 0, 0}));
}

TEST(RefinedQuery, OnRegionsOfTheFineLevelTheScribbledRegionsAreFixed) {
    auto photo = threeRegions();
    TreeSettings tree;
    tree.fineRegions = 3;
    const RefinedModel model(photo->tree, photo->view(), tree);
    ASSERT_EQ(model.level().regionCount(), 3);
    std::vector<signed char> labels(12, -1);
    labels[0] = 1;
    labels[5] = 0;
    // The exact answer had even A's unscribbled pixels wrong: A holds a
    // foreground scribble, so all of A is foreground, and C background. B's
    // border with A weighs 2, with C 2 exp(-8): B at about
    // 2 / (2 + 2 exp(-8) + its small pull towards the exact 0), foreground.
    std::vector<signed char> mask = byColumns({1, 0, 0, 0, 0, 1});
    refineAnswer(model, photo->view(), labels.data(), mask.data(), walkOnly());
    EXPECT_EQ(mask, byColumns({1, 1, 1, 1, 0, 0}));
}

TEST(RefinedQuery, AStrongColourPriorDecidesAnUnscribbledRegion) {
    // A grey 16, B grey 15, C black: B's border with A weighs about 1.93,
    // with C 2 exp(-7.96), but B's colour falls in the bin of the background
    // scribble's black. A colour pull far stronger than the borders takes B
    // to the background.
    auto photo = threeRegions();
    for (int x = 0; x < 2; ++x) {
        for (int y = 0; y < 6; ++y) {
            const unsigned char v = y < 2 ? 16 : (y < 4 ? 15 : 0);
            photo->paint(x, y, v, v, v);
        }
    }
    TreeSettings tree;
    tree.fineRegions = 3;
    const RefinedModel model(photo->tree, photo->view(), tree);
    std::vector<signed char> labels(12, -1);
    labels[0] = 1;
    labels[5] = 0;
    std::vector<signed char> mask = byColumns({1, 1, 1, 1, 0, 0});
    QuerySettings settings;
    settings.colourWeight = 10.0;
    settings.exactWeight = 0.0;
    settings.guard = 0;
    refineAnswer(model, photo->view(), labels.data(), mask.data(), settings);
    EXPECT_EQ(mask, byColumns({1, 1, 0, 0, 0, 0}));
    // Guarded, the colour prior may not pull B, whose zone (the tree over A
    // and B) holds foreground scribbles only, below one half: its border
    // with A then tips it to the foreground.
    mask = byColumns({1, 1, 1, 1, 0, 0});
    settings.guard = kGuardScribbled;
    refineAnswer(model, photo->view(), labels.data(), mask.data(), settings);
    EXPECT_EQ(mask, byColumns({1, 1, 1, 1, 0, 0}));
}

TEST(RefinedQuery, TheColourPriorMayNotTakeAZoneOnlyOneKindTouchesToTheOtherKind) {
    // 2 x 8 pixels: A | B | C | D, two columns each, greys 16, 15, 0, 0,
    // merged as ((A, D), C), then B: with foreground in A and background in
    // D, B and C are zones without scribbles; B touches the foreground zone
    // A and the unscribbled C only, C touches B and the background zone D.
    std::vector<std::pair<int, int>> merges;
    int next = 16;
    std::vector<int> tops;
    for (int first : {0, 2, 4, 6}) {
        tops.push_back(chain(merges, next, {first, first + 1, first + 8, first + 9}));
    }
    const int ad = chain(merges, next, {tops[0], tops[3]});
    const int adc = chain(merges, next, {ad, tops[2]});
    chain(merges, next, {adc, tops[1]});
    HandPhoto photo(2, 8, merges);
    for (int x = 0; x < 2; ++x) {
        for (int y = 0; y < 8; ++y) {
            const unsigned char v = y < 2 ? 16 : (y < 4 ? 15 : 0);
            photo.paint(x, y, v, v, v);
        }
    }
    TreeSettings tree;
    tree.fineRegions = 4;
    const RefinedModel model(photo.tree, photo.view(), tree);
    std::vector<signed char> labels(16, -1);
    labels[0] = 1;
    labels[7] = 0;
    QuerySettings settings;
    settings.colourWeight = 10.0;
    settings.exactWeight = 0.0;
    // B's grey falls in the background scribble's colour bin: free, the
    // colour prior takes it to the background; guarded as a zone only
    // foreground touches, it stays at one half and B's strong border with
    // A tips it to the foreground. C goes to the background either way.
    const std::vector<int> expected[] = {
        {1, 1, 0, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 0, 0, 0, 0}};
    const int guards[] = {0, kGuardScribbled, kGuardTouched};
    for (int g = 0; g < 3; ++g) {
        settings.guard = guards[g];
        std::vector<signed char> mask(16, 1);
        for (int i : {4, 5, 6, 7, 12, 13, 14, 15}) {
            mask[i] = 0;
        }
        refineAnswer(model, photo.view(), labels.data(), mask.data(), settings);
        std::vector<signed char> want;
        for (int x = 0; x < 2; ++x) {
            for (int v : expected[g]) {
                want.push_back(static_cast<signed char>(v));
            }
        }
        EXPECT_EQ(mask, want) << "guard " << guards[g];
    }
}

TEST(RefinedQuery, TheNearestScribbledZonesGuardAZoneNoScribbledZoneTouches) {
    // 2 x 12 pixels: A | B | E | C | F | D, two columns each, greys 16, 16,
    // 15, 0, 0, 0, merged as (((((A, D), C), F), E), B): with foreground in
    // A and background in D every other piece is a zone without scribbles.
    // E touches B and C only, no scribbled zone; the nearest is A, two
    // borders away (D is three).
    std::vector<std::pair<int, int>> merges;
    int next = 24;
    std::vector<int> tops;
    for (int first = 0; first < 12; first += 2) {
        tops.push_back(chain(merges, next, {first, first + 1, first + 12, first + 13}));
    }
    enum { A, B, E, C, F, D };
    int top = chain(merges, next, {tops[A], tops[D]});
    for (int piece : {C, F, E, B}) {
        top = chain(merges, next, {top, tops[piece]});
    }
    HandPhoto photo(2, 12, merges);
    const unsigned char greys[] = {16, 16, 15, 0, 0, 0};
    for (int x = 0; x < 2; ++x) {
        for (int y = 0; y < 12; ++y) {
            const unsigned char v = greys[y / 2];
            photo.paint(x, y, v, v, v);
        }
    }
    TreeSettings tree;
    tree.fineRegions = 6;
    const RefinedModel model(photo.tree, photo.view(), tree);
    ASSERT_EQ(model.level().regionCount(), 6);
    std::vector<signed char> labels(24, -1);
    labels[0] = 1;
    labels[11] = 0;
    QuerySettings settings;
    settings.colourWeight = 10.0;
    settings.exactWeight = 0.0;
    settings.rounds = 0;
    settings.separationLow = settings.separationHigh = 0.0;
    // E's grey 15 falls in the background scribble's bin, its strong border
    // is with B (grey 16, the foreground's bin, next to A). Unguarded, or
    // guarded only where a scribbled zone touches, the colour takes E to the
    // background; guarded by its nearest scribbled zone, A, it stays at one
    // half and its border with B tips it to the foreground.
    const struct {
        int guard;
        bool eForeground;
    } cases[] = {{kGuardScribbled + kGuardTouched, false},
                 {kGuardScribbled + kGuardTouched + kGuardNearest, true},
                 {kGuardNearest, true}};
    for (const auto& c : cases) {
        settings.guard = c.guard;
        std::vector<signed char> mask(24, 0);
        refineAnswer(model, photo.view(), labels.data(), mask.data(), settings);
        std::vector<signed char> want;
        for (int x = 0; x < 2; ++x) {
            for (int y = 0; y < 12; ++y) {
                want.push_back(static_cast<signed char>(y < 4 || (y < 6 && c.eForeground)));
            }
        }
        EXPECT_EQ(mask, want) << "guard " << c.guard;
    }
}

TEST(RefinedQuery, ScribblesOfOneKindOrNoneLeaveTheExactAnswer) {
    auto photo = threeRegions();
    const RefinedModel model(photo->tree, photo->view());
    const std::vector<signed char> exact = byColumns({-1, -1, -1, -1, -1, -1});
    for (const std::vector<int>& columns :
         {std::vector<int>{-1, -1, -1, -1, -1, -1}, std::vector<int>{1, -1, -1, 1, -1, -1},
          std::vector<int>{-1, -1, -1, -1, 0, 0}}) {
        const std::vector<signed char> labels = byColumns(columns);
        std::vector<signed char> mask = exact;
        refineAnswer(model, photo->view(), labels.data(), mask.data());
        EXPECT_EQ(mask, exact);
    }
}

TEST(RefinedQuery, ARegionHoldingBothKindsKeepsTheExactAnswerAndEveryScribbleItsLabel) {
    auto photo = threeRegions();
    TreeSettings tree;
    tree.fineRegions = 3;
    const RefinedModel model(photo->tree, photo->view(), tree);
    // Both kinds in B; a foreground scribble in C too.
    std::vector<signed char> labels(12, -1);
    labels[2] = 1;
    labels[3] = 0;
    labels[11] = 1;
    std::vector<signed char> mask = byColumns({0, 0, 1, 0, -1, 0});
    mask[11] = 0;  // an exact answer that lost a scribble (it never does; the refined one may not)
    refineAnswer(model, photo->view(), labels.data(), mask.data(), walkOnly());
    // B keeps the exact answer, and enters the walk at one half (two of its
    // four pixels foreground); C is fixed to foreground by its scribble; A,
    // which touches B only, lands just below one half, pulled towards the
    // exact answer's background.
    EXPECT_EQ(mask, byColumns({0, 0, 1, 0, 1, 1}));
}

TEST(RefinedQuery, OddEdgesFollowTheirNeighboursAndScribblesThereKeepTheirLabel) {
    // 3 x 3 pixels, the tree over the top-left 2 x 2 as the engine lays it
    // (leaves (0,0), (0,1), (1,0), (1,1)), each leaf a region.
    HandPhoto photo(2, 2, {{0, 1}, {2, 3}, {4, 5}});
    std::vector<E_RgbPel> pels(9, E_RgbPel{100, 100, 100});
    std::vector<const E_RgbPel*> rows = {pels.data(), pels.data() + 3, pels.data() + 6};
    const PixelView view{rows.data(), 3, 3};
    const RefinedModel model(photo.tree, view);
    ASSERT_TRUE(model.level().coversEvenCut());
    // Foreground at (0,0), background at (1,0), and one on the odd corner.
    std::vector<signed char> labels = {1, -1, -1, 0, -1, -1, -1, -1, 1};
    std::vector<signed char> mask = {1, 1, 1, 0, 1, 1, 1, 1, 1};
    refineAnswer(model, view, labels.data(), mask.data(), walkOnly());
    // One colour: every pair weighs 1. (0,1) hangs on (0,0) and (1,1), (1,1)
    // on (0,1) and (1,0): 2/3 and 1/3 (less a little of the exact answer's
    // pull), so (1,1) goes to the background. The odd column copies the
    // column beside it, the odd row the row above; the scribble on the
    // corner keeps its label.
    EXPECT_EQ(mask, (std::vector<signed char>{1, 1, 1, 0, 0, 0, 0, 0, 1}));
}

namespace {

// 2 x 10 pixels: A | B | D | C of 2, 2, 2 and 4 columns, red, green, blue,
// green, each a chain of its leaves, merged as ((A, B), D), then C. Every
// border joins two of the three colours, so all weigh the same: B, between
// A and D, is held by both alike, and colour or the exact answer decide it.
struct TwoGreens {
    std::unique_ptr<HandPhoto> photo;
    std::unique_ptr<RefinedModel> model;
    std::vector<signed char> labels = std::vector<signed char>(20, -1);
    // The exact answer: A and B foreground, D and C background.
    std::vector<signed char> exact;

    TwoGreens() {
        std::vector<std::pair<int, int>> merges;
        int next = 20;
        auto columns = [](int first, int count) {
            std::vector<int> leaves;
            for (int x = 0; x < 2; ++x) {
                for (int y = first; y < first + count; ++y) {
                    leaves.push_back(10 * x + y);
                }
            }
            return leaves;
        };
        const int a = chain(merges, next, columns(0, 2));
        const int b = chain(merges, next, columns(2, 2));
        const int d = chain(merges, next, columns(4, 2));
        const int c = chain(merges, next, columns(6, 4));
        const int ab = chain(merges, next, {a, b});
        const int abd = chain(merges, next, {ab, d});
        chain(merges, next, {abd, c});
        photo = std::make_unique<HandPhoto>(2, 10, merges);
        for (int x = 0; x < 2; ++x) {
            for (int y = 0; y < 10; ++y) {
                const bool green = (y >= 2 && y < 4) || y >= 6;
                photo->paint(x, y, y < 2 ? 255 : 0, green ? 255 : 0, y >= 4 && y < 6 ? 255 : 0);
            }
        }
        TreeSettings tree;
        tree.fineRegions = 4;
        model = std::make_unique<RefinedModel>(photo->tree, photo->view(), tree);
        labels[0] = 1;  // in A
        labels[4] = 0;  // in D
        for (int x = 0; x < 2; ++x) {
            for (int y = 0; y < 10; ++y) {
                exact.push_back(static_cast<signed char>(y < 4 ? 1 : 0));
            }
        }
    }

    // A foreground, the rest background.
    static std::vector<signed char> onlyAForeground() {
        std::vector<signed char> mask;
        for (int x = 0; x < 2; ++x) {
            for (int y = 0; y < 10; ++y) {
                mask.push_back(static_cast<signed char>(y < 2 ? 1 : 0));
            }
        }
        return mask;
    }

    std::vector<signed char> answer(const QuerySettings& settings) const {
        std::vector<signed char> mask = exact;
        refineAnswer(*model, photo->view(), labels.data(), mask.data(), settings);
        return mask;
    }
};

QuerySettings colourOnly() {
    QuerySettings s;
    s.coupling = 1.0;
    s.guard = 0;
    s.separationLow = s.separationHigh = 0.0;  // the pull unscaled
    s.exactShare = 0.0;
    s.rounds = 0;
    return s;
}

}  // namespace

TEST(RefinedQuery, TheExactAnswersColoursJudgeColoursNoScribbleHas) {
    const TwoGreens t;
    ASSERT_EQ(t.model->level().regionCount(), 4);
    QuerySettings s = colourOnly();
    s.colourWeight = 10.0;
    s.exactWeight = 1e-3;
    // From the scribbles alone green is at one half; the exact answer's
    // small pull keeps B in the foreground.
    EXPECT_EQ(t.answer(s), t.exact);
    // Half the prior from the exact answer: green is 1/2 of its foreground
    // (B) and 2/3 of its background (C), so with the scribbles' red and blue
    // mixed in green leans to the background (1/4 against 1/3), and the
    // strong colour pull takes B there.
    s.exactShare = 0.5;
    EXPECT_EQ(t.answer(s), TwoGreens::onlyAForeground());
}

TEST(RefinedQuery, ALaterRoundTakesItsColoursFromTheWalksAnswer) {
    const TwoGreens t;
    QuerySettings s = colourOnly();
    // Pulls far weaker than the borders: the walk alone sends C, behind D,
    // to the background (u about 0.015) and leaves B a hair above one half
    // (the exact answer's pull, ten times weaker than the colour's).
    s.colourWeight = 1e-5;
    s.exactWeight = 1e-6;
    EXPECT_EQ(t.answer(s), t.exact);
    // Then green is C's, the answer's background colour, and B's colour
    // pull outweighs its exact one: B goes to the background too.
    s.rounds = 1;
    s.answerShare = 0.5;
    EXPECT_EQ(t.answer(s), TwoGreens::onlyAForeground());
}

TEST(ColourPrior, BinsLeanTowardsTheKindWhoseScribblesFellInThem) {
    std::vector<std::int64_t> fg(kColourBins, 0);
    std::vector<std::int64_t> bg(kColourBins, 0);
    fg[colourBin({255, 255, 255})] = 3;
    bg[colourBin({0, 0, 0})] = 1;
    fg[colourBin({128, 0, 0})] = 1;
    bg[colourBin({128, 0, 0})] = 1;
    const ColourPrior prior(fg, bg);
    EXPECT_GT(prior.foregroundShare(colourBin({250, 250, 250})), ColourPrior::kOne * 0.99);
    EXPECT_LT(prior.foregroundShare(colourBin({5, 5, 5})), ColourPrior::kOne * 0.01);
    EXPECT_EQ(prior.foregroundShare(colourBin({0, 200, 0})), (ColourPrior::kOne + 1) / 2);
    // Shares of each kind's scribbles: 1/4 of the foreground, 1/2 of the
    // background: one third foreground.
    EXPECT_NEAR(prior.foregroundShare(colourBin({130, 0, 0})), ColourPrior::kOne / 3.0, 10);
}
