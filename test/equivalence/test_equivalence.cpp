// Equivalence of the whole pipeline with the committed golden digests: every
// tree node, every mask byte, the working L*u*v* planes, every stage-1 merge
// cost, the heap and regions after stage 1, and every stage-2 merge cost and
// size ratio must agree bit for bit; the stage-2 colour statistics, which may
// be summed in another order, must agree to a relative 1e-9.
//
// Every case runs with one thread and with eight: the threaded passes must
// give the same bits as the single thread.
//
// golden.txt is regenerated only for an intentional change of results, never
// to make an optimisation pass:
//   BPTSEG_WRITE_GOLDEN=1 ./test_equivalence --gtest_filter=Golden.Write
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <tuple>

#include "equivalence_cases.h"
#include "golden_compare.h"
#include "golden_file.h"
#include "pipeline_digest.h"
#include "storage/runtime/threadpool.h"

namespace {

const char* const kGoldenPath = BPTSEG_EQUIVALENCE_GOLDEN;

bool writingGolden() {
    const char* v = std::getenv("BPTSEG_WRITE_GOLDEN");
    return v != nullptr && std::strcmp(v, "1") == 0;
}

const std::map<std::string, PipelineDigest>& golden() {
    static const std::map<std::string, PipelineDigest> digests = readGolden(kGoldenPath);
    return digests;
}

using CaseAndThreads = std::tuple<std::string, int>;

class Equivalence : public ::testing::TestWithParam<CaseAndThreads> {
protected:
    void TearDown() override { setPoolThreadCount(0); }
};

TEST_P(Equivalence, MatchesGolden) {
    if (writingGolden())
        GTEST_SKIP() << "writing the golden file";
    const std::string& name = std::get<0>(GetParam());
    setPoolThreadCount(std::get<1>(GetParam()));
    const auto it = golden().find(name);
    ASSERT_NE(it, golden().end()) << "no golden digests for " << name;
    const PipelineDigest& want = it->second;
    bool treesAgree = false;
    const PipelineDigest got = digestPipeline(makeEquivalenceCase(name), treesAgree);
    EXPECT_TRUE(treesAgree) << "the observed build and the facade built different trees";
    for (const std::string& difference : goldenDifferences(want, got)) {
        ADD_FAILURE() << difference;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Equivalence,
                         ::testing::Combine(::testing::ValuesIn(equivalenceCaseNames()),
                                            ::testing::Values(1, 8)),
                         [](const ::testing::TestParamInfo<CaseAndThreads>& info) {
                             return std::get<0>(info.param) + "_" +
                                    std::to_string(std::get<1>(info.param)) + "threads";
                         });

TEST(Golden, CoversEveryCase) {
    if (writingGolden())
        GTEST_SKIP() << "writing the golden file";
    EXPECT_EQ(golden().size(), equivalenceCaseNames().size());
}

TEST(Golden, Write) {
    if (!writingGolden())
        GTEST_SKIP() << "set BPTSEG_WRITE_GOLDEN=1 to rewrite " << kGoldenPath;
    std::map<std::string, PipelineDigest> digests;
    for (const std::string& name : equivalenceCaseNames()) {
        bool treesAgree = false;
        digests[name] = digestPipeline(makeEquivalenceCase(name), treesAgree);
        ASSERT_TRUE(treesAgree) << name;
    }
    writeGolden(kGoldenPath, digests,
                "# Golden digests of test_equivalence (64-bit FNV-1a of exact bit patterns).\n"
                "# Regenerate only for an intentional change of results, never to make an\n"
                "# optimisation pass: BPTSEG_WRITE_GOLDEN=1 ./test_equivalence "
                "--gtest_filter=Golden.Write\n");
}

}  // namespace
