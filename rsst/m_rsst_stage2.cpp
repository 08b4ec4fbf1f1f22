#include "rsst/m_rsst.h"
#include "rsst/m_rsst_colourvariation.h"
#include "storage/errormsg.h"

// Stage 2: merges the cheapest link with the evidence-fusion cost until one
// region is left. Before every merge the four statistics of the current
// partition go to entry n (the number of regions left) of their arrays. The
// colour variation is kept up to date merge by merge instead of being summed
// over the whole image each time (see RsstColourVariation).
void M_RSST::merge_ColorAndContour() {
    m_pfLinkCost = &M_RSST::linkCost_TBM;
    m_pfJointProperties = &M_RSST::jointProperties_ColortAndContour;
    rsst_recalculateCosts();
    if (m_uiNumberOfRegions > INITREGNUM) {
        ErrorMsg("In M_RSST::merge_ColorAndContour(), nreg > INITREGNUM !");
    }
    RsstColourVariation variation;
    variation.start(*this);

    while (m_uiNumberOfRegions > 1) {
        const unsigned int n = m_uiNumberOfRegions;
        m_dStatMinCost[n] = m_ppLPA[1]->m_dCost;
        m_dStatColVariat[n] = variation.average(*this);
        m_dStatContrast[n] = calcAvgContrast(0.05);

        const RSSTLink* link = m_ppLPA[1];
        const int survivorIndex = link->m_iRegion1;
        const int absorbedIndex = link->m_iRegion2;
        RSSTRegion* survivor = &m_pRegions[survivorIndex];
        RSSTRegion* absorbed = &m_pRegions[absorbedIndex];

        const unsigned int smaller =
            survivor->m_uiSize < absorbed->m_uiSize ? survivor->m_uiSize : absorbed->m_uiSize;
        m_dStatSizeRatio[n] = static_cast<double>(smaller) / static_cast<double>(m_uiImageSize);

        (this->*m_pfJointProperties)(absorbed, survivor);
        variation.merge(*this, *absorbed, *survivor);
        survivor->m_uiSize += absorbed->m_uiSize;
        survivor->m_pLastPixel->m_pNext = absorbed->m_pFirstPixel;
        survivor->m_pLastPixel = absorbed->m_pLastPixel;

        const int node = m_pTree->m_iNumberOfNodes;
        m_pTree->m_iNumberOfNodes = node + 1;
        STreeNode& merged = m_pTree->m_pNodes[node];
        merged.m_iLeftChild = absorbed->m_iTreeNode;
        merged.m_iRightChild = survivor->m_iTreeNode;
        merged.m_iParent = -1;
        merged.m_iRow = -1;
        merged.m_iColumn = -1;
        m_pTree->m_pNodes[absorbed->m_iTreeNode].m_iParent = node;
        m_pTree->m_pNodes[survivor->m_iTreeNode].m_iParent = node;
        survivor->m_iTreeNode = node;

        rsst_updateLinks(absorbedIndex, survivorIndex);
        m_uiNumberOfRegions -= 1;
        rsst_countMerge();
    }
}
