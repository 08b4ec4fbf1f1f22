// The colour model of one region: its components and dominant colours.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "rsst/stage2/cluvcolormodel.h"

namespace {

struct Component {
    std::uint64_t pixels;
    double l, u, v;
};

std::vector<const SLUVColor*> dominants(const CLUVColorModel& m) {
    std::vector<const SLUVColor*> out;
    for (const SLUVColor* d = m.m_pFirstDominant; d != nullptr; d = d->m_pNext) {
        out.push_back(d);
    }
    return out;
}

void build(CLUVColorModel& m, const std::vector<Component>& components) {
    for (const Component& c : components) {
        m.appendColor(c.pixels, c.l, c.u, c.v);
    }
    m.updateDominantColors();
}

TEST(LuvModel, OneComponentIsItsOwnDominantColour) {
    CLUVColorModel m;
    build(m, {{500, 50.0, 20.0, -20.0}});
    const auto d = dominants(m);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_NE(d[0], m.m_pFirstColor);  // a copy, not the component node
    EXPECT_EQ(d[0]->m_ulNumberOfPixels, 500u);
    EXPECT_EQ(d[0]->m_dWeight, 1.0);
    EXPECT_EQ(d[0]->m_dL, 50.0);
    EXPECT_EQ(m.m_ulNumberOfPixels, 500u);
    EXPECT_EQ(m.m_ulNumberOfDominantPixels, 500u);
    EXPECT_EQ(m.m_dSelfSimilarity, 1.0);
    EXPECT_NEAR(m.m_dMeanChroma, 28.284271, 1e-6);
}

TEST(LuvModel, TwoComponentsTwentyApartAreBothDominant) {
    CLUVColorModel m;
    build(m, {{50, 40.0, 0.0, 0.0}, {50, 60.0, 0.0, 0.0}});
    const auto d = dominants(m);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0]->m_dL, 40.0);
    EXPECT_EQ(d[1]->m_dL, 60.0);
    EXPECT_EQ(d[0]->m_dWeight, 0.5);
    EXPECT_EQ(d[1]->m_dWeight, 0.5);
    EXPECT_NEAR(m.m_dSelfSimilarity, 0.962547, 1e-6);
    EXPECT_EQ(m.m_dMeanChroma, 0.0);
}

// A cluster is formed by components strictly nearer than 15; a component is
// dominant when its cluster holds strictly more than 20 % of the pixels.
struct DominanceCase {
    const char* name;
    std::vector<Component> components;
    std::vector<double> dominantL;  // L of the dominant colours, in order
};

class Dominance : public ::testing::TestWithParam<DominanceCase> {};

TEST_P(Dominance, PicksTheExpectedComponents) {
    CLUVColorModel m;
    build(m, GetParam().components);
    const auto d = dominants(m);
    ASSERT_EQ(d.size(), GetParam().dominantL.size());
    std::uint64_t pixels = 0;
    for (std::size_t k = 0; k < d.size(); ++k) {
        EXPECT_EQ(d[k]->m_dL, GetParam().dominantL[k]);
        pixels += d[k]->m_ulNumberOfPixels;
    }
    EXPECT_EQ(m.m_ulNumberOfDominantPixels, pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Dominance,
    ::testing::Values(
        DominanceCase{"exactly15apart_far", {{15, 50.0, 0, 0}, {85, 65.0, 0, 0}}, {65.0}},
        DominanceCase{"just_under15_near", {{15, 50.0, 0, 0}, {85, 64.999, 0, 0}}, {50.0, 64.999}},
        DominanceCase{"share_exactly_20pc", {{20, 0.0, 0, 0}, {80, 100.0, 0, 0}}, {100.0}},
        DominanceCase{"share_21pc", {{21, 0.0, 0, 0}, {79, 100.0, 0, 0}}, {0.0, 100.0}},
        DominanceCase{"small_near_big_cluster",
                      {{10, 0.0, 0, 0}, {5, 10.0, 0, 0}, {10, 20.0, 0, 0}, {75, 100.0, 0, 0}},
                      {10.0, 100.0}}),
    [](const ::testing::TestParamInfo<DominanceCase>& i) { return std::string(i.param.name); });

TEST(LuvModel, SixFarComponentsGiveNoDominantColour) {
    CLUVColorModel m;
    build(m, {{10, 0, 0, 0},
              {10, 20, 0, 0},
              {10, 40, 0, 0},
              {10, 60, 0, 0},
              {10, 80, 0, 0},
              {10, 100, 0, 0}});
    EXPECT_EQ(m.m_pFirstDominant, nullptr);
    EXPECT_EQ(m.m_pLastDominant, nullptr);
    EXPECT_EQ(m.m_ulNumberOfDominantPixels, 0u);
    EXPECT_EQ(m.m_ulNumberOfPixels, 60u);
    EXPECT_EQ(m.m_dSelfSimilarity, 0.0);
    EXPECT_TRUE(std::isnan(m.m_dMeanChroma));
}

TEST(LuvModel, UpdateRebuildsTheDominantListFromScratch) {
    CLUVColorModel m;
    build(m, {{100, 50.0, 30.0, 40.0}});
    m.appendColor(100, 90.0, 0.0, 0.0);
    m.updateDominantColors();
    const auto d = dominants(m);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(m.m_pLastDominant, d[1]);
    EXPECT_EQ(m.m_ulNumberOfDominantPixels, 200u);
    EXPECT_EQ(m.m_dMeanChroma, 25.0);  // (100 * 50 + 100 * 0) / 200
    // Components stay in arrival order.
    EXPECT_EQ(m.m_pFirstColor->m_dL, 50.0);
    EXPECT_EQ(m.m_pLastColor->m_dL, 90.0);
}

}  // namespace
