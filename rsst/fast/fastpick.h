#ifndef BPTSEG_RSST_FAST_FASTPICK_H
#define BPTSEG_RSST_FAST_FASTPICK_H

#include "rsst/fast/fastgraph.h"

namespace bptseg::fast {

// A region's cheapest link: the neighbour and the colour-and-size cost.
struct FastPick {
    double m_dCost;
    unsigned int m_uiTo;
};

// The colour-and-size cost of the engine's stage 1 (Ward's criterion) for
// two fast regions; symmetric to the bit.
double fastCost(const FastRegion& a, const FastRegion& b);

// Every region's cheapest link (picks[r]), on the pool. Links are ordered by
// cost, then by the smaller and the larger region index, which is a strict
// order of the undirected links: of two equally cheap links of one region the
// one to the smaller neighbour wins. Every region has a neighbour (the graph
// is connected and has two or more regions).
void pickCheapest(const FastGraph& graph, FastPick* picks);

// The cost below which a `fraction` of the regions' cheapest links lie,
// estimated from a sample of picks taken at a stride that depends on the
// region count only.
double costQuantile(const FastPick* picks, unsigned int regions, double fraction);

}  // namespace bptseg::fast

#endif
