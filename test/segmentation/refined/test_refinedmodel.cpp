#include <gtest/gtest.h>

#include <vector>

#include "refined_fixture.h"
#include "segmentation/refined/refinedmodel.h"
#include "storage/runtime/buildcontrol.h"

using namespace bptseg::refined;

namespace {

class Silent final : public bptseg::BuildControl {
    void progress(double) override {}
};

// 2 x 2 pixels, the four leaves merged in pairs, then the pairs.
HandPhoto& fourLeaves() {
    static HandPhoto photo(2, 2, {{0, 1}, {2, 3}, {4, 5}});
    return photo;
}

}  // namespace

TEST(RefinedModel, AStopRequestedOnTheBuildsControlEndsThePerTreePart) {
    Silent control;
    const RefinedModel running(fourLeaves().tree, fourLeaves().view(), {}, &control);
    EXPECT_EQ(running.level().regionCount(), 4);
    EXPECT_EQ(running.borders().size(), 4u);
    control.requestStop();
    EXPECT_THROW(RefinedModel(fourLeaves().tree, fourLeaves().view(), {}, &control),
                 bptseg::BuildStopped);
}
