#ifndef BPTSEG_SEGMENTATION_ODDEDGES_H
#define BPTSEG_SEGMENTATION_ODDEDGES_H

#include <cstddef>
#include <vector>

// The hierarchy covers the image cut to an even number of rows and of
// columns, so an odd last column and an odd last row carry no leaf. Their
// mask values follow the nearest covered pixel: each pixel of an odd last
// column takes the value of its left neighbour, then each pixel of an odd
// last row the value of the pixel above it (the corner thus follows the pixel
// diagonally inside). `rows` x `columns` is the whole image; the grid is
// indexed [row][column].
template <class T>
void copyIntoOddEdges(T** grid, int rows, int columns) {
    if (rows < 2 || columns < 2) {
        return;
    }
    if (columns % 2 != 0) {
        for (int r = 0; r < rows - rows % 2; ++r) {
            grid[r][columns - 1] = grid[r][columns - 2];
        }
    }
    if (rows % 2 != 0) {
        const T* above = grid[rows - 2];
        T* last = grid[rows - 1];
        for (int c = 0; c < columns; ++c) {
            last[c] = above[c];
        }
    }
}

// The same on a row-major buffer of rows x columns elements.
template <class T>
void copyIntoOddEdges(T* grid, int rows, int columns) {
    std::vector<T*> table(rows > 0 ? rows : 0);
    for (int r = 0; r < rows; ++r) {
        table[r] = grid + static_cast<std::size_t>(r) * columns;
    }
    copyIntoOddEdges(table.data(), rows, columns);
}

#endif
