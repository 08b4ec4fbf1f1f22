// The driver's phases as an observer sees them: order, engine state at the
// boundaries, merge reports, an observer that ends the build, and a build
// that is the same with and without an observer.

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "messages.h"
#include "rsst/m_rsst.h"
#include "rsst/rsst_observer.h"
#include "rsst_images.h"

namespace {

struct Event {
    std::string what;  // "begin", "end" or "merges"
    bptseg::BuildPhase phase;
    unsigned int done;
    unsigned int total;
    unsigned int regions;
};

class Recorder : public RsstObserver {
public:
    void phaseBegin(M_RSST& e, bptseg::BuildPhase phase) override {
        events.push_back({"begin", phase, 0, 0, e.m_uiNumberOfRegions});
    }
    void phaseEnd(M_RSST& e, bptseg::BuildPhase phase) override {
        events.push_back({"end", phase, 0, 0, e.m_uiNumberOfRegions});
    }
    void mergesDone(M_RSST& e, unsigned int done, unsigned int total) override {
        events.push_back({"merges", current(), done, total, e.m_uiNumberOfRegions});
    }
    bptseg::BuildPhase current() const {
        for (auto it = events.rbegin(); it != events.rend(); ++it) {
            if (it->what == "begin") {
                return it->phase;
            }
        }
        return bptseg::BuildPhase::Luv;
    }
    std::vector<Event> events;
};

// The node counts are compared first, so memcmp never runs past the shorter array; after that the
// trees must agree byte for byte.
bool sameTrees(const CBinaryTree& a, const CBinaryTree& b) {
    return a.m_iNumberOfNodes == b.m_iNumberOfNodes &&
           std::memcmp(a.m_pNodes, b.m_pNodes, sizeof(STreeNode) * a.m_iNumberOfNodes) == 0;
}

TEST(RsstObserver, SeesEveryPhaseOnceInOrderWithProgressUpToEveryMerge) {
    // More than two report intervals of merges.
    const short width = 600;
    const short height = 300;
    const unsigned int pixels = width * height;
    S_CImageStorage image;
    rsst_test::fillNoise(image, width, height, 7);
    M_RSST plain;
    CBinaryTree plainTree;
    plain.processFrame(image, plainTree);

    M_RSST e;
    CBinaryTree tree;
    Recorder recorder;
    e.processFrame(image, tree, &recorder);
    EXPECT_TRUE(sameTrees(tree, plainTree));
    EXPECT_EQ(e.m_pObserver, nullptr) << "the observer watches one call only";

    std::vector<bptseg::BuildPhase> begun;
    unsigned int lastDone = 0;
    for (std::size_t i = 0; i < recorder.events.size(); ++i) {
        const Event& ev = recorder.events[i];
        if (ev.what == "begin") {
            begun.push_back(ev.phase);
            ASSERT_LT(i + 1, recorder.events.size());
        } else if (ev.what == "end") {
            ASSERT_FALSE(begun.empty());
            EXPECT_EQ(ev.phase, begun.back()) << "ends the phase it began";
        } else {
            EXPECT_TRUE(ev.phase == bptseg::BuildPhase::Stage1 ||
                        ev.phase == bptseg::BuildPhase::Stage2);
            EXPECT_EQ(ev.total, pixels - 1);
            EXPECT_GE(ev.done, lastDone);
            EXPECT_EQ(ev.done, pixels - ev.regions) << "one merge per region gone";
            lastDone = ev.done;
        }
    }
    ASSERT_EQ(begun.size(), static_cast<std::size_t>(bptseg::kBuildPhaseCount));
    for (int k = 0; k < bptseg::kBuildPhaseCount; ++k) {
        EXPECT_EQ(begun[k], static_cast<bptseg::BuildPhase>(k));
    }
    EXPECT_EQ(lastDone, pixels - 1);
    // Regular reports while stage 1 merges, then one at the end of each stage.
    std::vector<unsigned int> reports;
    for (const Event& ev : recorder.events) {
        if (ev.what == "merges") {
            reports.push_back(ev.done);
        }
        if (ev.what == "end" && ev.phase == bptseg::BuildPhase::Stage1) {
            EXPECT_EQ(ev.regions, INITREGNUM);
        }
    }
    const std::vector<unsigned int> expected = {bptseg::kMergeReportInterval,
                                                2 * bptseg::kMergeReportInterval,
                                                pixels - INITREGNUM, pixels - 1};
    EXPECT_EQ(reports, expected);
    EXPECT_STREQ(bptseg::buildPhaseName(bptseg::BuildPhase::Luv), "luv");
    EXPECT_STREQ(bptseg::buildPhaseName(bptseg::BuildPhase::Stage2), "stage2");
    EXPECT_STREQ(bptseg::buildPhaseName(bptseg::BuildPhase::Release), "release");
}

// Cancelling: the observer's exception leaves processFrame as it is, and the
// engine's destructor gives back the half-built state (the sanitizer build
// checks that nothing leaks).
TEST(RsstObserver, AnObserversExceptionEndsTheBuild) {
    struct Cancel : RsstObserver {
        void mergesDone(M_RSST&, unsigned int, unsigned int) override {
            throw std::runtime_error("cancelled");
        }
        void phaseBegin(M_RSST&, bptseg::BuildPhase phase) override {
            EXPECT_NE(phase, bptseg::BuildPhase::Models) << "no phase after the throw";
        }
    } cancel;
    S_CImageStorage image;
    rsst_test::fillNoise(image, 400, 400, 3);
    CBinaryTree tree;
    auto e = std::make_unique<M_RSST>();
    EXPECT_EQ(messageOf([&] { e->processFrame(image, tree, &cancel); }), "cancelled");
    EXPECT_NE(e->m_pRegions, nullptr) << "left for the destructor";
    EXPECT_EQ(e->m_pObserver, nullptr);
    e.reset();
}

TEST(RsstObserver, ATooSmallImageIsNeverObserved) {
    S_CImageStorage image;
    rsst_test::fillNoise(image, 4, 40, 1);
    CBinaryTree tree;
    M_RSST e;
    Recorder recorder;
    // Captured and dropped, so that anything printed while the image is turned down stays out of
    // the test output; the text itself is not checked.
    testing::internal::CaptureStderr();
    e.processFrame(image, tree, &recorder);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(recorder.events.empty());
}

}  // namespace
