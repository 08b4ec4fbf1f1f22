#include <gtest/gtest.h>

#include <string>

#include "rsst/m_rsst.h"
#include "tuning_fixture.h"

namespace {

using ParamSearchTest = TuningDirTest;

TEST_F(ParamSearchTest, WithoutBadExamplesOnlyPrintsTheError) {
    M_RSST engine;
    writeFile("good.txt", "1 0.5 0\n0 0 0\n");
    testing::internal::CaptureStderr();
    engine.findOptimumMapping();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\nERROR! FILE COULD NOT BE CREATED!");
    EXPECT_FALSE(exists("prob2.txt"));
}

TEST_F(ParamSearchTest, WithoutGoodExamplesOnlyPrintsTheError) {
    M_RSST engine;
    writeFile("bad.txt", "1 0.5 0\n0 0 0\n");
    testing::internal::CaptureStderr();
    engine.findOptimumMapping();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\nERROR! FILE COULD NOT BE CREATED!");
}

TEST_F(ParamSearchTest, FindsTheFirstCurveThatOrdersThePairs) {
    M_RSST engine;
    // One image: the good link costs more than the bad one (quality 1), but its
    // measure is high and the bad one's is 0, so every curve reorders them.
    writeFile("good.txt", "1 0.5 0.5\n0 0 0\n");
    writeFile("bad.txt", "1 0.2 0\n0 0 0\n");
    testing::internal::CaptureStderr();
    engine.findOptimumMapping();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\n Number Of Dumped Images = 1"
              "\n l_lastGood4Image[1] = 1, l_lastBad4Image[1] = 1"
              "\nQUALITY FOR COLOR [AVG]: l_bestQuality=1.00000"
              "\n\tFOUND BETTER PAR: l_best_p0=0.01200, l_best_p1=0.01000, "
              "l_best_p2=3.0000000, l_bestQuality=0.0000000");
    const std::string curve = readFile("prob2.txt");
    const auto rows = lines(curve);
    ASSERT_EQ(rows.size(), 101u);  // the text starts with a line break
    EXPECT_EQ(rows[0], "");
    EXPECT_EQ(rows[1], "0.000000 100.000000");  // 1 / p1 at 0
    EXPECT_EQ(rows[3], "0.020000 0.046667");    // 1 + 0.99 ((2 - 0.02 / 0.012)^3 - 1)
    EXPECT_EQ(rows[100], "0.990000 0.010000");  // p1 from 2 p0 on
    EXPECT_NE(curve.back(), '\n');
}

TEST_F(ParamSearchTest, QualityWeighsWronglyOrderedPairsPerImage) {
    M_RSST engine;
    // Image 1: two good, one bad; one pair wrong (bad weight 0.5) of 2.
    // Image 2: one good, one bad, ordered right. Mean (0.25 + 0) / 2.
    writeFile("good.txt", "1 0.3 1\n1 0.1 1\n0 0 0\n1 0.1 1\n0 0 0\n");
    writeFile("bad.txt", "0.5 0.2 1\n0 0 0\n2 0.9 1\n0 0 0\n");
    testing::internal::CaptureStderr();
    engine.findOptimumMapping();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("\n Number Of Dumped Images = 2"
                       "\n l_lastGood4Image[1] = 2, l_lastBad4Image[1] = 1"
                       "\n l_lastGood4Image[2] = 3, l_lastBad4Image[2] = 2"
                       "\nQUALITY FOR COLOR [AVG]: l_bestQuality=0.12500"),
              std::string::npos)
        << err;
}

TEST_F(ParamSearchTest, DifferentNumbersOfImagesAreRefused) {
    M_RSST engine;
    writeFile("good.txt", "1 0.3 1\n0 0 0\n1 0.1 1\n0 0 0\n");
    writeFile("bad.txt", "0.5 0.2 1\n0 0 0\n");
    testing::internal::CaptureStderr();
    engine.findOptimumMapping();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("ERROR!"), std::string::npos);
    EXPECT_EQ(err.find("QUALITY"), std::string::npos);
    EXPECT_FALSE(exists("prob2.txt"));
}

}  // namespace
