#include <cstddef>
#include <vector>

#include "rsst/m_rsst.h"
#include "storage/runtime/threadpool.h"

// A stage-2 link cost walks the stored contours of both regions, up to
// 10 000 pixels, so the costs of every link at the start of stage 2 are
// computed on the pool before the heap is built with them. A cost only reads
// the regions, their contour records, colour models and the region map,
// which the sifts do not change, and each cost is computed whole by one
// thread: the values are the serial ones, and the sifts then run in the
// serial order, so the heap is the same for every thread count.
//
// The few costs of one merge stay on its thread (rsst_updateLinks): they all
// walk the survivor's contour, which that thread has just written and holds
// in its cache; on the pool each helper fetched it anew, and the merges of
// stage 2 took longer than on one thread.

void M_RSST::rsst_costLinks(const unsigned int* links, std::size_t count, double* costs) {
    parallelFor(count, [&](int, std::size_t i) {
        const RSSTLink& link = m_pLinks[links[i]];
        costs[i] =
            (this->*m_pfLinkCost)(&m_pRegions[link.m_iRegion1], &m_pRegions[link.m_iRegion2]);
    });
}

// rsst_recalculateCosts with the costs taken beforehand. Its pass reads the
// link of slot i when slots 1 to i - 1 are done, and a sift-up from a slot
// moves entries only between that slot and those above it: slot i then still
// holds its entry from before the pass, whose cost is therefore known ahead.
void M_RSST::rsst_recalculateCostsAhead() {
    const unsigned int n = m_uiNumberOfLinks;
    std::vector<unsigned int> links(n);
    for (unsigned int i = 1; i <= n; ++i) {
        links[i - 1] = m_pHeap[i].m_uiLink;
    }
    std::vector<double> costs(n);
    rsst_costLinks(links.data(), n, costs.data());
    for (unsigned int i = 1; i <= n; ++i) {
        m_pHeap[i].m_dCost = costs[i - 1];
        rsst_upHeapLPA(m_pLinks[links[i - 1]].m_uiHeapIndex);
    }
}
