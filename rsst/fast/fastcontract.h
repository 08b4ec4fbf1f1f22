#ifndef BPTSEG_RSST_FAST_FASTCONTRACT_H
#define BPTSEG_RSST_FAST_FASTCONTRACT_H

#include "rsst/fast/fastgraph.h"

namespace bptseg::fast {

// The graph after a round: one region for every region that holds itself
// (rep[r] == r), numbered in the order of their old indices, with the
// records they hold, each linked once to every region that one of its members
// was linked to. On the pool where it pays.
FastGraph contractGraph(const FastGraph& graph, const unsigned int* rep);

}  // namespace bptseg::fast

#endif
