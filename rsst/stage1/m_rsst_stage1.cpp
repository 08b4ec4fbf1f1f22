#include "rsst/m_rsst.h"

#include "rsst/stage1/m_rsst_lookahead.h"

namespace {

// Stage 1 reports once per this many merges (about a millisecond of work
// while regions are small), and after every merge once fewer than
// kStage1FewRegions regions are left: the last merges join large regions
// with long link lists and may take milliseconds each.
constexpr unsigned int kStage1MergesPerReport = 1024;
constexpr unsigned int kStage1FewRegions = 32768;

}  // namespace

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
    // Progress counts the merges out of those this call makes.
    const bptseg::PassProgress progress = rsst_progressOf(bptseg::BuildPass::Stage1);
    const unsigned int first = m_uiMergesDone;
    const double merges = static_cast<double>(m_uiNumberOfRegions - regions);
    // No guess outlives the loop, whichever way it is left: stage 2 and the
    // tools merge on blocks of other sizes.
    struct GuessScope {
        M_RSST& engine;
        ~GuessScope() { engine.rsst_dropGuess(); }
    } guessScope{*this};
    do {
        const unsigned int merged = m_uiMergesDone - first;
        if (progress.active() &&
            (merged % kStage1MergesPerReport == 0 || m_uiNumberOfRegions < kStage1FewRegions)) {
            progress.piecesDone(merged, merges);
        }
        // The cheapest link; its first region survives.
        const RSSTLink& link = m_pLinks[m_pHeap[1].m_uiLink];
        rsst_guessNextMerge();
        rsst_mergeRegions(link.m_iRegion2, link.m_iRegion1);
        --m_uiNumberOfRegions;
        rsst_countMerge();
    } while (regions < m_uiNumberOfRegions);
}
