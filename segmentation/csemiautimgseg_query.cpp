#include "segmentation/csemiautimgseg.h"
#include "segmentation/oddedges.h"

bool CSemiAutImgSeg::initializeTreeFromScribbles(int** scribbleLabels) {
    STreeNode* nodes = m_tree.m_pNodes;
    for (int i = m_tree.m_iNumberOfLeaves; i < m_tree.m_iNumberOfNodes; ++i) {
        nodes[i].m_iLabel = -1;
    }
    m_tree.m_iNumberOfBgLeaves = 0;
    m_tree.m_iNumberOfFgLeaves = 0;
    if (m_tree.m_iNumberOfLeaves <= 0) {
        return false;
    }
    for (int i = 0; i < m_tree.m_iNumberOfLeaves; ++i) {
        STreeNode& leaf = nodes[i];
        const int label = scribbleLabels[leaf.m_iRow][leaf.m_iColumn];
        leaf.m_iLabel = label;
        if (label == 1) {
            m_tree.m_piFgLeaves[m_tree.m_iNumberOfFgLeaves++] = i;
        } else if (label == 0) {
            m_tree.m_piBgLeaves[m_tree.m_iNumberOfBgLeaves++] = i;
        }
    }
    return m_tree.m_iNumberOfFgLeaves > 0 && m_tree.m_iNumberOfBgLeaves > 0;
}

void CSemiAutImgSeg::getMask(int** scribbleLabels, int** mask) {
    if (!answerOnBlockTree(scribbleLabels, mask)) {
        answerStepByStep(scribbleLabels, mask);
    }
}

void CSemiAutImgSeg::answerStepByStep(int** scribbleLabels, int** mask) {
    const int rows = m_image.getWidth();
    const int columns = m_image.getHeight();
    if (!initializeTreeFromScribbles(scribbleLabels)) {
        // Without both kinds of scribbles no pixel can be decided.
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                mask[r][c] = -1;
            }
        }
        return;
    }
    constructMaskWithFilling(scribbleLabels);
    const STreeNode* nodes = m_tree.m_pNodes;
    for (int i = 0; i < m_tree.m_iNumberOfLeaves; ++i) {
        mask[nodes[i].m_iRow][nodes[i].m_iColumn] = nodes[i].m_iLabel;
    }
    // Pixels of an odd last row or column have no leaf; they follow their
    // neighbours inside, so that no answer depends on an earlier query.
    copyIntoOddEdges(mask, rows, columns);
}
