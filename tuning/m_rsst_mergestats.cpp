#include <cmath>
#include <cstdlib>

#include "rsst/m_rsst.h"
#include "rsst/stage2/m_rsst_scratch.h"
#include "storage/errormsg.h"
#include "storage/memoryerror.h"
#include "tuning/median.h"
#include "tuning/tuning_file.h"

// Measures over the current link heap and regions, for tuning the merging
// costs offline.

namespace {

// Medians of link contrasts above this are reported as this.
constexpr double kContrastCap = 2000.0;
// Colour differences are measured against this range for the fidelity figure.
constexpr double kPeakDifference = 200.0;

double squaredDistance(const M_RSST::RSSTRegion& a, const M_RSST::RSSTRegion& b) {
    const double dl = a.m_dL - b.m_dL;
    const double du = a.m_dU - b.m_dU;
    const double dv = a.m_dV - b.m_dV;
    return (dl * dl + du * du) + dv * dv;
}

}  // namespace

// Stores in every linked region the number of its links still in the heap.
void M_RSST::extractLinkNumbers() {
    bptseg::RegionScratch sizes = bptseg::regionScratch(*this);
    if (sizes == nullptr) {
        MemoryErrorMsg("M_RSST::extractLinkNumbers(...) -> Memory allocation error!");
    }
    RSSTRegionCold* const cold = rsst_coldRegions();
    bptseg::visitLinkedRegionsOnce(*this, sizes.get(), [&](int r, RSSTRegion& region) {
        int live = 0;
        for (unsigned node = region.m_uiLinks; node != 0;) {
            const RSSTLink& link = m_pLinks[rsst_nodeLink(node)];
            if (link.m_uiHeapIndex != 0) {
                ++live;
            }
            node = link.m_uiNext[node & 1];
        }
        cold[r].m_iNumberOfLinks = live;
    });
}

// Median squared colour distance over the links of the heap, capped.
double M_RSST::calcMedianContrast(double) {
    TuningFloats contrasts(static_cast<float*>(
        std::malloc(sizeof(float) * (static_cast<size_t>(m_uiNumberOfLinks) + 1))));
    if (contrasts == nullptr) {
        MemoryErrorMsg("M_RSST::calcMedianContrast(...) -> Memory allocation error!");
    }
    for (unsigned int i = 1; i <= m_uiNumberOfLinks; ++i) {
        const RSSTLink& link = rsst_heapLink(i);
        contrasts[i - 1] = static_cast<float>(
            squaredDistance(m_pRegions[link.m_iRegion1], m_pRegions[link.m_iRegion2]));
    }
    const double m = median(contrasts.get(), static_cast<int>(m_uiNumberOfLinks));
    return kContrastCap < m ? kContrastCap : m;
}

// A peak-signal-to-noise figure of the partition: how far the pixels lie from
// their region's mean colour (mean absolute difference per component). The
// first pixel of every region is left out.
double M_RSST::calcPSNR(double) {
    bptseg::RegionScratch sizes = bptseg::regionScratch(*this);
    if (sizes == nullptr) {
        MemoryErrorMsg("M_RSST::calcPSNR(...) -> Memory allocation error!");
    }
    double sum = 0.0;
    int count = 0;
    bptseg::visitPixelsBesideTheFirst(
        *this, sizes.get(), [&](const RSSTRegion& region, double l, double u, double v) {
            sum += std::fabs(region.m_dL - l) + std::fabs(region.m_dU - u) +
                   std::fabs(region.m_dV - v);
            ++count;
        });
    sizes.reset();
    return 20.0 * std::log(kPeakDifference / ((sum / 3.0) / count));
}
