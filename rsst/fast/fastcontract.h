#ifndef BPTSEG_RSST_FAST_FASTCONTRACT_H
#define BPTSEG_RSST_FAST_FASTCONTRACT_H

#include "rsst/fast/fastgraph.h"
#include "storage/runtime/bigblock.h"

namespace bptseg::fast {

// The graph after a round: one region for every region that holds itself
// (rep[r] == r), numbered in the order of their old indices, with the
// records they hold, each linked once to every region that one of its members
// was linked to. Takes the old graph and rep, and gives their blocks back as
// soon as they are read, so that the round's peak stays near the old graph's
// size. On the pool where it pays.
FastGraph contractGraph(FastGraph graph, BigArray<unsigned int> rep);

}  // namespace bptseg::fast

#endif
