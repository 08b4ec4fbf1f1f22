#ifndef BPTSEG_RSST_BUILDMODE_H
#define BPTSEG_RSST_BUILDMODE_H

namespace bptseg {

// How the engine builds the merge hierarchy of stage 1. Exact merges the
// cheapest link of the whole image one at a time, in the order of its heap;
// Fast merges many locally cheapest links at once in rounds on the pool
// (rsst/fast/), with the same cost and the same stage 2 after it: a tree of
// the same form, but not the same tree, built in O(n log n) whatever the
// content.
enum class BuildMode { Exact, Fast };

}  // namespace bptseg

#endif
