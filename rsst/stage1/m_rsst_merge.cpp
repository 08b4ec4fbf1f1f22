#include "rsst/m_rsst.h"

// The merge of both stages. The joint properties run while both regions still
// have their own sizes and pixel lists; the costs of the survivor's links are
// computed only after it describes the union.
void M_RSST::rsst_mergeRegions(int absorbed, int survivor) {
    RSSTRegion* const s = &m_pRegions[survivor];
    RSSTRegion* const a = &m_pRegions[absorbed];
    (this->*m_pfJointProperties)(a, s);
    s->m_uiSize += a->m_uiSize;

    // The absorbed region's list starts with its own pixel.
    RSSTRegionEnds& survivorEnds = m_pRegionEnds[survivor];
    const RSSTRegionEnds& absorbedEnds = m_pRegionEnds[absorbed];
    m_piNextPixel[survivorEnds.m_iLastPixel] = absorbed;
    survivorEnds.m_iLastPixel = absorbedEnds.m_iLastPixel;

    STreeNode* const nodes = m_pTree->m_pNodes;
    const int n = m_pTree->m_iNumberOfNodes;
    STreeNode& node = nodes[n];
    node.m_iParent = -1;
    node.m_iLeftChild = absorbedEnds.m_iTreeNode;
    node.m_iRightChild = survivorEnds.m_iTreeNode;
    node.m_iColumn = -1;
    node.m_iRow = -1;
    m_pTree->m_iNumberOfNodes = n + 1;
    nodes[absorbedEnds.m_iTreeNode].m_iParent = n;
    nodes[survivorEnds.m_iTreeNode].m_iParent = n;
    survivorEnds.m_iTreeNode = n;

    rsst_fetchGuessedRegions();
    rsst_updateLinks(absorbed, survivor);
}
