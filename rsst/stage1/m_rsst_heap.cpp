#include "rsst/m_rsst.h"

#include "rsst/stage1/m_rsst_lookahead.h"

#include <climits>
#include <cstdlib>
#include <cstring>

// The heap is a binary min-heap of {cost, link} entries in m_pHeap, slots 1 to
// m_uiNumberOfLinks, children of k at 2k and 2k + 1; a sift compares both
// children in one cache line. Every live link knows its slot; a removed link
// has slot 0 (dead). The tie rules (a parent of equal cost stops a move up, an
// equal child stops a move down, the left child wins a tie between children)
// decide which of equally cheap links is merged first. The entry in the slot
// being repaired carries the cost that counts: callers write a changed cost
// or a moved entry there first.

namespace {

using Entry = M_RSST::RSSTHeapEntry;
using Link = M_RSST::RSSTLink;

inline unsigned siftUp(Entry* heap, Link* links, unsigned k) {
    const Entry entry = heap[k];
    // The sentinel in slot 0 costs -1.0 and stops the loop at slot 1.
    while (heap[k / 2].m_dCost > entry.m_dCost) {
        heap[k] = heap[k / 2];
        links[heap[k].m_uiLink].m_uiHeapIndex = k;
        k /= 2;
    }
    heap[k] = entry;
    links[entry.m_uiLink].m_uiHeapIndex = k;
    return k;
}

inline unsigned siftDown(Entry* heap, Link* links, unsigned n, unsigned k) {
    const Entry entry = heap[k];
    while (k <= n / 2) {
        unsigned c = 2 * k;
        // Four entries of 16 bytes from slot 4j share one cache line: while
        // the children compare, the great-grandchildren are fetched (the
        // grandchildren were, one level up, or by the caller).
        if (4 * c + 4 <= n) {
            __builtin_prefetch(&heap[4 * c]);
            __builtin_prefetch(&heap[4 * c + 4]);
        } else if (4 * c <= n) {
            __builtin_prefetch(&heap[4 * c]);
        }
        double childCost = heap[c].m_dCost;
        if (c < n && childCost > heap[c + 1].m_dCost) {
            ++c;
            childCost = heap[c].m_dCost;
        }
        if (childCost >= entry.m_dCost) {
            break;
        }
        heap[k] = heap[c];
        links[heap[k].m_uiLink].m_uiHeapIndex = k;
        k = c;
    }
    heap[k] = entry;
    links[entry.m_uiLink].m_uiHeapIndex = k;
    return k;
}

inline unsigned siftAround(Entry* heap, Link* links, unsigned n, unsigned k) {
    if (heap[k / 2].m_dCost > heap[k].m_dCost) {
        return siftUp(heap, links, k);
    }
    return siftDown(heap, links, n, k);
}

// The repair after a cost was written to slot k, as siftAround. Most refreshed
// costs stay where they are, which the parent and the cheaper child tell; the
// cheaper child is picked without a branch (which one it is, is a coin toss),
// and only an entry that moves takes the sift, which picks it again the same
// way. An entry that stays keeps its slot, so nothing is written.
inline void refreshSlot(Entry* heap, Link* links, unsigned n, unsigned k) {
    const double cost = heap[k].m_dCost;
    if (heap[k / 2].m_dCost > cost) {
        siftUp(heap, links, k);
        return;
    }
    const unsigned c = 2 * k;
    if (c > n) {
        return;
    }
    const double left = heap[c].m_dCost;
    const double right = heap[c < n ? c + 1 : c].m_dCost;
    const double cheaper = left > right ? right : left;
    // Negated rather than `cheaper < cost`: a NaN cost compares false both
    // ways, and then takes the sift as siftAround sends it there, so that
    // this repair and siftAround place every cost alike, NaN included.
    if (!(cheaper >= cost)) {
        siftDown(heap, links, n, k);
    }
}

}  // namespace

unsigned M_RSST::rsst_upHeapLPA(unsigned k) {
    return siftUp(m_pHeap, m_pLinks, k);
}

unsigned M_RSST::rsst_reheapLPA(unsigned k) {
    return siftAround(m_pHeap, m_pLinks, m_uiNumberOfLinks, k);
}

// Link n is record n: records are taken in order of creation.
void M_RSST::rsst_setLink(int region1, int region2) {
    const unsigned n = m_uiNumberOfLinks + 1;
    RSSTLink& link = m_pLinks[n];
    link.m_uiHeapIndex = n;
    link.m_iRegion1 = region1;
    link.m_iRegion2 = region2;
    RSSTRegion* r1 = &m_pRegions[region1];
    RSSTRegion* r2 = &m_pRegions[region2];
    m_pHeap[n].m_dCost = (this->*m_pfLinkCost)(r1, r2);
    m_pHeap[n].m_uiLink = n;
    rsst_upHeapLPA(n);
    m_uiNumberOfLinks = n;

    link.m_uiNext[0] = r1->m_uiLinks;
    r1->m_uiLinks = rsst_linkNode(n, 0);
    link.m_uiNext[1] = r2->m_uiLinks;
    r2->m_uiLinks = rsst_linkNode(n, 1);
}

// One mark per region, taken with the graph's blocks (or at the first use
// on a state built by other means); a mark equal to the current round means
// "named by the survivor's list on entry". Rounds only grow, so no clearing is
// needed between updates. Only the regions around long lists are ever marked,
// so the block is sparse and starts out zero.
unsigned int* M_RSST::rsst_linkMarks() {
    const long long regions = static_cast<long long>(m_sWidth) * m_sHeight;
    if (m_puiLinkMarks == nullptr) {
        m_puiLinkMarks = static_cast<unsigned int*>(
            rsst_emallocSparse(rsst_byteCount(regions, sizeof(unsigned int))));
        m_uiLinkMarkRound = 0;
    } else if (m_uiLinkMarkRound == UINT_MAX) {
        std::memset(m_puiLinkMarks, 0, static_cast<std::size_t>(regions) * sizeof(unsigned int));
        m_uiLinkMarkRound = 0;
    }
    return m_puiLinkMarks;
}

void M_RSST::rsst_updateLinks(int absorbed, int survivor) {
    RSSTRegion* const regions = m_pRegions;
    RSSTLink* const links = m_pLinks;
    RSSTHeapEntry* const heap = m_pHeap;
    RSSTRegion& s = regions[survivor];
    // Phase 1: move the absorbed region's live links to the survivor, or drop
    // them when the survivor already has a link to the same region. Only the
    // survivor's list as it was on entry (S0) is searched; dead links in it
    // name a region absorbed earlier, which no live link names, so they never
    // match wrongly. Whether S0 holds a link naming `other` is all the search
    // decides, and S0's links are not changed before they are searched, so
    // the regions named by S0's links, gathered once, answer every search: in
    // a small local table for a short list, as per-region marks otherwise.
    constexpr int kShortList = 32;
    int named[2 * kShortList];
    int namedCount = 0;
    bool marked = false;
    unsigned int* marks = nullptr;
    unsigned int round = 0;
    // Both lists are chains of scattered records; they are walked in step so
    // that two cache misses are in flight instead of one. The absorbed list's
    // nodes are gathered on the way: phase 1 changes only the `next` of the
    // node it moves, after it was read, so the gathered order is the walk's.
    constexpr int kGathered = 64;
    unsigned gathered[kGathered];
    int gatheredCount = 0;
    unsigned absorbedNode = regions[absorbed].m_uiLinks;
    unsigned node = s.m_uiLinks;
    while (node != 0) {
        const RSSTLink& link = links[rsst_nodeLink(node)];
        if (absorbedNode != 0 && gatheredCount < kGathered) {
            gathered[gatheredCount++] = absorbedNode;
            absorbedNode = links[rsst_nodeLink(absorbedNode)].m_uiNext[absorbedNode & 1];
        }
        if (namedCount == 2 * kShortList) {
            marked = true;
            break;
        }
        named[namedCount++] = link.m_iRegion1;
        named[namedCount++] = link.m_iRegion2;
        node = link.m_uiNext[node & 1];
    }
    if (marked) {
        marks = rsst_linkMarks();
        round = ++m_uiLinkMarkRound;
        for (node = s.m_uiLinks; node != 0;) {
            const RSSTLink& link = links[rsst_nodeLink(node)];
            marks[link.m_iRegion1] = round;
            marks[link.m_iRegion2] = round;
            node = link.m_uiNext[node & 1];
        }
    }
    auto namedByS0 = [&](int region) {
        if (marked) {
            return marks[region] == round;
        }
        for (int i = 0; i < namedCount; ++i) {
            if (named[i] == region) {
                return true;
            }
        }
        return false;
    };
    auto moveOrDrop = [&](unsigned node) {
        RSSTLink& link = links[rsst_nodeLink(node)];
        if (link.m_uiHeapIndex == 0) {
            return;
        }
        const int other = link.m_iRegion1 == absorbed ? link.m_iRegion2 : link.m_iRegion1;
        if (namedByS0(other)) {
            // A duplicate (or the merged link itself): out of the heap; its
            // nodes stay where they are, dead.
            const unsigned i = link.m_uiHeapIndex;
            const unsigned n = m_uiNumberOfLinks;
            if (i < n) {
                heap[i] = heap[n];
                m_uiNumberOfLinks = n - 1;
                rsst_reheapLPA(i);
            } else {
                m_uiNumberOfLinks = n - 1;
            }
            link.m_uiHeapIndex = 0;
        } else {
            if (link.m_iRegion2 == absorbed) {
                link.m_iRegion2 = survivor;
            } else {
                link.m_iRegion1 = survivor;
            }
            link.m_uiNext[node & 1] = s.m_uiLinks;
            s.m_uiLinks = node;
        }
    };
    for (int i = 0; i < gatheredCount; ++i) {
        moveOrDrop(gathered[i]);
    }
    while (absorbedNode != 0) {
        const unsigned next = links[rsst_nodeLink(absorbedNode)].m_uiNext[absorbedNode & 1];
        moveOrDrop(absorbedNode);
        absorbedNode = next;
    }

    rsst_fetchGuessedLists(survivor);
    // Phase 2: unlink the dead links from the survivor's list and refresh the
    // cost of every live one, since the survivor's properties have changed.
    // The list's link records were just read; the other regions and the heap
    // slots of its live links are fetched ahead of the costs and sifts. A list
    // too long for the local table is left alone: such a region absorbs its
    // small neighbours one merge after another, and its records, neighbours
    // and heap slots stay in the caches from one merge to the next.
    for (node = marked ? 0 : s.m_uiLinks; node != 0;) {
        const RSSTLink& link = links[rsst_nodeLink(node)];
        if (link.m_uiHeapIndex != 0) {
            const unsigned slot = link.m_uiHeapIndex;
            __builtin_prefetch(&heap[slot]);
            __builtin_prefetch(&heap[slot / 2]);
            if (2 * slot <= m_uiNumberOfLinks) {
                __builtin_prefetch(&heap[2 * slot]);
                __builtin_prefetch(&heap[4 * slot]);
            }
            __builtin_prefetch(
                &regions[link.m_iRegion1 == survivor ? link.m_iRegion2 : link.m_iRegion1]);
        }
        node = link.m_uiNext[node & 1];
    }
    // Stage 1's cost is computed in line; the others through the pointer.
    if (m_pfLinkCost == &M_RSST::linkCost_ColorAndSize) {
        rsst_refreshLinks(s, [regions](const RSSTLink& link) {
            return colourAndSizeCost(regions[link.m_iRegion1], regions[link.m_iRegion2]);
        });
    } else {
        rsst_refreshLinks(s, [this, regions](const RSSTLink& link) {
            return (this->*m_pfLinkCost)(&regions[link.m_iRegion1], &regions[link.m_iRegion2]);
        });
    }
}

template <class Cost>
void M_RSST::rsst_refreshLinks(RSSTRegion& survivor, Cost cost) {
    RSSTLink* const links = m_pLinks;
    RSSTHeapEntry* const heap = m_pHeap;
    unsigned kept = 0;
    unsigned walked = 0;
    for (unsigned node = survivor.m_uiLinks; node != 0; ++walked) {
        RSSTLink& link = links[rsst_nodeLink(node)];
        const unsigned next = link.m_uiNext[node & 1];
        if (link.m_uiHeapIndex == 0) {
            if (kept != 0) {
                links[rsst_nodeLink(kept)].m_uiNext[kept & 1] = next;
            } else {
                survivor.m_uiLinks = next;
            }
        } else {
            const unsigned slot = link.m_uiHeapIndex;
            heap[slot].m_dCost = cost(link);
            refreshSlot(heap, links, m_uiNumberOfLinks, slot);
            rsst_advanceGuessedLists();
            kept = node;
        }
        node = next;
    }
    m_ullLinksWalked += walked;
}

void M_RSST::rsst_recalculateCosts() {
    RSSTRegion* regions = m_pRegions;
    const unsigned n = m_uiNumberOfLinks;
    // Slots 1 to i - 1 already form a heap of refreshed costs and a sift-up
    // from slot i touches nothing above i, so one pass rebuilds the heap.
    for (unsigned i = 1; i <= n; ++i) {
        const RSSTLink& link = m_pLinks[m_pHeap[i].m_uiLink];
        m_pHeap[i].m_dCost =
            (this->*m_pfLinkCost)(&regions[link.m_iRegion1], &regions[link.m_iRegion2]);
        rsst_upHeapLPA(link.m_uiHeapIndex);
    }
}
