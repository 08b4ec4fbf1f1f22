#include <gtest/gtest.h>

#include <string>

#include "rsst/m_rsst.h"
#include "tuning_fixture.h"

namespace {

using StatFilesTest = TuningDirTest;

TEST_F(StatFilesTest, AddSeparatorAppends) {
    M_RSST engine;
    writeFile("costs.txt", "1.5\n");
    engine.addSeparator("costs.txt");
    engine.addSeparator("costs.txt");
    EXPECT_EQ(readFile("costs.txt"), "1.5\n-1000000000.000000\n-1000000000.000000\n");
}

TEST_F(StatFilesTest, AddSeparatorReportsArgumentAndFileProblems) {
    M_RSST engine;
    testing::internal::CaptureStderr();
    engine.addSeparator(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\n\nERROR! addSeparator(), input pointers are NULL!");
    testing::internal::CaptureStderr();
    engine.addSeparator("no/such/dir.txt");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\nERROR! addSeparator(), file no/such/dir.txt could not be opened! ");
}

TEST_F(StatFilesTest, CalcStatOnOneTwoThree) {
    M_RSST engine;
    writeFile("in.txt", "1\n2\n3\n");
    testing::internal::CaptureStderr();
    engine.calcStat("in.txt", "out.txt");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\n\nAVERAGE from in.txt: 2.000000, number of links=3"
              "\nSTDVAR from in.txt: 0.816497");
    ASSERT_TRUE(exists("out.txt"));
    EXPECT_EQ(readFile("out.txt"), "") << "no bin holds more than one value";
}

TEST_F(StatFilesTest, CalcStatWritesBinsHoldingMoreThanOneValue) {
    M_RSST engine;
    // Mean 1.5, s = sqrt(0.75): the three 1s share bin 496, the 3 sits alone.
    writeFile("in.txt", "1 1 1 3");
    testing::internal::CaptureStderr();
    engine.calcStat("in.txt", "out.txt");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(readFile("out.txt"), "0.945744 3\n");
}

TEST_F(StatFilesTest, CalcStatStopsOnABinOutOfRange) {
    M_RSST engine;
    writeFile("in.txt", "4 4 4");  // s = 0: no bin fits
    testing::internal::CaptureStderr();
    engine.calcStat("in.txt", "out.txt");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.substr(err.size() - 20), "ERROR in calcStat()!");
    EXPECT_FALSE(exists("out.txt"));
}

TEST_F(StatFilesTest, CalcStatWithoutInputReportsNotANumber) {
    M_RSST engine;
    testing::internal::CaptureStderr();
    engine.calcStat("missing.txt", "out.txt");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("\n\nAVERAGE from missing.txt: "), std::string::npos);
    EXPECT_NE(err.find("nan, number of links=0"), std::string::npos);
    EXPECT_NE(err.find("\nSTDVAR from missing.txt: "), std::string::npos);
    EXPECT_EQ(readFile("out.txt"), "");
}

}  // namespace
