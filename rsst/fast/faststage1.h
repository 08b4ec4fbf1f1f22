#ifndef BPTSEG_RSST_FAST_FASTSTAGE1_H
#define BPTSEG_RSST_FAST_FASTSTAGE1_H

class M_RSST;
class CBinaryTree;

namespace bptseg::fast {

// Tuning of the fast stage 1 (faststage1.cpp says why these values).
struct FastStage1Params {
    // In every round the regions whose cheapest link is among this fraction
    // of the cheapest ones merge along it.
    double m_dRoundFraction = 0.9;
    // A link of a round's group is merged while the grown regions it joins
    // cost at most this multiple of the round's limit.
    double m_dGrowthSlack = 2.0;
    // Below this many regions (or a quarter of the pixels, if fewer) the
    // engine's own heap takes over.
    unsigned int m_uiHandOffRegions = 4096;
};

// The graph phase of the fast build: the tree's leaves, the pixel lists and
// the first graph, kept by the engine until stage 1 runs.
void fastGraphPhase(M_RSST& engine, CBinaryTree& tree);

// Stage 1 of the fast build, down to INITREGNUM regions, leaving the engine
// in the state its own stage 1 leaves (links compacted), with one tree node
// per merge. Rounds of merges over the region graph on the pool, each
// working in time about linear in the graph, while a constant fraction of
// the regions merges in every round: O(n log n) whatever the content. The
// last few thousand regions merge one at a time by the engine's heap.
void fastStage1(M_RSST& engine, const FastStage1Params& params = {});

}  // namespace bptseg::fast

#endif
