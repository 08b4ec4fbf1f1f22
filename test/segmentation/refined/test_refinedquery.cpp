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
    s.treeWeight = 0.0;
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
    settings.treeWeight = 0.0;
    settings.guard = 0;
    refineAnswer(model, photo->view(), labels.data(), mask.data(), settings);
    EXPECT_EQ(mask, byColumns({1, 1, 0, 0, 0, 0}));
    // Guarded, the colour prior may not pull B, whose zone (the tree over A
    // and B) holds foreground scribbles only, below one half: its border
    // with A then tips it to the foreground.
    mask = byColumns({1, 1, 1, 1, 0, 0});
    settings.guard = kGuardScribbled;
    settings.scribbledGuardStrength = 1.0;
    refineAnswer(model, photo->view(), labels.data(), mask.data(), settings);
    EXPECT_EQ(mask, byColumns({1, 1, 1, 1, 0, 0}));
    // A guard that holds partly moves B's prior (about 0) that share of the
    // way to one half. With a colour pull of W = 0.01 * 4 * sqrt(100000 / 12),
    // about 3.65, against the border's 1.93, B lands at (W c + 1.93) /
    // (W + 1.93): 0.59 at c = 0.375 (three quarters of the way), 0.43 at
    // c = 0.125 (a quarter).
    settings.colourWeight = 0.01;
    for (const auto& [strength, b] : {std::pair<double, int>{0.75, 1}, {0.25, 0}}) {
        settings.scribbledGuardStrength = strength;
        mask = byColumns({1, 1, 1, 1, 0, 0});
        refineAnswer(model, photo->view(), labels.data(), mask.data(), settings);
        EXPECT_EQ(mask, byColumns({1, 1, b, b, 0, 0})) << "strength " << strength;
    }
}

TEST(RefinedQuery, TheTreeBindingTakesARegionToTheSideTheTreeJoinsItWith) {
    // A | B | C as in threeRegions, A white, C black, foreground scribble in
    // A, background in C; B has the colour of one side and the tree joins it
    // first with the other. Its border with the side of its colour weighs 2,
    // with the other 2 exp(-4) (the mean d2 is 2 * 3 * 255^2 over 16 pairs).
    // Bound to its parent with w = t * 4 * sqrt(100000 / 12), about 36.5 at
    // t = 0.1, as the parent is to the scribbled sibling: through the parent
    // B hangs on the sibling's kind by w / 2, far above its borders' 2.
    struct Case {
        bool blackB;  // B's colour: C's, else A's
        bool joinsA;  // the tree merges B with A first, else with C
        double treeWeight;
        signed char expectedB;
    };
    const Case cases[] = {
        {true, true, 0.0, 0},   {true, true, 0.1, 1},  {false, false, 0.0, 1},
        {false, false, 0.1, 0}, {true, false, 0.1, 0}, {false, true, 0.1, 1},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<int, int>> merges;
        int next = 12;
        const int a = chain(merges, next, {0, 1, 6, 7});
        const int b = chain(merges, next, {2, 3, 8, 9});
        const int cc = chain(merges, next, {4, 5, 10, 11});
        if (c.joinsA) {
            chain(merges, next, {chain(merges, next, {a, b}), cc});
        } else {
            chain(merges, next, {a, chain(merges, next, {b, cc})});
        }
        HandPhoto photo(2, 6, merges);
        for (int x = 0; x < 2; ++x) {
            for (int y = 0; y < 6; ++y) {
                const bool black = y >= 4 || (y >= 2 && c.blackB);
                const unsigned char v = black ? 0 : 255;
                photo.paint(x, y, v, v, v);
            }
        }
        TreeSettings tree;
        tree.fineRegions = 3;
        const RefinedModel model(photo.tree, photo.view(), tree);
        std::vector<signed char> labels(12, -1);
        labels[0] = 1;
        labels[5] = 0;
        const int borderSide = c.blackB ? 0 : 1;
        std::vector<signed char> mask = byColumns({1, 1, borderSide, borderSide, 0, 0});
        QuerySettings settings = walkOnly();
        settings.treeWeight = c.treeWeight;
        refineAnswer(model, photo.view(), labels.data(), mask.data(), settings);
        EXPECT_EQ(mask, byColumns({1, 1, c.expectedB, c.expectedB, 0, 0}))
            << "black B " << c.blackB << ", joins A " << c.joinsA << ", tree " << c.treeWeight;
    }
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
    settings.treeWeight = 0.0;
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

TEST(RefinedQuery, TheNearestGuardReachesZonesThatTouchNoScribbledZone) {
    // 2 x 12 pixels: A | B | C | D | E | F, two columns each, greys 16, 16,
    // 15, 0, 0, 0, merged as (((((A, F), E), D), C), B): every region is a
    // zone of its own. Foreground in A, background in F. C touches B and D,
    // neither scribbled: the touched guard leaves it free, and its grey in
    // the background scribble's bin takes it to the background. The nearest
    // scribbled zone is A (two steps, through B; F is three): guarded, C's
    // prior stays at one half and its border with B (about 1.93, against
    // 0.0004 with D) takes it to B's side, the foreground.
    std::vector<std::pair<int, int>> merges;
    int next = 24;
    std::vector<int> tops;
    for (int k = 0; k < 6; ++k) {
        tops.push_back(chain(merges, next, {2 * k, 2 * k + 1, 12 + 2 * k, 13 + 2 * k}));
    }
    chain(merges, next, {tops[0], tops[5], tops[4], tops[3], tops[2], tops[1]});
    HandPhoto photo(2, 12, merges);
    const unsigned char greys[] = {16, 16, 15, 0, 0, 0};
    for (int x = 0; x < 2; ++x) {
        for (int y = 0; y < 12; ++y) {
            photo.paint(x, y, greys[y / 2], greys[y / 2], greys[y / 2]);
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
    settings.treeWeight = 0.0;
    for (const auto& [guard, c] :
         {std::pair<int, int>{kGuardTouched, 0}, {kGuardTouched + kGuardNearest, 1}}) {
        settings.guard = guard;
        std::vector<signed char> mask(24, 0);
        for (int i : {0, 1, 2, 3, 12, 13, 14, 15}) {
            mask[i] = 1;
        }
        refineAnswer(model, photo.view(), labels.data(), mask.data(), settings);
        std::vector<signed char> want;
        for (int x = 0; x < 2; ++x) {
            for (int y = 0; y < 12; ++y) {
                want.push_back(static_cast<signed char>(y < 4 ? 1 : (y < 6 ? c : 0)));
            }
        }
        EXPECT_EQ(mask, want) << "guard " << guard;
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
