// Stage 1's checkpoints follow the work of its merges, not their number: on
// content where one region absorbs a flat area pixel by pixel (each merge
// walking a long boundary), the checkpoints come after a bounded number of
// list nodes walked, so a stop requested at any moment is honoured within
// that much work, and the fraction reported follows the work.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "rsst/m_rsst.h"
#include "rsst/rsst_images.h"
#include "rsst/rsst_observer.h"
#include "storage/runtime/buildcontrol.h"

namespace {

constexpr short kWidth = 96;
constexpr short kHeight = 96;

// The left half black with noise clipped at 0 (a crushed shadow: most of its
// pixels exactly black, the rest a few levels above), the right half noise.
void fillCrushed(S_CImageStorage& image) {
    std::mt19937 gen(27);
    std::normal_distribution<double> noise(0.0, 2.0);
    rsst_test::fillStorage(image, kWidth, kHeight, [&](short x, short) {
        auto level = [&](double base) {
            return static_cast<unsigned char>(std::clamp(base + noise(gen), 0.0, 255.0));
        };
        if (x < kWidth / 2) {
            return rsst_test::Rgb{level(0), level(0), level(0)};
        }
        const std::uint32_t v = gen();
        return rsst_test::Rgb{static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                              static_cast<unsigned char>(v >> 16)};
    });
}

struct Checkpoint {
    double fraction;
    unsigned long long walked;
    unsigned int merges;
};

// Records the engine's work at every checkpoint stage 1 reaches itself
// (between the start and the end of its phase, which the driver reports).
class Recording final : public bptseg::BuildControl, public RsstObserver {
public:
    explicit Recording(const M_RSST& engine) : m_engine(engine) {}
    std::vector<Checkpoint> stage1;
    std::vector<double> all;
    std::size_t stopAt = 0;  // stage-1 checkpoint at which to ask for a stop; 0: none

    void phaseBegin(M_RSST&, bptseg::BuildPhase phase) override {
        m_bInStage1 = phase == bptseg::BuildPhase::Stage1;
    }
    void phaseEnd(M_RSST&, bptseg::BuildPhase) override { m_bInStage1 = false; }

private:
    void progress(double fraction) override {
        all.push_back(fraction);
        if (m_bInStage1) {
            stage1.push_back({fraction, m_engine.m_ullLinksWalked, m_engine.m_uiMergesDone});
            if (stage1.size() == stopAt) {
                requestStop();
            }
        }
    }
    const M_RSST& m_engine;
    bool m_bInStage1 = false;
};

// Stage 1 merge by merge on its own: every merge's walk and the total.
struct MergeWalks {
    unsigned long long total = 0;
    unsigned long long longest = 0;
    unsigned int merges = 0;
};

MergeWalks walkEveryMerge() {
    S_CImageStorage image;
    fillCrushed(image);
    M_RSST engine;
    CBinaryTree tree;
    rsst_test::prepareStage1(engine, image, tree);
    MergeWalks walks;
    while (engine.m_uiNumberOfRegions > INITREGNUM) {
        const unsigned long long before = engine.m_ullLinksWalked;
        engine.merge_AvgColorAndSize(false, engine.m_uiNumberOfRegions - 1);
        walks.longest = std::max(walks.longest, engine.m_ullLinksWalked - before);
        ++walks.merges;
    }
    walks.total = engine.m_ullLinksWalked;
    return walks;
}

TEST(RsstStage1Progress, CheckpointsComeByWorkAndAStopWithinOneOfThem) {
    const MergeWalks walks = walkEveryMerge();
    constexpr unsigned long long kEvery = M_RSST::kStage1NodesPerCheckpoint;
    // The content is slow: many times the walk of a photograph's merges
    // (a dozen nodes each), with single merges far beyond it.
    ASSERT_GT(walks.total, 100ull * walks.merges);
    ASSERT_LT(walks.longest, kEvery);

    S_CImageStorage image;
    fillCrushed(image);
    M_RSST engine;
    CBinaryTree tree;
    Recording control(engine);
    engine.processFrame(image, tree, &control, &control);
    EXPECT_EQ(engine.m_ullLinksWalked >= walks.total, true);
    const std::vector<Checkpoint>& c = control.stage1;
    ASSERT_GE(c.size(), walks.total / (kEvery + walks.longest));
    unsigned int fewest = walks.merges;
    unsigned int most = 0;
    for (std::size_t k = 0; k < c.size(); ++k) {
        const unsigned long long from = k == 0 ? 0 : c[k - 1].walked;
        // A stop asked for just after a checkpoint is honoured at the next:
        // within one checkpoint's work and one merge.
        EXPECT_GE(c[k].walked - from, kEvery) << k;
        EXPECT_LT(c[k].walked - from, kEvery + walks.longest) << k;
        if (k > 0) {
            fewest = std::min(fewest, c[k].merges - c[k - 1].merges);
            most = std::max(most, c[k].merges - c[k - 1].merges);
        }
    }
    // By work, not merges: the expensive merges come far closer together.
    EXPECT_LT(4 * fewest, most);
    // The complete walk is at most one checkpoint's work past the last.
    EXPECT_LT(walks.total - c.back().walked, kEvery + walks.longest);

    // The fraction never decreases and reaches the end of the engine's share
    // (the tree check after it ends the build).
    for (std::size_t k = 1; k < control.all.size(); ++k) {
        EXPECT_GE(control.all[k], control.all[k - 1]) << k;
    }
    EXPECT_EQ(control.all.back(), bptseg::phaseEnd(bptseg::BuildPhase::Release));
    const double from = bptseg::passStart(bptseg::BuildPass::Stage1);
    const double to = bptseg::passEnd(bptseg::BuildPass::Stage1);
    // Through the burst of expensive merges (from 5 to 95 % of the work, a
    // fifth of the merges) the fraction moves on with the work, well beyond
    // the share of the merges made: a fraction by merges stands almost still
    // there.
    auto at = [&](double share) {
        return *std::find_if(c.begin(), c.end(),
                             [&](const Checkpoint& p) { return p.walked >= share * walks.total; });
    };
    const Checkpoint early = at(0.05);
    const Checkpoint late = at(0.95);
    const double moved = (late.fraction - early.fraction) / (to - from);
    const double merged = static_cast<double>(late.merges - early.merges) / walks.merges;
    EXPECT_GT(moved, 1.25 * merged) << "merges " << merged;
    EXPECT_GT(moved, 0.25);
}

// A stop requested at any of stage 1's checkpoints ends the build there:
// nothing of stage 1 is walked after it.
TEST(RsstStage1Progress, AStopEndsStage1AtTheCheckpoint) {
    for (const std::size_t at : {std::size_t{1}, std::size_t{5}, std::size_t{20}}) {
        S_CImageStorage image;
        fillCrushed(image);
        M_RSST engine;
        CBinaryTree tree;
        Recording control(engine);
        control.stopAt = at;
        EXPECT_THROW(engine.processFrame(image, tree, &control, &control), bptseg::BuildStopped);
        ASSERT_EQ(control.stage1.size(), at);
        EXPECT_EQ(engine.m_ullLinksWalked, control.stage1.back().walked) << at;
    }
}

}  // namespace
