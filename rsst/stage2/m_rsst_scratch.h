#ifndef BPTSEG_RSST_STAGE2_M_RSST_SCRATCH_H
#define BPTSEG_RSST_STAGE2_M_RSST_SCRATCH_H

#include <cstdlib>
#include <initializer_list>
#include <memory>

#include "rsst/m_rsst.h"
#include "storage/runtime/bigblock.h"

namespace bptseg {

// The per-region scratch table of the stage-2 passes: (W + 1) x (H + 1) ints
// from the engine's checked allocator, indexed by region number; only the
// entries of the linked regions are written, so it is a sparse block. Owned by a
// unique_ptr so that it goes back on every path out of a pass.
using RegionScratch = std::unique_ptr<int[], BigBlockRelease>;

inline RegionScratch regionScratch(M_RSST& engine) {
    const int entries = (engine.m_sWidth + 1) * (engine.m_sHeight + 1);
    return RegionScratch(
        static_cast<int*>(engine.rsst_emallocSparse(entries * static_cast<int>(sizeof(int)))));
}

// Gives both regions of every link in the heap back the size kept in the
// scratch table by a pass that marked them visited (size 0).
inline void restoreRegionSizes(M_RSST& engine, const int* sizes) {
    for (unsigned int k = 1; k <= engine.m_uiNumberOfLinks; ++k) {
        const M_RSST::RSSTLink& link = engine.rsst_heapLink(k);
        engine.m_pRegions[link.m_iRegion1].m_uiSize =
            static_cast<unsigned int>(sizes[link.m_iRegion1]);
        engine.m_pRegions[link.m_iRegion2].m_uiSize =
            static_cast<unsigned int>(sizes[link.m_iRegion2]);
    }
}

// Calls handle(regionNumber, region) once for every region that takes part in
// a link of the heap, in the order of the heap slots (first region of a link
// before the second). The region is marked handled (size 0, the size kept in
// `sizes`) once handle returns; the sizes are given back after the walk.
// Regions without a link are never met. If handle throws, the region it was
// given stays unmarked and the marks of the others stay: the engine is not
// used again after an exception.
template <class Handle>
void visitLinkedRegionsOnce(M_RSST& engine, int* sizes, Handle&& handle) {
    for (unsigned int k = 1; k <= engine.m_uiNumberOfLinks; ++k) {
        const M_RSST::RSSTLink& link = engine.rsst_heapLink(k);
        for (int r : {link.m_iRegion1, link.m_iRegion2}) {
            M_RSST::RSSTRegion& region = engine.m_pRegions[r];
            if (region.m_uiSize == 0) {
                continue;
            }
            handle(r, region);
            sizes[r] = static_cast<int>(region.m_uiSize);
            region.m_uiSize = 0;
        }
    }
    restoreRegionSizes(engine, sizes);
}

// Every pixel of every linked region but the region's first (the head of its
// pixel list), region by region as visitLinkedRegionsOnce meets them and in
// list order: visit(region, l, u, v) with the pixel's filtered colour. The
// partition statistics sum over them in this order.
template <class Visit>
void visitPixelsBesideTheFirst(M_RSST& engine, int* sizes, Visit&& visit) {
    double** planeL = engine.m_filtL.getPtr2Array();
    double** planeU = engine.m_filtU.getPtr2Array();
    double** planeV = engine.m_filtV.getPtr2Array();
    const int width = engine.m_sWidth;
    visitLinkedRegionsOnce(engine, sizes, [&](int r, M_RSST::RSSTRegion& region) {
        for (int p = engine.m_piNextPixel[r]; p >= 0; p = engine.m_piNextPixel[p]) {
            const int x = p % width;
            const int y = p / width;
            visit(region, planeL[x][y], planeU[x][y], planeV[x][y]);
        }
    });
}

}  // namespace bptseg

#endif
