#include "rsst/m_rsst.h"

namespace {

// The kernel's separable factors; they sum to 0.9949, so the kernel is not
// normalised and a constant plane comes out scaled by 0.9949^2.
constexpr double kBlurFactors[3] = {0.2236, 0.5477, 0.2236};

int clampIndex(int i, int extent) {
    if (i < 0) {
        return 0;
    }
    if (i > extent - 1) {
        return extent - 1;
    }
    return i;
}

}  // namespace

// Smooths the three working planes in place with a fixed 3 x 3 kernel and a
// replicated border; the converted planes are left as they are. The copies
// read by the pass are locals, released on every path.
void M_RSST::gaussianBlur() {
    double** planes[3] = {m_filtL.getPtr2Array(), m_filtU.getPtr2Array(), m_filtV.getPtr2Array()};
    const int width = m_sWidth;
    const int height = m_sHeight;

    T_Array<double> copies[3];
    for (T_Array<double>& copy : copies) {
        copy.allocateArray(m_sWidth, m_sHeight);
    }
    double kernel[3][3];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            kernel[r][c] = kBlurFactors[r] * kBlurFactors[c];
        }
    }

    double** source[3];
    for (int p = 0; p < 3; ++p) {
        source[p] = copies[p].getPtr2Array();
        for (int x = 0; x < width; ++x) {
            for (int y = 0; y < height; ++y) {
                source[p][x][y] = planes[p][x][y];
            }
        }
    }

    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            double sum[3] = {0.0, 0.0, 0.0};
            for (int r = 0; r < 3; ++r) {
                const int sx = clampIndex(x - 1 + r, width);
                for (int c = 0; c < 3; ++c) {
                    const int sy = clampIndex(y - 1 + c, height);
                    for (int p = 0; p < 3; ++p) {
                        sum[p] += kernel[r][c] * source[p][sx][sy];
                    }
                }
            }
            for (int p = 0; p < 3; ++p) {
                planes[p][x][y] = sum[p];
            }
        }
    }
}
