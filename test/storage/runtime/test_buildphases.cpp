// The one table of the build's passes: the passes tile 0 .. 1 in order, and
// every phase of the engine is the stretch of its own passes.

#include "storage/runtime/buildphases.h"

#include <gtest/gtest.h>

namespace {

using bptseg::BuildPass;
using bptseg::BuildPhase;

TEST(BuildPhases, PassesTileTheWholeBuildInOrder) {
    EXPECT_EQ(bptseg::passStart(BuildPass::StoreImage), 0.0);
    EXPECT_EQ(bptseg::passEnd(BuildPass::TreeCheck), 1.0);
    for (int k = 0; k + 1 < bptseg::kBuildPassCount; ++k) {
        const auto pass = static_cast<BuildPass>(k);
        EXPECT_LT(bptseg::passStart(pass), bptseg::passEnd(pass)) << k;
        EXPECT_EQ(bptseg::passEnd(pass), bptseg::passStart(static_cast<BuildPass>(k + 1))) << k;
    }
}

TEST(BuildPhases, EachPhaseSpansItsPasses) {
    struct Case {
        BuildPhase phase;
        BuildPass first;
        BuildPass last;
        const char* name;
    };
    const Case cases[] = {
        {BuildPhase::Luv, BuildPass::Luv, BuildPass::Luv, "luv"},
        {BuildPhase::Graph, BuildPass::Regions, BuildPass::PixelLists, "graph"},
        {BuildPhase::Stage1, BuildPass::Stage1, BuildPass::Stage1, "stage1"},
        {BuildPhase::Models, BuildPass::Models, BuildPass::Models, "models"},
        {BuildPhase::Contours, BuildPass::ContourMap, BuildPass::ContourCurves, "contours"},
        {BuildPhase::Stage2, BuildPass::Stage2, BuildPass::Stage2, "stage2"},
        {BuildPhase::Release, BuildPass::Release, BuildPass::Release, "release"},
    };
    ASSERT_EQ(sizeof cases / sizeof cases[0], static_cast<std::size_t>(bptseg::kBuildPhaseCount));
    for (const Case& c : cases) {
        EXPECT_EQ(bptseg::phaseStart(c.phase), bptseg::passStart(c.first)) << c.name;
        EXPECT_EQ(bptseg::phaseEnd(c.phase), bptseg::passEnd(c.last)) << c.name;
        EXPECT_STREQ(bptseg::buildPhaseName(c.phase), c.name);
    }
}

}  // namespace
