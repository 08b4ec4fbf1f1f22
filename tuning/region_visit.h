#ifndef BPTSEG_TUNING_REGION_VISIT_H
#define BPTSEG_TUNING_REGION_VISIT_H

#include "rsst/m_rsst.h"

// Calls handle(regionNumber, region) once for every region that takes part in
// a link of the heap, in the order of the heap slots (first region of a link
// before the second). A size of 0 marks a region already handled; `sizes`
// (one int per region, the engine's scratch table) keeps the sizes, which are
// given back after the walk. Regions without a link are never met.
template <class Handle>
void visitLinkedRegionsOnce(M_RSST& engine, int* sizes, Handle&& handle) {
    for (unsigned int k = 1; k <= engine.m_uiNumberOfLinks; ++k) {
        const int ends[2] = {engine.m_ppLPA[k]->m_iRegion1, engine.m_ppLPA[k]->m_iRegion2};
        for (int r : ends) {
            M_RSST::RSSTRegion& region = engine.m_pRegions[r];
            if (region.m_uiSize == 0) {
                continue;
            }
            sizes[r] = static_cast<int>(region.m_uiSize);
            region.m_uiSize = 0;
            handle(r, region);
        }
    }
    for (unsigned int k = 1; k <= engine.m_uiNumberOfLinks; ++k) {
        const int ends[2] = {engine.m_ppLPA[k]->m_iRegion1, engine.m_ppLPA[k]->m_iRegion2};
        for (int r : ends) {
            engine.m_pRegions[r].m_uiSize = static_cast<unsigned int>(sizes[r]);
        }
    }
}

#endif
