#include "rsst/m_rsst.h"
#include "rsst/stage2/m_rsst_scratch.h"

namespace {

// Above this the mean contrast is reported as this value.
constexpr double kContrastCap = 3000.0;

}  // namespace

// Mean squared colour distance of the pixels from their region's mean. The
// first node of every pixel list is left out, so single-pixel regions add
// nothing and a partition of single pixels gives 0 / 0. The merge loop of
// stage 2 keeps the same statistic up to date merge by merge instead
// (bptseg::ColourVariation), which saves a pass over the image per merge.
double M_RSST::calcAvgColVariat(double /*fraction*/) {
    bptseg::RegionScratch sizes = bptseg::regionScratch(*this);
    double sum = 0.0;
    int count = 0;
    bptseg::visitPixelsBesideTheFirst(*this, sizes.get(),
                                      [&](const RSSTRegion& region, double l, double u, double v) {
                                          const double dl = region.m_dL - l;
                                          const double du = region.m_dU - u;
                                          const double dv = region.m_dV - v;
                                          sum += dl * dl + du * du + dv * dv;
                                          count += 1;
                                      });
    return sum / count;
}

// Mean squared distance between the mean colours of the two regions of every
// link, capped; with no link it is 0 / 0.
double M_RSST::calcAvgContrast(double /*fraction*/) {
    double sum = 0.0;
    for (unsigned int k = 1; k <= m_uiNumberOfLinks; ++k) {
        const RSSTLink& link = rsst_heapLink(k);
        const RSSTRegion& a = m_pRegions[link.m_iRegion1];
        const RSSTRegion& b = m_pRegions[link.m_iRegion2];
        const double dl = a.m_dL - b.m_dL;
        const double du = a.m_dU - b.m_dU;
        const double dv = a.m_dV - b.m_dV;
        sum += dl * dl + du * du + dv * dv;
    }
    const double mean = sum / m_uiNumberOfLinks;
    return kContrastCap < mean ? kContrastCap : mean;
}
