#ifndef BPTSEG_TEST_EQUIVALENCE_PIPELINE_DIGEST_H
#define BPTSEG_TEST_EQUIVALENCE_PIPELINE_DIGEST_H

#include <cstdint>
#include <vector>

#include "equivalence_cases.h"

// What building the hierarchy and answering queries produced for one case,
// reduced to 64-bit FNV-1a digests of exact bit patterns, plus the stage-2
// statistics that may differ in their last bits (compared with a tolerance).
struct PipelineDigest {
    std::uint64_t luv = 0;          // the working L*u*v* planes
    std::uint64_t stage1 = 0;       // cost of every stage-1 merge, in merge order
    std::uint64_t heap = 0;         // heap, live regions and their pixel lists after stage 1
    std::uint64_t tree = 0;         // all five structural fields of every node, in index order
    std::uint64_t masks = 0;        // every mask byte of the case's queries
    std::uint64_t stage2 = 0;       // cost and size ratio of every stage-2 merge
    std::vector<double> colVariat;  // entries from the first stage-2 merge to the last
    std::vector<double> contrast;
};

// Runs the facade (init, then queries) and, for the intermediate states, the
// engine's phases one by one on a second engine; also checks that the second
// engine builds the same tree as the facade (treesAgree).
PipelineDigest digestPipeline(const EquivalenceCase& c, bool& treesAgree);

#endif
