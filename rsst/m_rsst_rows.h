#ifndef BPTSEG_RSST_M_RSST_ROWS_H
#define BPTSEG_RSST_M_RSST_ROWS_H

// Runs f(y0, y1) over bands of image rows that together cover 0 .. rows - 1.
// The passes given to it write only the records of their own rows, so the
// bands may run in any order and at once.
template <class F>
void rsstForRows(int rows, F&& f) {
    constexpr int kBand = 16;
    for (int y = 0; y < rows; y += kBand) {
        f(y, y + kBand < rows ? y + kBand : rows);
    }
}

#endif
