#include "rsst/fast/fasthandoff.h"

#include "rsst/m_rsst.h"

namespace bptseg::fast {

void handOff(const FastGraph& graph, M_RSST& engine) {
    const unsigned int regions = graph.m_uiRegions;
    const FastRegion* const records = graph.m_pRegions.get();
    const unsigned int links = static_cast<unsigned int>(graph.entries() / 2);
    for (unsigned int g = 0; g < regions; ++g) {
        const FastRegion& r = records[g];
        engine.m_pRegions[r.m_iHead] = M_RSST::RSSTRegion{r.m_dL, r.m_dU, r.m_dV, r.m_uiSize, 0};
        engine.m_pRegionEnds[r.m_iHead] = M_RSST::RSSTRegionEnds{r.m_iLast, r.m_iNode};
    }
    const long long slots = static_cast<long long>(links) + 1;
    engine.m_pHeap = static_cast<M_RSST::RSSTHeapEntry*>(
        engine.rsst_emalloc(M_RSST::rsst_byteCount(slots, sizeof(M_RSST::RSSTHeapEntry))));
    engine.m_pLinks = static_cast<M_RSST::RSSTLink*>(
        engine.rsst_emalloc(M_RSST::rsst_byteCount(slots, sizeof(M_RSST::RSSTLink))));
    M_RSST::RSSTHeapEntry* const heap = engine.m_pHeap;
    M_RSST::RSSTLink* const linkRecords = engine.m_pLinks;
    heap[0] = M_RSST::RSSTHeapEntry{-1.0, 0};
    linkRecords[0] = M_RSST::RSSTLink{0, -1, -1, {0, 0}};
    unsigned int k = 0;
    for (unsigned int g = 0; g < regions; ++g) {
        for (unsigned int i = graph.m_puiOffsets[g]; i < graph.m_puiOffsets[g + 1]; ++i) {
            const unsigned int h = graph.m_puiNeighbours[i];
            if (h < g) {
                continue;
            }
            ++k;
            const bool first = records[g].m_uiSize >= records[h].m_uiSize;
            const int survivor = first ? records[g].m_iHead : records[h].m_iHead;
            const int absorbed = first ? records[h].m_iHead : records[g].m_iHead;
            // Each list gets its links newest first: side 0 in the survivor's.
            M_RSST::RSSTRegion& s = engine.m_pRegions[survivor];
            M_RSST::RSSTRegion& a = engine.m_pRegions[absorbed];
            linkRecords[k] = M_RSST::RSSTLink{k, survivor, absorbed, {s.m_uiLinks, a.m_uiLinks}};
            s.m_uiLinks = M_RSST::rsst_linkNode(k, 0);
            a.m_uiLinks = M_RSST::rsst_linkNode(k, 1);
            heap[k] = M_RSST::RSSTHeapEntry{M_RSST::colourAndSizeCost(s, a), k};
        }
    }
    for (unsigned int n = 1; n <= links; ++n) {
        if (heap[n / 2].m_dCost > heap[n].m_dCost) {
            engine.rsst_upHeapLPA(n);
        }
    }
    engine.m_uiNumberOfLinks = links;
    engine.m_uiNumberOfRegions = regions;
}

}  // namespace bptseg::fast
