#include "rsst/m_rsst.h"
#include "rsst/m_rsst_linkarena.h"
#include "rsst/m_rsst_namedregions.h"

// rsst_updateLinks on the link arrays of stage 1: the same heap removals in
// the absorbed region's list order, then the same refreshes in the
// survivor's new list order, so the heap, the costs and every list come out
// as with the lists. An array keeps its list tail first; links put in front
// of the list are appended.

using namespace rsst_arena;

namespace {

// Link records of the absorbed region fetched while the survivor's are read.
constexpr unsigned kPrefetchedLinks = 16;
// The most links of an absorbed region gathered before they are placed.
constexpr unsigned kGatheredLinks = 64;

}  // namespace

void M_RSST::rsst_updateLinkArrays(int absorbed, int survivor) {
    RSSTRegion* const regions = m_pRegions;
    RSSTLink* const links = m_pLinks;
    RSSTHeapEntry* const heap = m_pHeap;
    const unsigned survivorBlock = regions[survivor].m_uiLinks;
    unsigned absorbedBlock = regions[absorbed].m_uiLinks;
    unsigned* arena = m_puiLinkArena;
    unsigned* survivorLinks = arena + survivorBlock + kHeaderWords;
    const unsigned survivorLength = lengthOf(arena[survivorBlock + 1]);
    const unsigned absorbedLength = lengthOf(arena[absorbedBlock + 1]);
    for (unsigned j = absorbedLength, n = 0; j-- > 0 && n < kPrefetchedLinks; ++n) {
        __builtin_prefetch(&links[arena[absorbedBlock + kHeaderWords + j]]);
    }

    // The survivor's list on entry, S0: its dead links go now (they would be
    // unlinked after the refresh, and a dead link names a region absorbed
    // earlier, which no live link names, so the search never needs them),
    // and so does the merged link, which leaves the heap in the absorbed
    // region's turn. The rest keep their order.
    RsstNamedRegions<32> named(*this);
    unsigned kept = 0;
    for (unsigned i = 0; i < survivorLength; ++i) {
        const unsigned k = survivorLinks[i];
        const RSSTLink& link = links[k];
        if (link.m_uiHeapIndex == 0) {
            continue;
        }
        const int other = link.m_iRegion1 == survivor ? link.m_iRegion2 : link.m_iRegion1;
        if (other == absorbed) {
            continue;
        }
        named.add(other);
        survivorLinks[kept++] = k;
    }
    arena[survivorBlock + 1] = headerOf(kept, arena[survivorBlock + 1] >> kLengthBits);

    // The absorbed region's live links, in list order: a link to a region S0
    // names (or the merged link, to the survivor itself) is a duplicate and
    // leaves the heap; any other now joins the survivor and goes in front of
    // its list. The links that move are gathered first, so that the room is
    // known: the survivor's block if they fit, else the absorbed region's
    // (both were just read), else a larger one.
    auto moveOrDrop = [&](unsigned k, auto&& keep) {
        RSSTLink& link = links[k];
        if (link.m_uiHeapIndex == 0) {
            return;
        }
        const bool first = link.m_iRegion1 == absorbed;
        const int other = first ? link.m_iRegion2 : link.m_iRegion1;
        if (other == survivor || named.contains(other)) {
            rsst_removeFromHeap(link);
        } else {
            (first ? link.m_iRegion1 : link.m_iRegion2) = survivor;
            keep(k);
        }
    };
    const unsigned* absorbedLinks = arena + absorbedBlock + kHeaderWords;
    unsigned length = kept;
    if (absorbedLength <= kGatheredLinks) {
        unsigned moved[kGatheredLinks];
        unsigned movedCount = 0;
        for (unsigned j = absorbedLength; j-- > 0;) {
            moveOrDrop(absorbedLinks[j], [&](unsigned k) { moved[movedCount++] = k; });
        }
        length = kept + movedCount;
        const unsigned absorbedHeader = arena[absorbedBlock + 1];
        regions[absorbed].m_uiLinks = 0;
        if (length <= capacityOf(arena[survivorBlock + 1])) {
            arena[absorbedBlock] = kFreeBlock;
        } else if (length <= capacityOf(absorbedHeader)) {
            unsigned* const entries = arena + absorbedBlock + kHeaderWords;
            for (unsigned i = 0; i < kept; ++i) {
                entries[i] = survivorLinks[i];
            }
            arena[absorbedBlock] = static_cast<unsigned>(survivor);
            arena[survivorBlock] = kFreeBlock;
            regions[survivor].m_uiLinks = absorbedBlock;
            survivorLinks = entries;
        } else {
            arena[absorbedBlock] = kFreeBlock;
            survivorLinks = rsst_linkArrayRoom(survivor, length);
            arena = m_puiLinkArena;
        }
        for (unsigned i = 0; i < movedCount; ++i) {
            survivorLinks[kept + i] = moved[i];
        }
    } else {
        if (kept + absorbedLength > capacityOf(arena[survivorBlock + 1])) {
            survivorLinks = rsst_linkArrayRoom(survivor, kept + absorbedLength);
            arena = m_puiLinkArena;
            absorbedBlock = regions[absorbed].m_uiLinks;
            absorbedLinks = arena + absorbedBlock + kHeaderWords;
        }
        for (unsigned j = absorbedLength; j-- > 0;) {
            moveOrDrop(absorbedLinks[j], [&](unsigned k) { survivorLinks[length++] = k; });
        }
        arena[absorbedBlock] = kFreeBlock;
        regions[absorbed].m_uiLinks = 0;
    }
    const unsigned block = regions[survivor].m_uiLinks;
    arena[block + 1] = headerOf(length, arena[block + 1] >> kLengthBits);

    // The refresh of every link of the survivor, head first. Their records
    // were just read; the other regions and the heap slots are fetched ahead
    // of the costs and sifts.
    for (unsigned i = length; i-- > 0;) {
        rsst_fetchForRefresh(links[survivorLinks[i]], survivor);
    }
    for (unsigned i = length; i-- > 0;) {
        const RSSTLink& link = links[survivorLinks[i]];
        const unsigned slot = link.m_uiHeapIndex;
        heap[slot].m_dCost =
            (this->*m_pfLinkCost)(&regions[link.m_iRegion1], &regions[link.m_iRegion2]);
        rsst_reheapLPA(slot);
    }
}
