#ifndef BPTSEG_RSST_M_RSST_ROWS_H
#define BPTSEG_RSST_M_RSST_ROWS_H

#include <cstddef>

#include "storage/threadpool.h"

// Runs f(y0, y1) over bands of image rows that together cover 0 .. rows - 1,
// on the library's pool. The passes given to it write only the records of
// their own rows, so the bands may run in any order and at once; the bands
// depend on the row count only.
template <class F>
void rsstForRows(int rows, F&& f) {
    constexpr std::size_t kBand = 16;
    parallelForRange(static_cast<std::size_t>(rows), kBand,
                     [&](int, std::size_t begin, std::size_t end) {
                         f(static_cast<int>(begin), static_cast<int>(end));
                     });
}

#endif
