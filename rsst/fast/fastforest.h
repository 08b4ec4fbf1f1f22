#ifndef BPTSEG_RSST_FAST_FASTFOREST_H
#define BPTSEG_RSST_FAST_FASTFOREST_H

#include "rsst/fast/fastpick.h"
#include "storage/runtime/bigblock.h"

namespace bptseg::fast {

// The regions that merge in one round, in groups. A region whose cheapest
// link costs at most the round's limit points along it; since the links are
// strictly ordered, the pointers form trees whose only cycles are pairs of
// regions that point at each other, and the smaller region of such a pair is
// the tree's root. (A region's partner always qualifies too: its own cheapest
// link is no dearer.) Each tree is a group; a region that does not qualify is
// in none.
struct FastGroups {
    unsigned int m_uiGroups = 0;
    BigArray<unsigned int>
        m_puiParent;  // per region: where it points, itself for roots and the rest
    BigArray<unsigned int> m_puiMembers;  // the members of group g, ascending, at m_puiStarts[g]
    BigArray<unsigned int> m_puiStarts;   // m_uiGroups + 1 entries
};

// Groups ordered by their root's index; on the pool where it pays.
FastGroups pointerForest(const FastPick* picks, unsigned int regions, double limit);

}  // namespace bptseg::fast

#endif
