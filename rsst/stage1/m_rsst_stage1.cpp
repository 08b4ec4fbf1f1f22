#include "rsst/m_rsst.h"

#include "rsst/stage1/m_rsst_lookahead.h"
#include "storage/runtime/workprogress.h"

double M_RSST::linkCost_ColorAndSize(RSSTRegion* r1, RSSTRegion* r2) {
    return colourAndSizeCost(*r1, *r2);
}

// Size-weighted mean colour; the caller adds the sizes afterwards.
void M_RSST::jointProperties_ColorMean(RSSTRegion* absorbed, RSSTRegion* survivor) {
    const double nS = survivor->m_uiSize;
    const double nA = absorbed->m_uiSize;
    survivor->m_dL = (nS * survivor->m_dL + nA * absorbed->m_dL) / (nS + nA);
    survivor->m_dU = (nS * survivor->m_dU + nA * absorbed->m_dU) / (nS + nA);
    survivor->m_dV = (nS * survivor->m_dV + nA * absorbed->m_dV) / (nS + nA);
}

void M_RSST::merge_AvgColorAndSize(bool recalculate, unsigned int regions) {
    if (recalculate) {
        m_pfLinkCost = &M_RSST::linkCost_ColorAndSize;
        m_pfJointProperties = &M_RSST::jointProperties_ColorMean;
        rsst_recalculateCosts();
    }
    if (regions >= m_uiNumberOfRegions) {
        return;
    }
    // Progress follows the work of the merges this call makes: their number
    // is known, the work each takes is not (see WorkProgress).
    const bptseg::PassProgress progress = rsst_progressOf(bptseg::BuildPass::Stage1);
    const unsigned int first = m_uiMergesDone;
    const unsigned long long walkedBefore = m_ullLinksWalked;
    unsigned long long nextCheckpoint = walkedBefore + kStage1NodesPerCheckpoint;
    bptseg::WorkProgress work(static_cast<double>(m_uiNumberOfRegions - regions));
    // No guess outlives the loop, whichever way it is left: stage 2 and the
    // tools merge on blocks of other sizes.
    struct GuessScope {
        M_RSST& engine;
        ~GuessScope() { engine.rsst_dropGuess(); }
    } guessScope{*this};
    do {
        if (progress.active() && m_ullLinksWalked >= nextCheckpoint) {
            nextCheckpoint = m_ullLinksWalked + kStage1NodesPerCheckpoint;
            progress.piecesDone(work.update(m_uiMergesDone - first,
                                            static_cast<double>(m_ullLinksWalked - walkedBefore)),
                                1.0);
        }
        // The cheapest link; its first region survives.
        const RSSTLink& link = m_pLinks[m_pHeap[1].m_uiLink];
        rsst_guessNextMerge();
        rsst_mergeRegions(link.m_iRegion2, link.m_iRegion1);
        --m_uiNumberOfRegions;
        rsst_countMerge();
    } while (regions < m_uiNumberOfRegions);
}
