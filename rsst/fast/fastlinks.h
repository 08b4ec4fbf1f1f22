#ifndef BPTSEG_RSST_FAST_FASTLINKS_H
#define BPTSEG_RSST_FAST_FASTLINKS_H

#include "rsst/fast/fastforest.h"
#include "rsst/fast/fastpick.h"
#include "storage/runtime/bigblock.h"

namespace bptseg::fast {

// A link of a group's tree, by the regions it joins (low < high).
struct FastLink {
    double m_dCost;
    unsigned int m_uiLow;
    unsigned int m_uiHigh;
};

// The links of every group's tree, group after group, each group's in the
// strict order of links (cost, then low, then high) in which they merge. A
// group of k members has k - 1 links, from m_puiStarts[g].
struct FastGroupLinks {
    unsigned int m_uiGroups = 0;
    BigArray<unsigned int> m_puiStarts;  // m_uiGroups + 1 entries
    BigArray<FastLink> m_pLinks;
};

// The links of the groups' trees, sorted on the pool; the groups go back
// as soon as their links are out.
FastGroupLinks groupLinks(const FastPick* picks, FastGroups groups);

}  // namespace bptseg::fast

#endif
