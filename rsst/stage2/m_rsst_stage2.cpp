#include "rsst/m_rsst.h"
#include "rsst/stage2/m_rsst_colourvariation.h"
#include "storage/errormsg.h"

// Stage 2: merges the cheapest link with the evidence-fusion cost until one
// region is left. Before every merge the four statistics of the current
// partition go to entry n (the number of regions left) of their arrays. The
// colour variation is kept up to date merge by merge instead of being summed
// over the whole image each time (see bptseg::ColourVariation).
void M_RSST::merge_ColorAndContour() {
    m_pfLinkCost = &M_RSST::linkCost_TBM;
    m_pfJointProperties = &M_RSST::jointProperties_ColortAndContour;
    rsst_recalculateCostsAhead();
    if (m_uiNumberOfRegions > INITREGNUM) {
        ErrorMsg("In M_RSST::merge_ColorAndContour(), nreg > INITREGNUM !");
    }
    const bptseg::PassProgress progress = rsst_progressOf(bptseg::BuildPass::Stage2);
    progress.piecesDone(0, 1);
    bptseg::ColourVariation variation;
    variation.start(*this);

    const double merges = static_cast<double>(m_uiNumberOfRegions) - 1;
    while (m_uiNumberOfRegions > 1) {
        const unsigned int n = m_uiNumberOfRegions;
        progress.piecesDone(merges - (n - 1), merges);
        m_dStatMinCost[n] = m_pHeap[1].m_dCost;
        m_dStatColVariat[n] = variation.average(*this);
        m_dStatContrast[n] = calcAvgContrast(0.05);

        const RSSTLink& link = m_pLinks[m_pHeap[1].m_uiLink];
        const int survivor = link.m_iRegion1;
        const int absorbed = link.m_iRegion2;
        const unsigned int sizeS = m_pRegions[survivor].m_uiSize;
        const unsigned int sizeA = m_pRegions[absorbed].m_uiSize;
        const unsigned int smaller = sizeS < sizeA ? sizeS : sizeA;
        m_dStatSizeRatio[n] = static_cast<double>(smaller) / static_cast<double>(m_uiImageSize);

        variation.merge(*this, absorbed, survivor);
        rsst_mergeRegions(absorbed, survivor);
        m_uiNumberOfRegions -= 1;
        rsst_countMerge();
    }
}
