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

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <tuple>

#include "equivalence_cases.h"
#include "golden_file.h"
#include "pipeline_digest.h"
#include "storage/threadpool.h"

namespace {

const char* const kGoldenPath = BPTSEG_EQUIVALENCE_GOLDEN;
constexpr double kStatTolerance = 1e-9;

bool writingGolden() {
    const char* v = std::getenv("BPTSEG_WRITE_GOLDEN");
    return v != nullptr && std::strcmp(v, "1") == 0;
}

const std::map<std::string, PipelineDigest>& golden() {
    static const std::map<std::string, PipelineDigest> digests = readGolden(kGoldenPath);
    return digests;
}

std::string hex(std::uint64_t v) {
    char text[32];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

void expectClose(const std::vector<double>& want, const std::vector<double>& got,
                 const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i) {
        if (std::isnan(want[i])) {
            EXPECT_TRUE(std::isnan(got[i])) << what << "[" << i << "] = " << got[i];
            continue;
        }
        const double scale = std::fabs(want[i]) > 1.0 ? std::fabs(want[i]) : 1.0;
        EXPECT_LE(std::fabs(got[i] - want[i]), kStatTolerance * scale)
            << what << "[" << i << "]: " << got[i] << " vs " << want[i];
    }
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
    EXPECT_EQ(hex(got.luv), hex(want.luv)) << "L*u*v* planes";
    EXPECT_EQ(hex(got.stage1), hex(want.stage1)) << "stage-1 merge costs";
    EXPECT_EQ(hex(got.heap), hex(want.heap)) << "heap and regions after stage 1";
    EXPECT_EQ(hex(got.tree), hex(want.tree)) << "tree nodes";
    EXPECT_EQ(hex(got.masks), hex(want.masks)) << "mask bytes";
    EXPECT_EQ(hex(got.stage2), hex(want.stage2)) << "stage-2 merge costs and size ratios";
    expectClose(want.colVariat, got.colVariat, "colour variation");
    expectClose(want.contrast, got.contrast, "contrast");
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
