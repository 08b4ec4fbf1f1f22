#ifndef BPTSEG_RSST_M_RSST_ROWS_H
#define BPTSEG_RSST_M_RSST_ROWS_H

#include <atomic>
#include <cstddef>

#include "rsst/buildphases.h"
#include "storage/runtime/threadpool.h"

// Runs f(y0, y1) over bands of image rows that together cover 0 .. rows - 1,
// on the library's pool. The passes given to it write only the records of
// their own rows, so the bands may run in any order and at once; the bands
// depend on the row count only. After each band the build's progress moves
// along `stretch` (or the band ends the build once a stop was asked for).
template <class F>
void rsstForRows(int rows, const BuildStretch& stretch, F&& f) {
    constexpr std::size_t kBand = 16;
    const std::size_t n = static_cast<std::size_t>(rows);
    const std::size_t bands = poolChunkCount(n, kBand);
    std::atomic<std::size_t> finished{0};
    parallelFor(bands, [&](int, std::size_t band) {
        f(static_cast<int>(poolChunkBegin(n, kBand, band)),
          static_cast<int>(poolChunkBegin(n, kBand, band + 1)));
        const std::size_t done = finished.fetch_add(1, std::memory_order_relaxed) + 1;
        stretch.piecesDone(static_cast<double>(done), static_cast<double>(bands));
    });
}

template <class F>
void rsstForRows(int rows, F&& f) {
    rsstForRows(rows, BuildStretch{}, f);
}

#endif
