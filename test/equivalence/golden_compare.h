#ifndef BPTSEG_TEST_EQUIVALENCE_GOLDEN_COMPARE_H
#define BPTSEG_TEST_EQUIVALENCE_GOLDEN_COMPARE_H

#include <string>
#include <vector>

#include "pipeline_digest.h"

// How the digests of one case differ from its golden ones, one line per
// difference (none when they agree): the exact digests must agree bit for
// bit, the stage-2 colour statistics, which may be summed in another order, to
// a relative 1e-9.
std::vector<std::string> goldenDifferences(const PipelineDigest& want, const PipelineDigest& got);

#endif
