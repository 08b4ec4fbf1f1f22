#include "rsst/fast/fastpick.h"

#include <algorithm>
#include <vector>

#include "rsst/m_rsst.h"
#include "storage/runtime/threadpool.h"

namespace bptseg::fast {

double fastCost(const FastRegion& a, const FastRegion& b) {
    M_RSST::RSSTRegion r1{a.m_dL, a.m_dU, a.m_dV, a.m_uiSize, 0};
    M_RSST::RSSTRegion r2{b.m_dL, b.m_dU, b.m_dV, b.m_uiSize, 0};
    return M_RSST::colourAndSizeCost(r1, r2);
}

void pickCheapest(const FastGraph& graph, FastPick* picks) {
    constexpr std::size_t kGrain = 4096;
    const FastRegion* const regions = graph.m_pRegions.get();
    const unsigned int* const offsets = graph.m_puiOffsets.get();
    const unsigned int* const neighbours = graph.m_puiNeighbours.get();
    parallelForRange(graph.m_uiRegions, kGrain, [&](int, std::size_t begin, std::size_t end) {
        for (std::size_t r = begin; r < end; ++r) {
            const FastRegion& region = regions[r];
            double best = 0;
            unsigned int to = 0;
            bool found = false;
            // The lists are ascending: a tie keeps the earlier, smaller neighbour.
            for (unsigned int k = offsets[r]; k < offsets[r + 1]; ++k) {
                const unsigned int s = neighbours[k];
                const double cost = fastCost(region, regions[s]);
                if (!found || cost < best) {
                    best = cost;
                    to = s;
                    found = true;
                }
            }
            picks[r] = FastPick{best, to};
        }
    });
}

double costQuantile(const FastPick* picks, unsigned int regions, double fraction) {
    constexpr unsigned int kSample = 1u << 14;
    const unsigned int stride = regions / kSample + 1;
    std::vector<double> sample;
    sample.reserve(regions / stride + 1);
    for (unsigned int r = 0; r < regions; r += stride) {
        sample.push_back(picks[r].m_dCost);
    }
    const std::size_t k =
        static_cast<std::size_t>(fraction * static_cast<double>(sample.size() - 1));
    std::nth_element(sample.begin(), sample.begin() + static_cast<std::ptrdiff_t>(k), sample.end());
    return sample[k];
}

}  // namespace bptseg::fast
