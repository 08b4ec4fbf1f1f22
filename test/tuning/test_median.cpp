/*
 * Pins down how median() treats separator values near -1e9 in its input: left out when three or
 * more values are given, kept when there are one or two. It also covers input with nothing left to
 * use, which gives NaN, and a null pointer, which gives 0 and a message.
 */
#include "tuning/median.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(Median, SeparatorsAreLeftOutFromThreeValuesOn) {
    struct Case {
        std::vector<float> values;
        double expected;
    };
    // Floats near 1e9 are 64 apart, so -999999999 is stored as -1000000000, and the last case
    // leaves (8 + 2) / 2 = 5.
    const Case cases[] = {
        {{3.0f, -1000000000.0f, 1.0f, 2.0f}, 2.0},
        {{4.0f, 1.0f, 3.0f, 2.0f}, 2.5},
        {{7.0f}, 7.0},
        {{5.0f, 1.0f, 3.0f}, 3.0},
        {{1.0f, 2.0f}, 1.5},
        {{-999999999.0f, 8.0f, 2.0f}, 5.0},  // at the limit: a separator
    };
    for (const Case& c : cases) {
        std::vector<float> values = c.values;
        EXPECT_EQ(median(values.data(), static_cast<int>(values.size())), c.expected);
        EXPECT_EQ(values, c.values) << "the input is left as it is";
    }
}

TEST(Median, OneAndTwoValuesAreTakenAsTheyAre) {
    float separatorPair[] = {-1000000000.0f, 2.0f};
    EXPECT_EQ(median(separatorPair, 2), -500000000.0);  // the float sum rounds to -1e9
    float separatorAlone[] = {-1000000000.0f};
    EXPECT_EQ(median(separatorAlone, 1), -1000000000.0);
}

TEST(Median, NothingToTakeTheMedianOfIsNotANumber) {
    float separators[] = {-1000000000.0f, -1000000000.0f, -1000000000.0f};
    // NaN compares unequal even to itself, so an equality check could not be used.
    EXPECT_TRUE(std::isnan(median(separators, 3)));
    float any[] = {1.0f};
    EXPECT_TRUE(std::isnan(median(any, 0)));
    EXPECT_TRUE(std::isnan(median(any, -4)));
}

TEST(Median, NullPointerIsReportedAndGivesZero) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(median(nullptr, 3), 0.0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "median(), Null pointer!");
}

}  // namespace
