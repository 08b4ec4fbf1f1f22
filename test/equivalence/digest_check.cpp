// bptseg-digest-check GOLDEN: the equivalence digests of every case against
// the golden file, as a program of its own, for builds the test framework is
// not built for (the cross-built library, run under emulation). Prints one
// line per case and every difference; exits 1 when any case differs.
#include <cstdio>
#include <exception>
#include <map>
#include <string>

#include "equivalence_cases.h"
#include "golden_compare.h"
#include "golden_file.h"
#include "pipeline_digest.h"

namespace {

// The number of differences of one case, each printed.
int checkCase(const std::string& name, const std::map<std::string, PipelineDigest>& golden) {
    const auto it = golden.find(name);
    if (it == golden.end()) {
        std::printf("%-16s no golden digests\n", name.c_str());
        return 1;
    }
    bool treesAgree = false;
    const PipelineDigest got = digestPipeline(makeEquivalenceCase(name), treesAgree);
    std::vector<std::string> differences = goldenDifferences(it->second, got);
    if (!treesAgree) {
        differences.push_back("the engine's phases and the facade built different trees");
    }
    std::printf("%-16s %s\n", name.c_str(), differences.empty() ? "agrees" : "DIFFERS");
    for (const std::string& d : differences) {
        std::printf("    %s\n", d.c_str());
    }
    return static_cast<int>(differences.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bptseg-digest-check GOLDEN\n");
        return 2;
    }
    try {
        const std::map<std::string, PipelineDigest> golden = readGolden(argv[1]);
        int differing = 0;
        const std::vector<std::string> names = equivalenceCaseNames();
        for (const std::string& name : names) {
            differing += checkCase(name, golden) != 0 ? 1 : 0;
        }
        if (golden.size() != names.size()) {
            std::printf("%s holds %zu cases, the check %zu\n", argv[1], golden.size(),
                        names.size());
            ++differing;
        }
        std::printf("%d of %zu cases differ from %s\n", differing, names.size(), argv[1]);
        return differing == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bptseg-digest-check: %s\n", e.what());
        return 1;
    }
}
