#ifndef BPTSEG_SEGMENTATION_REFINED_REGIONPIXELS_H
#define BPTSEG_SEGMENTATION_REFINED_REGIONPIXELS_H

#include <cstddef>
#include <cstdint>

#include "segmentation/refined/finelevel.h"
#include "segmentation/refined/pixelview.h"
#include "storage/runtime/threadpool.h"

namespace bptseg::refined {

// Every pixel of the photo that lies in a region of the fine cut, on the
// pool in bands of whole rows: visit(worker, at, region, pel), with `at` the
// pixel's row-major index. Each worker sees its own bands only, so sums kept
// per worker need no lock; integer sums then add up to the same totals for
// every thread count.
template <class Visit>
void forEachRegionPixel(const FineLevel& level, const PixelView& image, Visit&& visit) {
    const std::size_t columns = static_cast<std::size_t>(image.columns);
    parallelForRange(image.rows, rowsPerBand(image.columns),
                     [&](int worker, std::size_t begin, std::size_t end) {
                         for (std::size_t x = begin; x < end; ++x) {
                             const std::size_t at = x * columns;
                             const std::uint16_t* map = level.map() + at;
                             const E_RgbPel* rgb = image.rgb[x];
                             for (std::size_t y = 0; y < columns; ++y) {
                                 const int r = map[y];
                                 if (r != kNoRegion) {
                                     visit(worker, at + y, r, rgb[y]);
                                 }
                             }
                         }
                     });
}

}  // namespace bptseg::refined

#endif
