#include "rsst/m_rsst.h"

#include <climits>
#include <cstdlib>
#include <cstring>

// The heap is a binary min-heap of link pointers in m_ppLPA, slots 1 to
// m_uiNumberOfLinks, children of k at 2k and 2k + 1. Every live link knows its
// slot; a removed link has slot 0 (dead). The tie rules (a parent of equal cost
// stops a move up, an equal child stops a move down, the left child wins a tie
// between children) decide which of equally cheap links is merged first.

namespace {

// Where the sift operations read the cost of a slot: from its link record,
// or from the mirror of slot costs that stage 1 keeps beside the heap (a
// dense array, so that comparing two children touches one cache line
// instead of two link records). Both give the same costs, so the same moves.
struct LinkCosts {
    M_RSST::RSSTLink* const* heap;
    double at(unsigned k) const { return heap[k]->m_dCost; }
    void put(unsigned, double) const {}
};

struct MirroredCosts {
    double* costs;
    double at(unsigned k) const { return costs[k]; }
    void put(unsigned k, double cost) const { costs[k] = cost; }
};

template <class Costs>
unsigned siftUp(M_RSST::RSSTLink** heap, const Costs& costs, unsigned k) {
    M_RSST::RSSTLink* const link = heap[k];
    const double cost = link->m_dCost;
    // The sentinel in slot 0 costs -1.0 and stops the loop at slot 1.
    while (costs.at(k / 2) > cost) {
        heap[k] = heap[k / 2];
        costs.put(k, costs.at(k / 2));
        heap[k]->m_uiHeapIndex = k;
        k /= 2;
    }
    heap[k] = link;
    costs.put(k, cost);
    link->m_uiHeapIndex = k;
    return k;
}

template <class Costs>
unsigned siftAround(M_RSST::RSSTLink** heap, const Costs& costs, unsigned n, unsigned k) {
    M_RSST::RSSTLink* const link = heap[k];
    const double cost = link->m_dCost;
    if (costs.at(k / 2) > cost) {
        return siftUp(heap, costs, k);
    }
    while (k <= n / 2) {
        unsigned c = 2 * k;
        double childCost = costs.at(c);
        if (c < n && childCost > costs.at(c + 1)) {
            ++c;
            childCost = costs.at(c);
        }
        if (childCost >= cost) {
            break;
        }
        heap[k] = heap[c];
        costs.put(k, childCost);
        heap[k]->m_uiHeapIndex = k;
        k = c;
    }
    heap[k] = link;
    costs.put(k, cost);
    link->m_uiHeapIndex = k;
    return k;
}

}  // namespace

unsigned M_RSST::rsst_upHeapLPA(unsigned k) {
    if (m_pdHeapCosts != nullptr) {
        return siftUp(m_ppLPA, MirroredCosts{m_pdHeapCosts}, k);
    }
    return siftUp(m_ppLPA, LinkCosts{m_ppLPA}, k);
}

unsigned M_RSST::rsst_reheapLPA(unsigned k) {
    if (m_pdHeapCosts != nullptr) {
        return siftAround(m_ppLPA, MirroredCosts{m_pdHeapCosts}, m_uiNumberOfLinks, k);
    }
    return siftAround(m_ppLPA, LinkCosts{m_ppLPA}, m_uiNumberOfLinks, k);
}

// The mirror holds the cost of the link in every slot 0 to m_uiNumberOfLinks
// (slot 0: the sentinel). Every heap operation keeps it so; the slot being
// repaired is the only one read from its link, which is where callers put
// a changed cost or a moved link.
void M_RSST::rsst_mirrorHeapCosts() {
    if (m_pdHeapCosts != nullptr) {
        return;
    }
    const long long slots = static_cast<long long>(m_uiNumberOfLinks) + 1;
    m_pdHeapCosts = static_cast<double*>(rsst_emalloc(rsst_byteCount(slots, sizeof(double))));
    for (long long k = 0; k < slots; ++k) {
        m_pdHeapCosts[k] = m_ppLPA[k]->m_dCost;
    }
}

void M_RSST::rsst_dropHeapCosts() {
    std::free(m_pdHeapCosts);
    m_pdHeapCosts = nullptr;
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

// One mark per region, taken with the graph's blocks (or at the first update
// of a state built by other means); a mark equal to the current round means
// "linked to the survivor on entry". Rounds only grow, so no clearing is
// needed between updates.
unsigned int* M_RSST::rsst_linkMarks() {
    if (m_puiLinkMarks == nullptr || m_uiLinkMarkRound == UINT_MAX) {
        const long long regions = static_cast<long long>(m_sWidth) * m_sHeight;
        if (m_puiLinkMarks == nullptr) {
            m_puiLinkMarks = static_cast<unsigned int*>(
                rsst_emalloc(rsst_byteCount(regions, sizeof(unsigned int))));
        }
        std::memset(m_puiLinkMarks, 0, static_cast<std::size_t>(regions) * sizeof(unsigned int));
        m_uiLinkMarkRound = 0;
    }
    return m_puiLinkMarks;
}

void M_RSST::rsst_updateLinks(int absorbed, int survivor) {
    RSSTRegion* regions = m_pRegions;
    RSSTRegion* s = &regions[survivor];
    // Phase 1: move the absorbed region's live links to the survivor, or drop
    // them when the survivor already has a link to the same region. Only the
    // survivor's list as it was on entry (S0) is searched; dead links in it
    // name a region absorbed earlier, which no live link names, so they never
    // match wrongly. Whether S0 holds a link naming `other` is all the search
    // decides, and S0's links are not changed before they are searched, so
    // marking both regions of every link of S0 once answers every search.
    unsigned int* const marks = rsst_linkMarks();
    const unsigned int round = ++m_uiLinkMarkRound;
    for (const RSSTLinkNode* n = s->m_pLinks; n != nullptr; n = n->m_pNext) {
        marks[n->m_pLink->m_iRegion1] = round;
        marks[n->m_pLink->m_iRegion2] = round;
    }
    RSSTLinkNode* node = regions[absorbed].m_pLinks;
    while (node != nullptr) {
        RSSTLinkNode* const next = node->m_pNext;
        RSSTLink* const link = node->m_pLink;
        if (link->m_uiHeapIndex != 0) {
            const int other = link->m_iRegion1 == absorbed ? link->m_iRegion2 : link->m_iRegion1;
            if (marks[other] == round) {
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
