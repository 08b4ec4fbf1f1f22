#ifndef BPTSEG_TEST_EQUIVALENCE_EQUIVALENCE_CASES_H
#define BPTSEG_TEST_EQUIVALENCE_EQUIVALENCE_CASES_H

#include <string>
#include <vector>

// One image with its scribbles, as the facade receives them: width x height
// pixels row after row, three bytes each, and one scribble byte per pixel
// (1 foreground, 2 background, anything else none).
struct EquivalenceCase {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    std::vector<unsigned char> scribbles;
};

// Names of all cases, in the order of the golden file.
std::vector<std::string> equivalenceCaseNames();
// Builds the named case: a bundled photograph or a seeded synthetic image.
EquivalenceCase makeEquivalenceCase(const std::string& name);

#endif
