/*
 * Checks a mapping that sorts a measure into one of 20000 samples and holds a doubt, a merge and a
 * do-not-merge mass for each. The init tests fill the three arrays through one member and compare
 * chosen samples with masses worked out by hand. The others write small text files or arrays and
 * check the counts, medians, averages and saved rows that come out. Messages on standard error are
 * part of the checked behaviour; each capture is started just before the call and fetched right
 * after it, because gtest allows only one at a time.
 */
#include "tuning/crsstmapping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tuning_fixture.h"

namespace {

// Range 0 .. 19999 makes the scale 1, so that sample i stands for measure i.
constexpr float kMin = 0.0f;
// The scale is 19999 / (max - min), the number of steps between the first and the last sample
// divided by the range.
constexpr float kMax = 19999.0f;

class MappingTest : public TuningDirTest {
protected:
    // Each test gets its own mapping, but the init calls within one test share it, so later
    // expectations also show that an init replaces the masses of the one before.
    std::unique_ptr<CRSSTMapping> m_map = std::make_unique<CRSSTMapping>();
};

// Same order as in the brace lists below: doubt, merge, do-not-merge.
struct Masses {
    float doubt;
    float merge;
    float dontMerge;
};

Masses at(const CRSSTMapping& map, int i) {
    return Masses{map.m_fDoubt[i], map.m_fMerge[i], map.m_fDontMerge[i]};
}

// The trace adds the sample index to a failure, which would otherwise show only the lines of this
// helper. The tolerance leaves room for float rounding in masses such as 5/11.
void expectMasses(const CRSSTMapping& map, int i, Masses expected) {
    SCOPED_TRACE("sample " + std::to_string(i));
    const Masses got = at(map, i);
    EXPECT_NEAR(got.doubt, expected.doubt, 1e-5);
    EXPECT_NEAR(got.merge, expected.merge, 1e-5);
    EXPECT_NEAR(got.dontMerge, expected.dontMerge, 1e-5);
}

// The side with more examples keeps its share and the share of the other side becomes doubt: 6
// against 5 gives merge 6/11 and doubt 5/11. Eleven examples is the first total above the ten that
// still yield pure doubt.
TEST_F(MappingTest, ComputeTbmFollowsTheCounts) {
    struct Case {
        unsigned int merge;
        unsigned int dontMerge;
        Masses expected;
    };
    const Case cases[] = {
        {6, 5, {5.0f / 11.0f, 6.0f / 11.0f, 0.0f}},  // merge wins
        {5, 5, {1.0f, 0.0f, 0.0f}},                  // ten examples: all doubt
        {6, 6, {0.5f, 0.0f, 0.5f}},                  // tie goes to do-not-merge
        {0, 12, {0.0f, 0.0f, 1.0f}},
        {0, 0, {1.0f, 0.0f, 0.0f}},
    };
    // computeTBM works on all 20000 samples, so the counts beyond the five cases need a known
    // value too.
    std::fill(std::begin(m_map->m_uiMergeCount), std::end(m_map->m_uiMergeCount), 0u);
    std::fill(std::begin(m_map->m_uiDontMergeCount), std::end(m_map->m_uiDontMergeCount), 0u);
    // No init member runs in this test, so the range and the scale are set by hand; the first
    // column of the logs depends on them.
    m_map->m_fMin = kMin;
    m_map->m_fMax = kMax;
    m_map->m_fScale = 1.0f;
    for (int i = 0; i < 5; ++i) {
        m_map->m_uiMergeCount[i] = cases[i].merge;
        m_map->m_uiDontMergeCount[i] = cases[i].dontMerge;
    }
    m_map->computeTBM();
    for (int i = 0; i < 5; ++i) {
        expectMasses(*m_map, i, cases[i].expected);
    }
    for (const char* log : {"log_doubt.txt", "log_merge.txt", "log_dontmerge.txt"}) {
        const auto rows = lines(readFile(log));
        ASSERT_EQ(rows.size(), 20000u) << log;
        // The 13 characters are the measure with six decimals and the blank after it; the mass
        // that follows is not compared here.
        EXPECT_EQ(rows[19999].substr(0, 13), "19999.000000 ") << log;
    }
    EXPECT_EQ(lines(readFile("log_merge.txt"))[0], "0.000000 0.545455");
}

// The tent is t = 1 - 0.1 * |x - 10|, and doubt is t but at least 0.2. At x = 5 that gives 0.5,
// and the remaining 0.5 goes to one side only: merge below the peak, do-not-merge above it.
TEST_F(MappingTest, Init3TentWithFloor) {
    m_map->init3(kMin, kMax, 0.2f, 10.0f, 0.1f, true);
    EXPECT_FLOAT_EQ(m_map->m_fScale, 1.0f);
    expectMasses(*m_map, 10, {1.0f, 0.0f, 0.0f});  // the peak
    expectMasses(*m_map, 0, {0.2f, 0.8f, 0.0f});   // t = 0 is below the floor
    expectMasses(*m_map, 5, {0.5f, 0.5f, 0.0f});
    expectMasses(*m_map, 15, {0.5f, 0.0f, 0.5f});
    // The flag only swaps the sides: below the peak the remainder now goes to do-not-merge.
    m_map->init3(kMin, kMax, 0.2f, 10.0f, 0.1f, false);
    expectMasses(*m_map, 0, {0.2f, 0.0f, 0.8f});
    expectMasses(*m_map, 15, {0.5f, 0.5f, 0.0f});
}

TEST_F(MappingTest, TentMembersDifferInPeakAndSlopes) {
    // init1: reaches the floor at d +- e/2.
    m_map->init1(kMin, kMax, 0.2f, 100.0f, 20.0f, true);
    // With d = 100 and e = 20 the floor of 0.2 is reached at 90 and 110. Sample 95 lies halfway
    // between floor and peak: (0.2 + 1) / 2 = 0.6.
    expectMasses(*m_map, 90, {0.2f, 0.8f, 0.0f});
    expectMasses(*m_map, 95, {0.6f, 0.4f, 0.0f});
    expectMasses(*m_map, 110, {0.2f, 0.0f, 0.8f});
    // initColor: the right side eight times flatter.
    m_map->initColor(kMin, kMax, 0.2f, 100.0f, 20.0f, true);
    expectMasses(*m_map, 95, {0.6f, 0.4f, 0.0f});
    // The right side now needs 8 * 10 = 80 measures to come down, so 140 is the halfway point and
    // 180 the floor.
    expectMasses(*m_map, 140, {0.6f, 0.0f, 0.4f});
    expectMasses(*m_map, 180, {0.2f, 0.0f, 0.8f});
    // init2: peak at thr, floor at 0 and at d.
    testing::internal::CaptureStderr();
    m_map->init2(kMin, kMax, 0.0f, 50.0f, 150.0f, true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\nTHR=50.000000");
    // The two sides have different widths: 50 measures from 0 to the peak and 100 from the peak to
    // 150, so doubt is 0.5 at 25 and again at 100.
    expectMasses(*m_map, 0, {0.0f, 1.0f, 0.0f});
    expectMasses(*m_map, 25, {0.5f, 0.5f, 0.0f});
    expectMasses(*m_map, 100, {0.5f, 0.0f, 0.5f});
    expectMasses(*m_map, 150, {0.0f, 0.0f, 1.0f});
}

TEST_F(MappingTest, InitAvgPullsTheEndsTowardsThePeak) {
    testing::internal::CaptureStderr();
    // The threshold is 50, midway between 0 and 100. With a pull of 0 the slopes run over the full
    // 50 measures on each side.
    m_map->init_avg(kMin, kMax, 0.0f, 0.0f, 100.0f, 0.0f, true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\nTHR=50.000000");
    expectMasses(*m_map, 25, {0.5f, 0.5f, 0.0f});
    expectMasses(*m_map, 75, {0.5f, 0.0f, 0.5f});
    testing::internal::CaptureStderr();
    // A pull of 0.5 moves both ends halfway towards 50, from 0 to 25 and from 100 to 75. Sample 40
    // then has doubt (40 - 25) / 25 = 0.6. The flag is false, so the sides are swapped as well.
    m_map->init_avg(kMin, kMax, 0.0f, 0.0f, 100.0f, 0.5f, false);
    testing::internal::GetCapturedStderr();
    expectMasses(*m_map, 25, {0.0f, 0.0f, 1.0f});  // floor reached at 25 and 75
    expectMasses(*m_map, 40, {0.6f, 0.0f, 0.4f});
    expectMasses(*m_map, 75, {0.0f, 1.0f, 0.0f});
}

TEST_F(MappingTest, InitFinalKeepsTheSumAtOne) {
    // The last argument limits how much doubt is given away: it falls from 1 at 50 to 0.5 at 0 and
    // at 150. Halfway down, at 25 and at 100, it is 0.75.
    m_map->init_final(kMin, kMax, 0.0f, 50.0f, 150.0f, 0.5f);
    expectMasses(*m_map, 25, {0.75f, 0.25f, 0.0f});
    expectMasses(*m_map, 50, {1.0f, 0.0f, 0.0f});
    expectMasses(*m_map, 100, {0.75f, 0.0f, 0.25f});
    // Far beyond 150 the slope has ended and doubt stays at 0.5.
    expectMasses(*m_map, 1000, {0.5f, 0.0f, 0.5f});
    // The points cover both ends of the range, the two neighbours of the peak and the last sample
    // before the right slope ends.
    for (int i : {0, 10, 49, 51, 149, 19999}) {
        const Masses m = at(*m_map, i);
        EXPECT_NEAR(m.doubt + m.merge + m.dontMerge, 1.0f, 1e-6) << i;
    }
}

TEST_F(MappingTest, RampMembersKeepDoubtConstant) {
    // init: g = (x - 10) / 4 + 0.5, so g = 0.25 at x = 9.
    m_map->init(kMin, kMax, 0.2f, 10.0f, 4.0f, false);
    expectMasses(*m_map, 9, {0.2f, 0.25f * 0.8f, 0.75f * 0.8f});
    // Outside 8 .. 12 the ramp is clamped: g would be -2 at x = 0 and 23 at x = 100, and 0 and 1
    // are used.
    expectMasses(*m_map, 0, {0.2f, 0.0f, 0.8f});
    expectMasses(*m_map, 100, {0.2f, 0.8f, 0.0f});
    // With true the two shares trade places: merge gets 1 - g = 0.75 of the 0.8 that doubt leaves.
    m_map->init(kMin, kMax, 0.2f, 10.0f, 4.0f, true);
    expectMasses(*m_map, 9, {0.2f, 0.75f * 0.8f, 0.25f * 0.8f});
    // initColor1: h = 0.4; q = x * 0.4 / 50 below thr, (x - 50) * 0.4 / 100 + 0.5 above.
    testing::internal::CaptureStderr();
    // Here true lets the merge mass grow with the measure, whereas in init above true makes it
    // shrink.
    m_map->initColor1(kMin, kMax, 0.2f, 50.0f, 150.0f, true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\nTHR=50.000000");
    expectMasses(*m_map, 25, {0.2f, 0.2f * 0.8f, 0.8f * 0.8f});
    expectMasses(*m_map, 100, {0.2f, 0.7f * 0.8f, 0.3f * 0.8f});
    // The formula would give 950 * 0.4 / 100 + 0.5 = 4.3, which is clamped to 1, so merge takes
    // the whole 0.8.
    expectMasses(*m_map, 1000, {0.2f, 0.8f, 0.0f});
}

TEST_F(MappingTest, InitCopiesTheArraysAndSetsTheRange) {
    auto doubt = std::make_unique<float[]>(CRSSTMapping::SAMPLES);
    auto merge = std::make_unique<float[]>(CRSSTMapping::SAMPLES);
    auto dontMerge = std::make_unique<float[]>(CRSSTMapping::SAMPLES);
    // The odd values sit in the first and last sample, so a copy that stops short or mixes up two
    // arrays shows. The masses do not add up to one (0.75 at sample 19999), and they must arrive
    // unchanged all the same.
    for (int i = 0; i < CRSSTMapping::SAMPLES; ++i) {
        doubt[i] = 0.5f;
        merge[i] = i == 19999 ? 0.25f : 0.0f;
        dontMerge[i] = i == 0 ? 0.5f : 0.0f;
    }
    m_map->init(-1.0f, 1.0f, doubt.get(), merge.get(), dontMerge.get());
    // The range -1 .. 1 is 2 wide, so neighbouring samples lie 2 / 19999 apart.
    EXPECT_FLOAT_EQ(m_map->m_fScale, 19999.0f / 2.0f);
    EXPECT_FLOAT_EQ(m_map->sampleValue(0), -1.0f);
    EXPECT_FLOAT_EQ(m_map->sampleValue(19999), 1.0f);
    EXPECT_EQ(m_map->m_fMerge[19999], 0.25f);
    EXPECT_EQ(m_map->m_fDontMerge[0], 0.5f);
    EXPECT_EQ(m_map->m_fDoubt[12345], 0.5f);
}

TEST_F(MappingTest, MeasuresOutsideTheRangeFallIntoTheEndSamples) {
    m_map->init3(10.0f, 20.0f, 0.0f, 15.0f, 1.0f, true);
    // A measure below the minimum or above the maximum is still counted, in sample 0 or 19999; it
    // is not rejected. Between them the position is truncated, not rounded.
    EXPECT_EQ(m_map->sampleOf(-1.0e6f), 0);
    EXPECT_EQ(m_map->sampleOf(9.99f), 0);
    EXPECT_EQ(m_map->sampleOf(10.0f), 0);
    EXPECT_EQ(m_map->sampleOf(20.0f), 19999);
    EXPECT_EQ(m_map->sampleOf(1.0e9f), 19999);
    EXPECT_EQ(m_map->sampleOf(15.0f), 9999);  // (15 - 10) * 1999.9 = 9999.5
}

TEST_F(MappingTest, CalcStat4FileCountsMeasuresButNotSeparators) {
    m_map->init3(kMin, kMax, 0.0f, 1.0f, 1.0f, true);
    // Sample 0 receives 0 and the clamped -3, sample 5 receives 5.5 and 5, and sample 19999
    // receives the clamped 30000. As a float, -999999999.0 rounds to the separator value
    // -1000000000.
    writeFile("measures.txt", "0 5.5 -3\n30000 -1000000000.000000\n5\n-999999999.0\n");
    auto counts = std::make_unique<unsigned int[]>(CRSSTMapping::SAMPLES);
    counts[7] = 99;  // cleared first
    m_map->calcStat4File("measures.txt", counts.get());
    EXPECT_EQ(counts[0], 2u);
    EXPECT_EQ(counts[5], 2u);
    EXPECT_EQ(counts[19999], 1u);
    EXPECT_EQ(counts[7], 0u);
    unsigned int total = 0;
    for (int i = 0; i < CRSSTMapping::SAMPLES; ++i) {
        total += counts[i];
    }
    // Seven numbers less two separators. A separator that was counted would be clamped into sample
    // 0 and raise this total.
    EXPECT_EQ(total, 5u);
}

TEST_F(MappingTest, FileProblemsAreReportedOnStandardError) {
    auto counts = std::make_unique<unsigned int[]>(CRSSTMapping::SAMPLES);
    // One element is enough, because the calls that get this array fail to open their file before
    // they read a sample.
    float values[1] = {0.0f};
    float lo = 0.0f;
    float hi = 1.0f;
    float scale = 0.0f;
    m_map->init3(kMin, kMax, 0.0f, 1.0f, 1.0f, true);
    struct Case {
        std::function<void()> call;
        std::string expected;
    };
    // Each text is compared as a whole, with its leading newlines and trailing blank, so any
    // change of wording in the mapping has to be repeated here.
    const std::vector<Case> cases = {
        {[&] { m_map->calcStat4File(nullptr, counts.get()); },
         "\n\nERROR! calcStat4File(), input pointers are NULL!"},
        {[&] { m_map->calcStat4File("a.txt", nullptr); },
         "\n\nERROR! calcStat4File(), input pointers are NULL!"},
        {[&] { m_map->calcStat4File("missing.txt", counts.get()); },
         "\nERROR! calcStat4File(), file missing.txt could not be opened! "},
        {[&] { m_map->calcRange4File(nullptr, "b", lo, hi, scale); },
         "\n\nERROR! calcRange4File(), input pointers are NULL!"},
        {[&] { m_map->calcRange4File("missing.txt", "b", lo, hi, scale); },
         "\nERROR! calcRange4File(), file missing.txt could not be opened! "},
        {[&] { m_map->saveArrayUI("no/such/dir.txt", counts.get()); },
         "\nERROR! saveStat(), file no/such/dir.txt could not be opened! "},
        {[&] { m_map->saveArrayF("no/such/dir.txt", values); },
         "\nERROR! saveStat(), file no/such/dir.txt could not be opened! "},
        {[&] { m_map->saveArrayF("no/such/dir.txt", values, 4); },
         "\nERROR! saveStat(), file no/such/dir.txt could not be opened! "},
        {[&] { m_map->saveArrayUI(nullptr, counts.get()); },
         "\n\nERROR! saveArrayUI(), input pointers are NULL!"},
        {[&] { m_map->saveArrayF("x.txt", nullptr); },
         "\n\nERROR! saveArrayF(), input pointers are NULL!"},
        {[&] { m_map->saveArrayF("x.txt", nullptr, 3); },
         "\n\nERROR! saveArrayF(), input pointers are NULL!"},
        {[&] { m_map->avgMinMax(nullptr, lo, hi, lo, hi); },
         "\n\nERROR! avgMinMax(), input pointers are NULL!"},
        {[&] { m_map->avgMinMax("missing.txt", lo, hi, lo, hi); },
         "\nERROR! avgMinMax(), file missing.txt could not be opened! "},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        c.call();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected);
    }
    // The pointers are checked before the file is opened, so a null array leaves no empty file
    // behind.
    EXPECT_FALSE(exists("x.txt"));
    // A failed calcRange4File leaves the caller's scale as it was.
    EXPECT_EQ(scale, 0.0f);
}

TEST_F(MappingTest, CalcRange4FileTakesTheScaleFromTheRangePassedIn) {
    // The values 1 to 3 do not narrow the range, and the second file need not exist: the scale is
    // 19999 / (19999 - 0) = 1.
    writeFile("a.txt", "1 2 3\n");
    float lo = 0.0f;
    float hi = 19999.0f;
    float scale = 0.0f;
    m_map->calcRange4File("a.txt", "missing.txt", lo, hi, scale);
    EXPECT_EQ(scale, 1.0f);
    EXPECT_EQ(lo, 0.0f);
    EXPECT_EQ(hi, 19999.0f);
}

TEST_F(MappingTest, SaveArraysWriteOneLinePerSample) {
    m_map->init3(kMin, kMax, 0.0f, 1.0f, 1.0f, true);
    // make_unique zeroes the array, so sample 4 is expected to print 0.
    auto counts = std::make_unique<unsigned int[]>(CRSSTMapping::SAMPLES);
    counts[3] = 17;
    m_map->saveArrayUI("counts.txt", counts.get());
    const auto rows = lines(readFile("counts.txt"));
    ASSERT_EQ(rows.size(), 20000u);
    EXPECT_EQ(rows[3], "3.000000 17");
    EXPECT_EQ(rows[4], "4.000000 0");
    m_map->m_fMerge[2] = 0.125f;
    m_map->saveArrayF("merge.txt", m_map->m_fMerge);
    EXPECT_EQ(lines(readFile("merge.txt"))[2], "2.000000 0.125000");
}

TEST_F(MappingTest, SaveArrayFResamplesByLinearInterpolation) {
    m_map->init3(kMin, kMax, 0.0f, 1.0f, 1.0f, true);
    auto values = std::make_unique<float[]>(CRSSTMapping::SAMPLES);
    for (int i = 0; i < CRSSTMapping::SAMPLES; ++i) {
        values[i] = 2.0f * static_cast<float>(i);
    }
    m_map->saveArrayF("resampled.txt", values.get(), 4);
    const auto rows = lines(readFile("resampled.txt"));
    // Four intervals make five rows, both ends included, at a step of 19999 / 4 = 4999.75.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], "0.000000 0.000000");
    EXPECT_EQ(rows[1], "4999.750000 9999.500000");  // 0.25 x 9998 + 0.75 x 10000
    // The last point falls on the last sample, which has no right neighbour to interpolate with.
    EXPECT_EQ(rows[4], "19999.000000 39998.000000");
    // A step that does not advance ends the walk instead of looping forever.
    m_map->saveArrayF("backwards.txt", values.get(), -1);
    EXPECT_EQ(lines(readFile("backwards.txt")).size(), 1u);
}

TEST_F(MappingTest, MedianOfValues) {
    float three[] = {3.0f, 1.0f, 2.0f};
    EXPECT_EQ(m_map->median(three, 3), 2.0);
    // The separator is left out, and the even number of values left, 1 to 4, gives the mean of the
    // middle two, 2.5.
    float withSeparator[] = {4.0f, -1000000000.0f, 1.0f, 3.0f, 2.0f};
    EXPECT_EQ(m_map->median(withSeparator, 5), 2.5);
    // Fewer than three elements give a warning and 0, not the 1.5 that lies between them.
    float two[] = {1.0f, 2.0f};
    testing::internal::CaptureStderr();
    EXPECT_EQ(m_map->median(two, 2), 0.0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\nWARNING: median(), The Array has less than three elements!");
    testing::internal::CaptureStderr();
    EXPECT_EQ(m_map->median(static_cast<float*>(nullptr), 5), 0.0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\nWARNING: median(), Null pointer!");
}

TEST_F(MappingTest, MedianOfAFile) {
    // The separator does not split the file into groups: the values on both sides of it form one
    // set of three.
    writeFile("values.txt", "3 1\n-1000000000.000000\n2\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(m_map->median("values.txt"), 2.0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\nFILE values.txt, Number of valid elements 3\nFILE values.txt, l_median 2.000000");
    testing::internal::CaptureStderr();
    EXPECT_EQ(m_map->median("missing.txt"), 0.0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\nERROR! median(), file missing.txt could not be opened! ");
    testing::internal::CaptureStderr();
    EXPECT_EQ(m_map->median(static_cast<const char*>(nullptr)), 0.0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\n\nERROR! median(), input pointers are NULL!");
}

TEST_F(MappingTest, AvgMinMaxOverExamples) {
    // Every separator closes an example. The final 99 has none after it and so does not become a
    // fourth one.
    writeFile("examples.txt", "5 1 3\n-1000000000\n10 20\n-1000000000\n7 7 8\n-1000000000\n99\n");
    float avgMin = 0.0f;
    float medMin = 0.0f;
    float avgMax = 0.0f;
    float medMax = 0.0f;
    testing::internal::CaptureStderr();
    m_map->avgMinMax("examples.txt", avgMin, medMin, avgMax, medMax);
    // The minima 1, 10 and 7 average 6 with median 7; the maxima 5, 20 and 8 average 11 with
    // median 8.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\n\nAVGMINMAX for examples.txt"
              "\nmin[0]=1.000000, max[0]=5.000000"
              "\nmin[1]=10.000000, max[1]=20.000000"
              "\nmin[2]=7.000000, max[2]=8.000000"
              "\n\nnumberOfExamples=3"
              "\navg_min=6.000000, avg_max=11.000000"
              "\nmed_min=7.000000, med_max=8.000000");
    EXPECT_FLOAT_EQ(avgMin, 6.0f);
    EXPECT_FLOAT_EQ(medMax, 8.0f);
}

TEST_F(MappingTest, AvgMinMaxPastTheCapacityKeepsCountingButAveragesTheFirstThousand) {
    std::string text;
    // Two more examples than the thousand that are averaged; example k has minimum k and maximum k
    // + 10.
    for (int k = 0; k < 1002; ++k) {
        text += std::to_string(k) + " " + std::to_string(k + 10) + "\n-1000000000\n";
    }
    writeFile("many.txt", text);
    float avgMin = 0.0f;
    float medMin = 0.0f;
    float avgMax = 0.0f;
    float medMax = 0.0f;
    testing::internal::CaptureStderr();
    m_map->avgMinMax("many.txt", avgMin, medMin, avgMax, medMax);
    const std::string err = testing::internal::GetCapturedStderr();
    // Examples past the capacity are still printed and counted; only the averages and medians
    // leave them out. With all 1002 the average minimum would be 500.5.
    EXPECT_NE(err.find("\nmin[1001]=1001.000000, max[1001]=1011.000000"), std::string::npos);
    EXPECT_NE(err.find("\n\nnumberOfExamples=1002"), std::string::npos);
    // Examples 0 .. 999: minima 0 .. 999, maxima 10 .. 1009.
    EXPECT_FLOAT_EQ(avgMin, 499.5f);
    EXPECT_FLOAT_EQ(avgMax, 509.5f);
    // A thousand values have two in the middle, 499 and 500, and the median is their mean.
    EXPECT_FLOAT_EQ(medMin, 499.5f);
    EXPECT_FLOAT_EQ(medMax, 509.5f);
}

}  // namespace
