#include "storage/rgbfill.h"

#include <cstring>

#include "storage/runtime/threadpool.h"

static_assert(sizeof(E_RgbPel) == 3, "an RGB pel is the three interleaved bytes");

namespace {

// Image rows per chunk of the copy.
constexpr std::size_t kRowsPerChunk = 64;

}  // namespace

void fillStorageFromRgb(S_CImageStorage& storage, int rows, int columns, const unsigned char* rgb) {
    storage.allocateStorage(static_cast<short>(rows), static_cast<short>(columns), COLOR_RGB);
    if (storage.getWidth() != rows || storage.getHeight() != columns) {
        // Extents that wrapped when narrowed: the checked pixel writes report
        // the first pixel outside the storage.
        for (int x = 0; x < rows; ++x) {
            for (int y = 0; y < columns; ++y, rgb += 3) {
                storage.writePixelRgb(static_cast<short>(x), static_cast<short>(y), rgb[0], rgb[1],
                                      rgb[2]);
            }
        }
        return;
    }
    E_RgbPel** table = storage.getRgbArray();
    const std::size_t rowBytes = std::size_t{3} * static_cast<std::size_t>(columns);
    // A storage row holds one image row, its pels laid out like the input.
    parallelForRange(static_cast<std::size_t>(rows), kRowsPerChunk,
                     [&](int, std::size_t begin, std::size_t end) {
                         for (std::size_t x = begin; x < end; ++x) {
                             std::memcpy(table[x], rgb + x * rowBytes, rowBytes);
                         }
                     });
}
