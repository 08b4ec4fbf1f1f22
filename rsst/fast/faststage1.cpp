#include "rsst/fast/faststage1.h"

#include <memory>
#include <utility>

#include "rsst/fast/fastcontract.h"
#include "rsst/fast/fastforest.h"
#include "rsst/fast/fastgrid.h"
#include "rsst/fast/fasthandoff.h"
#include "rsst/fast/fastlinks.h"
#include "rsst/fast/fastmerges.h"
#include "rsst/fast/fastpick.h"
#include "rsst/m_rsst.h"

namespace bptseg::fast {

namespace {

// The parameters (faststage1.h) were chosen on the 50 evaluation
// photographs and the slow-regime benchmark set: with 90 % of the regions
// merging in every round, a 12 MP photograph takes about ten rounds, each
// leaving about a third of the regions; lower fractions (a quarter, a half)
// took three to four times the rounds and gave no better trees (their mean
// IoU moved by about +-0.01 either way, within the spread between nearby
// settings). The growth slack holds back a chain of merges that has moved a
// region's colour far from where its cheapest link was measured; the hand-off
// lets the last few thousand merges, which shape the largest regions, go by
// the exact order, at a few milliseconds.
//
// A round that merges fewer than this share of the regions makes the next
// one merge its groups whole, whatever their links cost by then: a round in
// which growth held back most merges is not repeated until the end.
constexpr unsigned int kStallShare = 32;

}  // namespace

void fastGraphPhase(M_RSST& engine, CBinaryTree& tree) {
    engine.m_pFastGraph = std::make_unique<FastGraph>(gridGraph(engine, tree));
}

void fastStage1(M_RSST& engine, const FastStage1Params& params) {
    std::unique_ptr<FastGraph> owned = std::move(engine.m_pFastGraph);
    FastGraph graph = std::move(*owned);
    owned.reset();
    const unsigned int start = graph.m_uiRegions;
    // On a small image the rounds still make three quarters of the merges.
    const unsigned int rest =
        params.m_uiHandOffRegions < start / 4 ? params.m_uiHandOffRegions : start / 4;
    const unsigned int end = rest > INITREGNUM ? rest : INITREGNUM;
    const bptseg::PassProgress progress = engine.rsst_progressOf(bptseg::BuildPass::Stage1);
    const double work = start > end ? static_cast<double>(start - end) : 1.0;
    bool all = false;
    while (graph.m_uiRegions > end) {
        const unsigned int regions = graph.m_uiRegions;
        // Every step of a round is a checkpoint: the longest, on a 12 MP
        // photograph, takes a few tenths of a second.
        const auto checkpoint = [&] {
            progress.piecesDone(0.9 * static_cast<double>(start - regions), work);
        };
        checkpoint();
        unsigned int merged = 0;
        {
            BigArray<FastPick> picks = allocateBigArray<FastPick>(regions);
            pickCheapest(graph, picks.get());
            checkpoint();
            const double limit = costQuantile(picks.get(), regions, params.m_dRoundFraction);
            FastGroups groups = pointerForest(picks.get(), regions, limit);
            checkpoint();
            FastGroupLinks links = groupLinks(picks.get(), std::move(groups));
            picks.reset();
            checkpoint();
            BigArray<unsigned int> rep = allocateBigArray<unsigned int>(regions);
            FastMergeRule rule;
            rule.m_dLimit = params.m_dGrowthSlack * limit;
            rule.m_bAll = all;
            rule.m_uiBudget = regions - end;
            merged =
                mergeGroups(graph, links, rule, engine.m_piNextPixel, *engine.m_pTree, rep.get());
            links = FastGroupLinks{};
            checkpoint();
            graph = contractGraph(std::move(graph), std::move(rep));
        }
        all = merged < regions / kStallShare;
        engine.m_uiMergesDone += merged;
        engine.m_uiNumberOfRegions = graph.m_uiRegions;
    }
    progress.piecesDone(0.9 * work, work);
    handOff(graph, engine);
    graph = FastGraph{};
    // The engine's loop on the last few thousand regions takes a few
    // milliseconds; its progress would count from the start of the phase
    // again, so it reports nothing.
    engine.rsst_mergeUnreported(INITREGNUM);
    engine.rsst_compactLinks();
}

}  // namespace bptseg::fast
