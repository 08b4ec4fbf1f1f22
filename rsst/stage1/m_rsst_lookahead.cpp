#include "rsst/stage1/m_rsst_lookahead.h"

void M_RSST::rsst_guessNextMerge() {
    rsst_dropGuess();
    // The merge removes the root's link from the heap, and the cheaper of
    // the root's children then rises into its slot, unless one of the
    // survivor's refreshed links undercuts it.
    if (m_uiNumberOfLinks < 3) {
        return;
    }
    const unsigned int slot = m_pHeap[3].m_dCost < m_pHeap[2].m_dCost ? 3 : 2;
    m_guess.m_uiLink = m_pHeap[slot].m_uiLink;
    __builtin_prefetch(&m_pLinks[m_guess.m_uiLink]);
}

void M_RSST::rsst_fetchGuessedRegions() {
    if (m_guess.m_uiLink == 0) {
        return;
    }
    const RSSTLink& link = m_pLinks[m_guess.m_uiLink];
    for (const int region : {link.m_iRegion1, link.m_iRegion2}) {
        __builtin_prefetch(&m_pRegions[region]);
        __builtin_prefetch(&m_pRegionEnds[region]);
    }
}

void M_RSST::rsst_fetchGuessedLists(int survivor) {
    if (m_guess.m_uiLink == 0) {
        return;
    }
    // The current merge may have changed these records since the guess was
    // made; whatever they hold is a valid index, and only a hint.
    const RSSTLink& link = m_pLinks[m_guess.m_uiLink];
    int side = 0;
    for (const int region : {link.m_iRegion1, link.m_iRegion2}) {
        const unsigned int head = region == survivor ? 0 : m_pRegions[region].m_uiLinks;
        m_guess.m_uiNodes[side++] = head;
        __builtin_prefetch(&m_pLinks[rsst_nodeLink(head)]);
        const RSSTRegionEnds& ends = m_pRegionEnds[region];
        __builtin_prefetch(&m_pTree->m_pNodes[ends.m_iTreeNode], 1);
        __builtin_prefetch(&m_piNextPixel[ends.m_iLastPixel], 1);
    }
}
