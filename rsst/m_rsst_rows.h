#ifndef BPTSEG_RSST_M_RSST_ROWS_H
#define BPTSEG_RSST_M_RSST_ROWS_H

#include <atomic>
#include <cstddef>

#include "storage/runtime/buildcontrol.h"
#include "storage/runtime/threadpool.h"

namespace bptseg {

// Runs f(y0, y1) over bands of y that together cover 0 .. rows - 1 (the
// engine's "rows" of its pixel numbering p = y * m_sWidth + x, which on the
// native path are columns of the photo: see storage/s_cimagestorage.h), on
// the library's pool. The passes given to it write only the records of their
// own rows, so the bands may run in any order and at once; the bands depend
// on the row count only. After each band the pass's progress moves on (or
// the band ends the build once a stop was asked for).
template <class F>
void forEngineRows(int rows, const PassProgress& progress, F&& f) {
    constexpr std::size_t kBand = 16;
    const std::size_t n = static_cast<std::size_t>(rows);
    const std::size_t bands = poolChunkCount(n, kBand);
    std::atomic<std::size_t> finished{0};
    parallelFor(bands, [&](int, std::size_t band) {
        f(static_cast<int>(poolChunkBegin(n, kBand, band)),
          static_cast<int>(poolChunkBegin(n, kBand, band + 1)));
        const std::size_t done = finished.fetch_add(1, std::memory_order_relaxed) + 1;
        progress.piecesDone(static_cast<double>(done), static_cast<double>(bands));
    });
}

template <class F>
void forEngineRows(int rows, F&& f) {
    forEngineRows(rows, PassProgress{}, f);
}

}  // namespace bptseg

#endif
