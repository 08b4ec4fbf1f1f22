#include "rsst/m_rsst.h"

// The heap is a binary min-heap of link pointers in m_ppLPA, slots 1 to
// m_uiNumberOfLinks, children of k at 2k and 2k + 1. Every live link knows its
// slot; a removed link has slot 0 (dead). The tie rules (a parent of equal cost
// stops a move up, an equal child stops a move down, the left child wins a tie
// between children) decide which of equally cheap links is merged first.

unsigned M_RSST::rsst_upHeapLPA(unsigned k) {
    RSSTLink** heap = m_ppLPA;
    RSSTLink* link = heap[k];
    const double cost = link->m_dCost;
    // The sentinel in slot 0 costs -1.0 and stops the loop at slot 1.
    while (heap[k / 2]->m_dCost > cost) {
        heap[k] = heap[k / 2];
        heap[k]->m_uiHeapIndex = k;
        k /= 2;
    }
    heap[k] = link;
    link->m_uiHeapIndex = k;
    return k;
}

unsigned M_RSST::rsst_reheapLPA(unsigned k) {
    RSSTLink** heap = m_ppLPA;
    RSSTLink* link = heap[k];
    const double cost = link->m_dCost;
    const unsigned n = m_uiNumberOfLinks;
    if (heap[k / 2]->m_dCost > cost) {
        return rsst_upHeapLPA(k);
    }
    while (k <= n / 2) {
        unsigned c = 2 * k;
        if (c < n && heap[c]->m_dCost > heap[c + 1]->m_dCost) {
            ++c;
        }
        if (heap[c]->m_dCost >= cost) {
            break;
        }
        heap[k] = heap[c];
        heap[k]->m_uiHeapIndex = k;
        k = c;
    }
    heap[k] = link;
    link->m_uiHeapIndex = k;
    return k;
}

void M_RSST::rsst_setLink(int region1, int region2) {
    const unsigned n = m_uiNumberOfLinks + 1;
    // While the heap is built slot n still points to record n: a sift-up never
    // writes above the slot it starts from.
    RSSTLink* link = m_ppLPA[n];
    link->m_uiHeapIndex = n;
    link->m_iRegion1 = region1;
    link->m_iRegion2 = region2;
    RSSTRegion* r1 = &m_pRegions[region1];
    RSSTRegion* r2 = &m_pRegions[region2];
    link->m_dCost = (this->*m_pfLinkCost)(r1, r2);
    rsst_upHeapLPA(n);
    m_uiNumberOfLinks = n;

    RSSTLinkNode* pair = &m_pLinkNodes[2 * static_cast<std::size_t>(n - 1)];
    pair[0].m_pLink = link;
    pair[0].m_pNext = r1->m_pLinks;
    r1->m_pLinks = &pair[0];
    pair[1].m_pLink = link;
    pair[1].m_pNext = r2->m_pLinks;
    r2->m_pLinks = &pair[1];
}

void M_RSST::rsst_updateLinks(int absorbed, int survivor) {
    RSSTRegion* regions = m_pRegions;
    RSSTRegion* s = &regions[survivor];
    // Phase 1: move the absorbed region's live links to the survivor, or drop
    // them when the survivor already has a link to the same region. Only the
    // survivor's list as it was on entry is searched; dead links in it name a
    // region absorbed earlier, which no live link names, so they never match
    // wrongly.
    RSSTLinkNode* const s0 = s->m_pLinks;
    RSSTLinkNode* node = regions[absorbed].m_pLinks;
    while (node != nullptr) {
        RSSTLinkNode* const next = node->m_pNext;
        RSSTLink* const link = node->m_pLink;
        if (link->m_uiHeapIndex != 0) {
            const int other = link->m_iRegion1 == absorbed ? link->m_iRegion2 : link->m_iRegion1;
            const RSSTLinkNode* match = s0;
            while (match != nullptr && match->m_pLink->m_iRegion1 != other &&
                   match->m_pLink->m_iRegion2 != other) {
                match = match->m_pNext;
            }
            if (match != nullptr) {
                // A duplicate (or the merged link itself): out of the heap; its
                // nodes stay where they are, dead.
                const unsigned i = link->m_uiHeapIndex;
                const unsigned n = m_uiNumberOfLinks;
                if (i < n) {
                    m_ppLPA[i] = m_ppLPA[n];
                    m_uiNumberOfLinks = n - 1;
                    rsst_reheapLPA(i);
                } else {
                    m_uiNumberOfLinks = n - 1;
                }
                link->m_uiHeapIndex = 0;
            } else {
                if (link->m_iRegion2 == absorbed) {
                    link->m_iRegion2 = survivor;
                } else {
                    link->m_iRegion1 = survivor;
                }
                node->m_pNext = s->m_pLinks;
                s->m_pLinks = node;
            }
        }
        node = next;
    }

    // Phase 2: unlink the dead links from the survivor's list and refresh the
    // cost of every live one, since the survivor's properties have changed.
    RSSTLinkNode* kept = nullptr;
    for (RSSTLinkNode* n = s->m_pLinks; n != nullptr; n = n->m_pNext) {
        RSSTLink* const link = n->m_pLink;
        if (link->m_uiHeapIndex == 0) {
            if (kept != nullptr) {
                kept->m_pNext = n->m_pNext;
            } else {
                s->m_pLinks = n->m_pNext;
            }
        } else {
            link->m_dCost =
                (this->*m_pfLinkCost)(&regions[link->m_iRegion1], &regions[link->m_iRegion2]);
            rsst_reheapLPA(link->m_uiHeapIndex);
            kept = n;
        }
    }
}

void M_RSST::rsst_recalculateCosts() {
    RSSTRegion* regions = m_pRegions;
    const unsigned n = m_uiNumberOfLinks;
    // Slots 1 to i - 1 already form a heap of refreshed costs and a sift-up
    // from slot i touches nothing above i, so one pass rebuilds the heap.
    for (unsigned i = 1; i <= n; ++i) {
        RSSTLink* const link = m_ppLPA[i];
        link->m_dCost =
            (this->*m_pfLinkCost)(&regions[link->m_iRegion1], &regions[link->m_iRegion2]);
        rsst_upHeapLPA(link->m_uiHeapIndex);
    }
}
