#ifndef BPTSEG_RSST_FAST_FASTMERGES_H
#define BPTSEG_RSST_FAST_FASTMERGES_H

#include "rsst/fast/fastgraph.h"
#include "rsst/fast/fastlinks.h"

class CBinaryTree;

namespace bptseg::fast {

// How one round merges its groups.
struct FastMergeRule {
    // A link of a group is merged when the cost of the two regions it joins
    // by then (both may have grown in this round) is at most this...
    double m_dLimit = 0;
    // ... or always, once rounds stop making headway.
    bool m_bAll = false;
    // At most this many merges in the round: groups in group order get
    // budgets of their link count until it is spent, so that the round never
    // leaves fewer regions than the caller asks for.
    unsigned int m_uiBudget = ~0u;
};

// Merges the groups of one round: in each group the links of its tree in
// their order, each joining the regions that hold its two ends by then (the
// larger survives; of two of one size the one of smaller index), as the
// engine merges: the size-weighted mean colour, the absorbed pixels after
// the survivor's in `nextPixel`, one tree node per merge with the absorbed
// region's node as first child. Groups run on the pool; the nodes of a round
// are appended group by group in group order, so the tree does not depend on
// the thread count. Writes rep[r] for every region (the region that holds it
// after the round; r itself for every region not absorbed) and returns the
// number of merges.
unsigned int mergeGroups(FastGraph& graph, const FastGroupLinks& links, FastMergeRule rule,
                         int* nextPixel, CBinaryTree& tree, unsigned int* rep);

}  // namespace bptseg::fast

#endif
