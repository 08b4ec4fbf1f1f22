#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "binding/BptSegmenterImpl.h"
#include "storage/runtime/threadpool.h"
#include "treefile_photos.h"

namespace {

using bptseg::QueryMode;

struct RefinedCase {
    const char* name;
    TreeFilePhoto (*photo)();
};

TreeFilePhoto coffee() {
    return samplePhoto("coffee");
}
TreeFilePhoto oddSides() {
    return drawnPhoto(37, 23);
}
TreeFilePhoto tooSmallForTree() {
    return drawnPhoto(9, 4);
}

class RefinedFacade : public ::testing::TestWithParam<RefinedCase> {};

std::vector<unsigned char> answer(BptSegmenter::Impl& seg, const std::vector<unsigned char>& in,
                                  QueryMode mode) {
    std::vector<unsigned char> mask(in.size(), 7);
    seg.update(in.data(), mask.data(), mode);
    return mask;
}

// The photo's scribble maps, and each with its background strokes removed
// (foreground only) and with none at all.
std::vector<std::vector<unsigned char>> queriesOf(const TreeFilePhoto& photo) {
    std::vector<std::vector<unsigned char>> queries = photo.scribbles;
    std::vector<unsigned char> fgOnly = photo.scribbles[0];
    for (unsigned char& code : fgOnly) {
        code = code == 2 ? 0 : code;
    }
    queries.push_back(fgOnly);
    queries.push_back(std::vector<unsigned char>(fgOnly.size(), 0));
    return queries;
}

TEST_P(RefinedFacade, SameMaskForEveryThreadCountAndForALoadedTree) {
    const TreeFilePhoto photo = GetParam().photo();
    BptSegmenter::Impl built;
    built.init(photo.width, photo.height, photo.rgb.data());
    const std::vector<unsigned char> file = built.seg->saveTree();
    BptSegmenter::Impl loaded;
    loaded.initFromTree(photo.width, photo.height, photo.rgb.data(), file.data(), file.size());
    // The tree's part of the refined query made with other thread counts.
    setPoolThreadCount(3);
    BptSegmenter::Impl builtOnThree;
    builtOnThree.init(photo.width, photo.height, photo.rgb.data());
    setPoolThreadCount(0);
    for (const std::vector<unsigned char>& scribbles : queriesOf(photo)) {
        setPoolThreadCount(1);
        const std::vector<unsigned char> reference = answer(built, scribbles, QueryMode::Refined);
        for (int threads : {2, 8}) {
            setPoolThreadCount(threads);
            EXPECT_EQ(answer(built, scribbles, QueryMode::Refined), reference) << threads;
        }
        setPoolThreadCount(0);
        EXPECT_EQ(answer(loaded, scribbles, QueryMode::Refined), reference);
        EXPECT_EQ(answer(builtOnThree, scribbles, QueryMode::Refined), reference);
    }
}

TEST_P(RefinedFacade, ScribblesKeepTheirLabelAndOneKindGivesTheExactAnswer) {
    const TreeFilePhoto photo = GetParam().photo();
    BptSegmenter::Impl seg;
    seg.init(photo.width, photo.height, photo.rgb.data());
    for (const std::vector<unsigned char>& scribbles : queriesOf(photo)) {
        const std::vector<unsigned char> exact = answer(seg, scribbles, QueryMode::Exact);
        std::vector<unsigned char> plain(scribbles.size(), 7);
        seg.update(scribbles.data(), plain.data());
        EXPECT_EQ(exact, plain) << "the exact mode is the plain query";
        const std::vector<unsigned char> refined = answer(seg, scribbles, QueryMode::Refined);
        bool fg = false;
        bool bg = false;
        for (unsigned char code : scribbles) {
            fg = fg || code == 1;
            bg = bg || code == 2;
        }
        if (!fg || !bg || seg.seg->m_tree.m_iNumberOfLeaves == 0) {
            EXPECT_EQ(refined, exact);
            continue;
        }
        for (std::size_t i = 0; i < scribbles.size(); ++i) {
            if (scribbles[i] == 1 || scribbles[i] == 2) {
                ASSERT_EQ(refined[i], scribbles[i]) << "pixel " << i;
            } else {
                ASSERT_TRUE(refined[i] <= 2) << "pixel " << i;
            }
        }
    }
}

TEST(RefinedFacade, FastTreesAnswerInTheRefinedModeToo) {
    const TreeFilePhoto photo = coffee();
    BptSegmenter::Impl seg;
    seg.init(photo.width, photo.height, photo.rgb.data(), nullptr, bptseg::BuildMode::Fast);
    ASSERT_FALSE(seg.refined.empty());
    for (const std::vector<unsigned char>& scribbles : photo.scribbles) {
        setPoolThreadCount(1);
        const std::vector<unsigned char> one = answer(seg, scribbles, QueryMode::Refined);
        setPoolThreadCount(8);
        EXPECT_EQ(answer(seg, scribbles, QueryMode::Refined), one);
        setPoolThreadCount(0);
        for (std::size_t i = 0; i < scribbles.size(); ++i) {
            if (scribbles[i] == 1 || scribbles[i] == 2) {
                ASSERT_EQ(one[i], scribbles[i]) << "pixel " << i;
            }
        }
    }
}

TEST(RefinedFacade, TheRefinedModeAnswersInTheScribbleBuffer) {
    const TreeFilePhoto photo = drawnPhoto(37, 23);
    BptSegmenter seg;
    seg.init(photo.width, photo.height, photo.rgb.data());
    std::vector<unsigned char> apart(photo.scribbles[0].size());
    seg.update(photo.scribbles[0].data(), apart.data(), QueryMode::Refined);
    std::vector<unsigned char> inPlace = photo.scribbles[0];
    seg.update(inPlace.data(), inPlace.data(), QueryMode::Refined);
    EXPECT_EQ(inPlace, apart);
}

INSTANTIATE_TEST_SUITE_P(Photos, RefinedFacade,
                         ::testing::Values(RefinedCase{"coffee", coffee},
                                           RefinedCase{"oddSides", oddSides},
                                           RefinedCase{"tooSmallForTree", tooSmallForTree}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
