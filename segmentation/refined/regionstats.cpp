#include "segmentation/refined/regionstats.h"

#include <cstddef>

#include "storage/runtime/threadpool.h"

namespace bptseg::refined {

std::vector<RegionStats> gatherRegionStats(const FineLevel& level, const PixelView& image,
                                           const signed char* labels, const signed char* exact,
                                           const ColourPrior& prior) {
    const int regions = level.regionCount();
    const std::size_t columns = static_cast<std::size_t>(image.columns);
    std::vector<std::vector<RegionStats>> perWorker(kPoolMaxThreads);
    parallelForRange(image.rows, rowsPerBand(image.columns),
                     [&](int worker, std::size_t begin, std::size_t end) {
                         std::vector<RegionStats>& stats = perWorker[worker];
                         if (stats.empty()) {
                             stats.resize(regions);
                         }
                         for (std::size_t x = begin; x < end; ++x) {
                             const std::size_t at = x * columns;
                             const std::uint16_t* map = level.map() + at;
                             const E_RgbPel* rgb = image.rgb[x];
                             for (std::size_t y = 0; y < columns; ++y) {
                                 const int r = map[y];
                                 if (r == kNoRegion) {
                                     continue;
                                 }
                                 RegionStats& s = stats[r];
                                 const int label = labels[at + y];
                                 s.foregroundScribbles += label == 1;
                                 s.backgroundScribbles += label == 0;
                                 const int decided = exact[at + y];
                                 s.exactForeground += decided == 1;
                                 s.exactBackground += decided == 0;
                                 s.colour += prior.foregroundShare(colourBin(rgb[y]));
                             }
                         }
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
    const std::size_t columns = static_cast<std::size_t>(image.columns);
    std::vector<std::vector<std::int64_t>> perWorker(kPoolMaxThreads);
    parallelForRange(image.rows, rowsPerBand(image.columns),
                     [&](int worker, std::size_t begin, std::size_t end) {
                         std::vector<std::int64_t>& sums = perWorker[worker];
                         if (sums.empty()) {
                             sums.resize(regions);
                         }
                         for (std::size_t x = begin; x < end; ++x) {
                             const std::uint16_t* map = level.map() + x * columns;
                             const E_RgbPel* rgb = image.rgb[x];
                             for (std::size_t y = 0; y < columns; ++y) {
                                 const int r = map[y];
                                 if (r != kNoRegion) {
                                     sums[r] += prior.foregroundShare(colourBin(rgb[y]));
                                 }
                             }
                         }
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
