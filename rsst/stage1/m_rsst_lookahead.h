#ifndef BPTSEG_RSST_STAGE1_M_RSST_LOOKAHEAD_H
#define BPTSEG_RSST_STAGE1_M_RSST_LOOKAHEAD_H

#include "rsst/m_rsst.h"

// The steps of stage 1's look-ahead that run inside the merge's inner loops,
// inline there: one node further along each guessed list per refreshed link.

void M_RSST::rsst_advanceGuessedLists() {
    for (unsigned int& node : m_guess.m_uiNodes) {
        if (node != 0) {
            const RSSTLink& link = m_pLinks[rsst_nodeLink(node)];
            const unsigned int slot = link.m_uiHeapIndex;
            __builtin_prefetch(&m_pHeap[slot]);
            __builtin_prefetch(&m_pHeap[slot / 2]);
            if (2 * slot <= m_uiNumberOfLinks) {
                __builtin_prefetch(&m_pHeap[2 * slot]);
            }
            __builtin_prefetch(&m_pRegions[link.m_iRegion1]);
            __builtin_prefetch(&m_pRegions[link.m_iRegion2]);
            node = link.m_uiNext[node & 1];
            __builtin_prefetch(&m_pLinks[rsst_nodeLink(node)]);
        }
    }
}

void M_RSST::rsst_dropGuess() {
    m_guess = RSSTMergeGuess{};
}

#endif
