#include "segmentation/refined/regionstats.h"

#include <cstddef>

#include "segmentation/refined/regionpixels.h"

namespace bptseg::refined {

std::vector<RegionStats> gatherRegionStats(const FineLevel& level, const PixelView& image,
                                           const signed char* labels, const signed char* exact,
                                           const ColourPrior& prior) {
    const int regions = level.regionCount();
    std::vector<std::vector<RegionStats>> perWorker(kPoolMaxThreads,
                                                    std::vector<RegionStats>(regions));
    forEachRegionPixel(level, image, [&](int worker, std::size_t at, int r, const E_RgbPel& pel) {
        RegionStats& s = perWorker[worker][r];
        const int label = labels[at];
        s.foregroundScribbles += label == 1;
        s.backgroundScribbles += label == 0;
        const int decided = exact[at];
        s.exactForeground += decided == 1;
        s.exactBackground += decided == 0;
        s.colour += prior.foregroundShare(colourBin(pel));
    });
    std::vector<RegionStats> total(regions);
    for (const std::vector<RegionStats>& stats : perWorker) {
        for (std::size_t r = 0; r < stats.size(); ++r) {
            total[r].foregroundScribbles += stats[r].foregroundScribbles;
            total[r].backgroundScribbles += stats[r].backgroundScribbles;
            total[r].exactForeground += stats[r].exactForeground;
            total[r].exactBackground += stats[r].exactBackground;
            total[r].colour += stats[r].colour;
        }
    }
    return total;
}

std::vector<std::int64_t> gatherRegionColours(const FineLevel& level, const PixelView& image,
                                              const ColourPrior& prior) {
    const int regions = level.regionCount();
    std::vector<std::vector<std::int64_t>> perWorker(kPoolMaxThreads,
                                                     std::vector<std::int64_t>(regions, 0));
    forEachRegionPixel(level, image, [&](int worker, std::size_t, int r, const E_RgbPel& pel) {
        perWorker[worker][r] += prior.foregroundShare(colourBin(pel));
    });
    std::vector<std::int64_t> total(regions, 0);
    for (const std::vector<std::int64_t>& sums : perWorker) {
        for (std::size_t r = 0; r < sums.size(); ++r) {
            total[r] += sums[r];
        }
    }
    return total;
}

}  // namespace bptseg::refined
