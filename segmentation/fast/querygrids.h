#ifndef BPTSEG_SEGMENTATION_FAST_QUERYGRIDS_H
#define BPTSEG_SEGMENTATION_FAST_QUERYGRIDS_H

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "segmentation/oddedges.h"
#include "storage/runtime/threadpool.h"

namespace bptseg::fastquery {

// The scribble labels and the mask of one query: either the row tables of
// int grids, or one row-major byte grid (labels and mask may then share the
// buffer: every label is read before the first mask element is written).
struct IntGrids {
    int** labels;
    int** mask;
    int label(int x, int y) const { return labels[x][y]; }
    const int* labelRow(int x) const { return labels[x]; }
    void set(int x, int y, int value) const { mask[x][y] = value; }
    void fill(int rows, int columns, int value) const {
        for (int r = 0; r < rows; ++r) {
            std::fill(mask[r], mask[r] + columns, value);
        }
    }
    void edges(int rows, int columns) const { copyIntoOddEdges(mask, rows, columns); }
};

struct ByteGrids {
    const signed char* labels;
    signed char* mask;
    int columns;
    int label(int x, int y) const { return labels[static_cast<std::size_t>(x) * columns + y]; }
    const signed char* labelRow(int x) const {
        return labels + static_cast<std::size_t>(x) * columns;
    }
    void set(int x, int y, int value) const {
        mask[static_cast<std::size_t>(x) * columns + y] = static_cast<signed char>(value);
    }
    void fill(int rows, int, int value) const {
        const std::size_t n = static_cast<std::size_t>(rows) * columns;
        parallelForRange(n, std::size_t{1} << 20, [&](int, std::size_t begin, std::size_t end) {
            std::memset(mask + begin, value, end - begin);
        });
    }
    void edges(int rows, int) const { copyIntoOddEdges(mask, rows, columns); }
};

}  // namespace bptseg::fastquery

#endif
