#include "segmentation/csemiautimgseg.h"
#include "segmentation/decisionqueue.h"

int CSemiAutImgSeg::assignUnlabelledZoneWithMaxConfid() {
    double bestFg = 0;
    double bestBg = 0;
    int fgZone = -1;
    int bgZone = -1;
    const int zones = m_tree.m_iNumberOfZones;
    for (int k = 0; k < zones; ++k) {
        const SNeighbourhood& zone = m_neighbourhoods[k];
        if (zone.m_iLabel != -1) {
            continue;
        }
        // With both distances 0 the confidences are not a number, and a strict
        // comparison never lets such a zone win. Ties keep the lower zone.
        const ZoneConfidences confidences = confidencesOf(zone);
        if (confidences.fg > bestFg) {
            bestFg = confidences.fg;
            fgZone = k;
        }
        if (confidences.bg > bestBg) {
            bestBg = confidences.bg;
            bgZone = k;
        }
    }
    if (fgZone == -1 && bgZone == -1) {
        return -1;
    }
    // Equal best confidences decide for background.
    if (bestFg > bestBg) {
        m_neighbourhoods[fgZone].m_iLabel = 1;
        return fgZone;
    }
    m_neighbourhoods[bgZone].m_iLabel = 0;
    return bgZone;
}

void CSemiAutImgSeg::assignRegions() {
    // assignUnlabelledZoneWithMaxConfid and recalcFGBGMinDistances until no
    // zone is left that can be decided, with the zones kept in order of
    // confidence instead of scanned for each decision.
    const int zones = m_tree.m_iNumberOfZones;
    DecisionQueue queue(zones > 0 ? m_neighbourhoods.records(zones) : nullptr, zones);
    int zone = -1;
    do {
        zone = queue.decideNext();
        recalcFGBGMinDistances(zone);
        if (zone >= 0) {
            queue.distancesLowered(zone);
        }
    } while (zone >= 0);
}

void CSemiAutImgSeg::updateLabels4AssignedZones() {
    STreeNode* nodes = m_tree.m_pNodes;
    for (int i = 0; i < m_tree.m_iNumberOfLeaves; ++i) {
        // Leaves that already have a label keep it; a leaf whose zone stayed at -1 stays
        // undecided.
        if (nodes[i].m_iLabel == -1) {
            nodes[i].m_iLabel = m_neighbourhoods[nodes[i].m_iZone].m_iLabel;
        }
    }
}

void CSemiAutImgSeg::constructMaskWithFilling(int** /*scribbleLabels*/) {
    m_tree.propagateLabelsFromLeafes2Root();
    m_tree.propagateLabelsFromRoot2Leafes();
    neighbourhoods_ExtractReg(&m_tree);
    calcMinFGBGDistances();
    assignRegions();
    updateLabels4AssignedZones();
}

void CSemiAutImgSeg::constructMaskWithoutFilling(int** /*scribbleLabels*/) {
    m_tree.propagateLabelsFromLeafes2Root();
    m_tree.propagateLabelsFromRoot2Leafes();
}
