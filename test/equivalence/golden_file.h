#ifndef BPTSEG_TEST_EQUIVALENCE_GOLDEN_FILE_H
#define BPTSEG_TEST_EQUIVALENCE_GOLDEN_FILE_H

#include <map>
#include <string>

#include "pipeline_digest.h"

// The committed digests, one block of three lines per case:
//   case <name> luv=<hex> stage1=<hex> heap=<hex> tree=<hex> masks=<hex> stage2=<hex>
//   colvariat <name> <count> <value>...
//   contrast <name> <count> <value>...
// Lines starting with '#' are comments.
// A digest as the golden file writes it: 16 hexadecimal digits.
std::string digestHex(std::uint64_t v);

std::map<std::string, PipelineDigest> readGolden(const std::string& path);
void writeGolden(const std::string& path, const std::map<std::string, PipelineDigest>& digests,
                 const std::string& header);

#endif
