// A build stopped at any of its checkpoints, by the control's progress
// throwing or by a stop requested there, ends with BuildStopped and leaves
// nothing behind (the sanitizer build checks for leaks); the fractions a
// build reports never decrease, and a complete build ends at 1.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "binding/BptSegmenter.h"
#include "storage/runtime/buildcontrol.h"
#include "storage/runtime/threadpool.h"
#include "synthetic_images.h"

namespace {

std::vector<unsigned char> noise(int width, int height) {
    return bptseg::test::noiseImage(width, height, 12345, bptseg::test::NoiseDraw::LcgPerByte).rgb;
}

enum class Stop { None, Throw, Request };

class Counting final : public bptseg::BuildControl {
public:
    Counting(Stop how, int at) : m_how(how), m_iAt(at) {}
    std::vector<double> fractions;

private:
    void progress(double fraction) override {
        fractions.push_back(fraction);
        if (static_cast<int>(fractions.size()) == m_iAt) {
            if (m_how == Stop::Throw) {
                throw bptseg::BuildStopped{};
            }
            requestStop();
        }
    }
    Stop m_how;
    int m_iAt;
};

bool nonDecreasing(const std::vector<double>& v) {
    for (std::size_t i = 1; i < v.size(); ++i) {
        if (v[i] < v[i - 1]) {
            return false;
        }
    }
    return true;
}

struct ThreadsRestored {
    ~ThreadsRestored() { setPoolThreadCount(0); }
};

// Stops a build at checkpoint `at` for every `step`-th of 1 .. last, both
// ways, and checks how it ended.
void stopEverywhere(int width, int height, const std::vector<unsigned char>& rgb, int last,
                    int step) {
    for (const Stop how : {Stop::Throw, Stop::Request}) {
        for (int at = 1; at <= last; at += step) {
            Counting stopping(how, at);
            auto segmenter = std::make_unique<BptSegmenter>();
            EXPECT_THROW(segmenter->init(width, height, rgb.data(), &stopping),
                         bptseg::BuildStopped)
                << "checkpoint " << at;
            ASSERT_EQ(stopping.fractions.size(), static_cast<std::size_t>(at))
                << "no checkpoint after the stop";
            EXPECT_TRUE(nonDecreasing(stopping.fractions)) << at;
            segmenter.reset();
        }
    }
}

// With one thread the checkpoints the build's own thread reaches are the same
// from one build to the next, so every one of them can be the one that stops
// it; with several, the pool's pieces that thread takes vary, and every
// tenth of the checkpoints that any build reaches is tried.
TEST(BuildStops, AtEveryCheckpointInTurnTheBuildEndsCleanly) {
    ThreadsRestored restore;
    const int width = 48;
    const int height = 40;
    const std::vector<unsigned char> rgb = noise(width, height);
    for (const int threads : {1, 4}) {
        setPoolThreadCount(threads);
        Counting whole(Stop::None, 0);
        {
            BptSegmenter segmenter;
            segmenter.init(width, height, rgb.data(), &whole);
        }
        const std::vector<double>& all = whole.fractions;
        ASSERT_GT(all.size(), 100u) << "checkpoints all along the build";
        EXPECT_TRUE(nonDecreasing(all));
        EXPECT_EQ(all.back(), 1.0);
        // The merging stages run on the build's own thread alone, so every
        // build reaches at least as many checkpoints as they report, whoever
        // runs the other passes.
        auto within = [&all](bptseg::BuildPass pass) {
            return static_cast<int>(std::count_if(all.begin(), all.end(), [pass](double f) {
                return f > bptseg::passStart(pass) && f < bptseg::passEnd(pass);
            }));
        };
        const int merging = within(bptseg::BuildPass::Stage1) + within(bptseg::BuildPass::Stage2);
        ASSERT_GT(merging, 50);
        const int sure = threads == 1 ? static_cast<int>(all.size()) : merging;
        stopEverywhere(width, height, rgb, sure, threads == 1 ? 1 : 10);
    }
}

// A stop requested before the build begins is honoured at its first
// checkpoint: nothing of the build runs past it.
TEST(BuildStops, AStopRequestedBeforeTheBuildStopsItAtOnce) {
    const std::vector<unsigned char> rgb = noise(64, 64);
    Counting early(Stop::None, 0);
    early.requestStop();
    BptSegmenter segmenter;
    EXPECT_THROW(segmenter.init(64, 64, rgb.data(), &early), bptseg::BuildStopped);
    EXPECT_LE(early.fractions.size(), 1u);
}

}  // namespace
