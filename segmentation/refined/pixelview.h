#ifndef BPTSEG_SEGMENTATION_REFINED_PIXELVIEW_H
#define BPTSEG_SEGMENTATION_REFINED_PIXELVIEW_H

#include <cstddef>

#include "storage/colormodel.h"

namespace bptseg::refined {

// The stored photo as the refined query reads it: `rows` row pointers of
// `columns` RGB pels each.
struct PixelView {
    const E_RgbPel* const* rgb = nullptr;
    int rows = 0;
    int columns = 0;

    std::size_t pixels() const { return static_cast<std::size_t>(rows) * columns; }
};

// Squared RGB distance of two pels.
inline int squaredDistance(const E_RgbPel& a, const E_RgbPel& b) {
    const int r = a.r - b.r;
    const int g = a.g - b.g;
    const int bl = a.b - b.b;
    return r * r + g * g + bl * bl;
}

// Bands of whole rows of about 2^18 pixels: how the per-pixel passes split
// their work on the pool, from the photo's extents only.
inline int rowsPerBand(int columns) {
    const int rows = (1 << 18) / (columns > 0 ? columns : 1);
    return rows > 0 ? rows : 1;
}

}  // namespace bptseg::refined

#endif
