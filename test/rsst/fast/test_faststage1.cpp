// The fast stage 1: the state it hands to stage 2 against the engine's own
// invariants on hand-made and sampled images, the same tree for every thread
// count, and whole builds of trees of the complete form.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "../rsst_checks.h"
#include "../rsst_images.h"
#include "rsst/fast/faststage1.h"
#include "rsst/m_rsst.h"
#include "storage/runtime/threadpool.h"
#include "tree/blocklayout.h"
#include "tree/cbinarytree.h"

namespace {

using rsst_test::Rgb;

// What processFrame does up to the end of stage 1 in the fast mode.
void fastUpToStage2(M_RSST& engine, S_CImageStorage& image, CBinaryTree& tree,
                    const bptseg::fast::FastStage1Params& params = {}) {
    rsst_test::prepareGraph(engine, image, tree);
    bptseg::fast::fastGraphPhase(engine, tree);
    bptseg::fast::fastStage1(engine, params);
}

// Dark, half of it clipped to black, with noise on top: long runs of equal
// colours beside noisy ones, the content that makes the exact build slow.
void fillClippedNoise(S_CImageStorage& image, short width, short height, std::uint32_t seed) {
    bptseg::test::storeImage(image, bptseg::test::clippedNoiseImage(height, width, seed));
}

struct Case {
    const char* name;
    void (*fill)(S_CImageStorage&);
};

const Case kCases[] = {
    {"uniform",
     [](S_CImageStorage& s) {
         rsst_test::fillUniform(s, 64, 48, Rgb{90, 120, 30});
     }},
    {"noise", [](S_CImageStorage& s) { rsst_test::fillNoise(s, 80, 60, 7); }},
    {"clipped", [](S_CImageStorage& s) { fillClippedNoise(s, 96, 70, 3); }},
    {"coffee", [](S_CImageStorage& s) { rsst_test::loadSample(s, "coffee"); }},
    // Long and thin, odd extents cut to even ones: rows of two regions' width.
    {"thin", [](S_CImageStorage& s) { fillClippedNoise(s, 7, 301, 6); }},
    {"wide", [](S_CImageStorage& s) { rsst_test::fillNoise(s, 301, 7, 8); }},
};

class FastStage1Cases : public ::testing::TestWithParam<Case> {};

TEST_P(FastStage1Cases, LeavesTheStateStage2StartsFrom) {
    S_CImageStorage image;
    GetParam().fill(image);
    M_RSST engine;
    CBinaryTree tree;
    fastUpToStage2(engine, image, tree);
    EXPECT_EQ(engine.m_uiNumberOfRegions, INITREGNUM);
    EXPECT_TRUE(rsst_checks::checkStructure(engine, engine.m_uiNumberOfLinks));
    EXPECT_TRUE(rsst_checks::checkMeanColours(engine, 1e-6));
}

INSTANTIATE_TEST_SUITE_P(Images, FastStage1Cases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Small hand-offs make many rounds out of a small image.
TEST(FastStage1, ManyRoundsKeepTheInvariants) {
    for (const double fraction : {0.05, 0.25, 1.0}) {
        S_CImageStorage image;
        fillClippedNoise(image, 90, 80, 11);
        M_RSST engine;
        CBinaryTree tree;
        bptseg::fast::FastStage1Params params;
        params.m_dRoundFraction = fraction;
        params.m_uiHandOffRegions = 0;
        fastUpToStage2(engine, image, tree, params);
        EXPECT_EQ(engine.m_uiNumberOfRegions, INITREGNUM) << fraction;
        EXPECT_TRUE(rsst_checks::checkStructure(engine, engine.m_uiNumberOfLinks)) << fraction;
    }
}

// An image of fewer pixels than stage 1 leaves merges nothing.
TEST(FastStage1, SmallImageIsLeftAlone) {
    S_CImageStorage image;
    rsst_test::fillNoise(image, 8, 11, 5);  // cut to 8 x 10
    M_RSST engine;
    CBinaryTree tree;
    fastUpToStage2(engine, image, tree);
    EXPECT_EQ(engine.m_uiNumberOfRegions, 80u);
    EXPECT_EQ(tree.m_iNumberOfNodes, 80);
    EXPECT_TRUE(rsst_checks::checkStructure(engine, engine.m_uiNumberOfLinks));
}

std::vector<STreeNode> fastTree(S_CImageStorage& image, int threads) {
    setPoolThreadCount(threads);
    M_RSST engine;
    engine.m_eBuildMode = bptseg::BuildMode::Fast;
    CBinaryTree tree;
    engine.processFrame(image, tree);
    setPoolThreadCount(0);
    return std::vector<STreeNode>(tree.m_pNodes, tree.m_pNodes + tree.m_iNumberOfNodes);
}

bool sameNodes(const std::vector<STreeNode>& a, const std::vector<STreeNode>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (a[k].m_iLeftChild != b[k].m_iLeftChild || a[k].m_iRightChild != b[k].m_iRightChild ||
            a[k].m_iParent != b[k].m_iParent) {
            return false;
        }
    }
    return true;
}

TEST(FastBuild, SameCompleteTreeForEveryThreadCount) {
    S_CImageStorage image;
    rsst_test::loadSample(image, "coffee");
    const std::vector<STreeNode> one = fastTree(image, 1);
    const std::vector<STreeNode> eight = fastTree(image, 8);
    EXPECT_TRUE(sameNodes(one, eight));

    CBinaryTree tree;
    M_RSST engine;
    engine.m_eBuildMode = bptseg::BuildMode::Fast;
    engine.processFrame(image, tree);
    EXPECT_TRUE(isCompleteBlockTree(tree, image.getWidth(), image.getHeight()));
}

TEST(FastBuild, DiffersFromTheExactTreeButHasItsForm) {
    S_CImageStorage image;
    fillClippedNoise(image, 120, 90, 2);
    CBinaryTree exact;
    CBinaryTree fast;
    M_RSST exactEngine;
    M_RSST fastEngine;
    fastEngine.m_eBuildMode = bptseg::BuildMode::Fast;
    exactEngine.processFrame(image, exact);
    fastEngine.processFrame(image, fast);
    EXPECT_TRUE(isCompleteBlockTree(fast, 120, 90));
    EXPECT_EQ(fast.m_iNumberOfNodes, exact.m_iNumberOfNodes);
    EXPECT_FALSE(
        sameNodes(std::vector<STreeNode>(exact.m_pNodes, exact.m_pNodes + exact.m_iNumberOfNodes),
                  std::vector<STreeNode>(fast.m_pNodes, fast.m_pNodes + fast.m_iNumberOfNodes)));
}

// Records the fractions a build reports and stops it at the first call that
// reaches the given fraction (by fraction, not by call: how many calls come
// on the build's own thread depends on which pieces of the pool's loops it
// takes).
class RecordingControl final : public bptseg::BuildControl {
public:
    explicit RecordingControl(double stopAt) : m_dStopAt(stopAt) {}
    std::vector<double> m_fractions;

protected:
    void progress(double fraction) override {
        m_fractions.push_back(fraction);
        if (fraction >= m_dStopAt) {
            throw bptseg::BuildStopped{};
        }
    }

private:
    double m_dStopAt;
};

TEST(FastBuild, ReportsProgressThatNeverGoesBackAndStopsWhenAsked) {
    S_CImageStorage image;
    fillClippedNoise(image, 200, 150, 4);
    RecordingControl full(2.0);
    {
        M_RSST engine;
        engine.m_eBuildMode = bptseg::BuildMode::Fast;
        CBinaryTree tree;
        engine.processFrame(image, tree, nullptr, &full);
        EXPECT_TRUE(isCompleteBlockTree(tree, 200, 150));
    }
    ASSERT_GT(full.m_fractions.size(), 10u);
    for (std::size_t i = 1; i < full.m_fractions.size(); ++i) {
        EXPECT_GE(full.m_fractions[i], full.m_fractions[i - 1]) << "call " << i;
    }
    // Stopped half way (inside the rounds): the build ends, and the engine and
    // the tree give back what they took when they go.
    RecordingControl stopped(full.m_fractions[full.m_fractions.size() / 2]);
    M_RSST engine;
    engine.m_eBuildMode = bptseg::BuildMode::Fast;
    CBinaryTree tree;
    EXPECT_THROW(engine.processFrame(image, tree, nullptr, &stopped), bptseg::BuildStopped);
}

}  // namespace
