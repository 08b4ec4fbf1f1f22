#ifndef BPTSEG_RSST_STAGE2_M_RSST_CONTOURSTEP_H
#define BPTSEG_RSST_STAGE2_M_RSST_CONTOURSTEP_H

#include "rsst/stage2/m_rsst_contourgeometry.h"

// One step of the walk along a region's contour. The step looks at the
// neighbour named by dir; if it lies in the image and belongs to the region,
// the walk moves there and turns back (clockwise walk: one code back after an
// edge move, two after a corner move; anticlockwise: forward), so the next
// look starts outside the region again. Otherwise dir turns on by one code,
// skipping ahead where the next codes would look outside the image.
namespace contour_walk {

inline constexpr int kClockwiseAfterMove[8] = {7, 7, 1, 1, 3, 3, 5, 5};
inline constexpr int kAnticlockwiseAfterMove[8] = {1, 3, 3, 5, 5, 7, 7, 1};

inline int clockwiseTurn(int dir, int x, int y, int width, int height) {
    switch (dir) {
        case 0:
            return y == 0 ? 2 : 1;
        case 1:
            return x == width - 1 ? 4 : 2;
        case 2:
            return x == width - 1 ? 4 : 3;
        case 3:
            return y == height - 1 ? 6 : 4;
        case 4:
            return y == height - 1 ? 6 : 5;
        case 5:
            return x == 0 ? 0 : 6;
        case 6:
            return x == 0 ? 0 : 7;
        default:
            return y == 0 ? 2 : 0;
    }
}

inline int anticlockwiseTurn(int dir, int x, int y, int width, int height) {
    switch (dir) {
        case 0:
            return y == 0 ? 6 : 7;
        case 1:
            return y == 0 && x < width - 1 ? 6 : 0;
        case 2:
            return x == width - 1 ? 0 : 1;
        case 3:
            return x == width - 1 && y < height - 1 ? 0 : 2;
        case 4:
            return y == height - 1 ? 2 : 3;
        case 5:
            return y == height - 1 && x > 0 ? 2 : 4;
        case 6:
            return x == 0 ? 4 : 5;
        default:
            return x == 0 && y > 0 ? 4 : 6;
    }
}

template <class Holds>
inline int contourStep(int** map, int width, int height, int& x, int& y, int& dir, bool clockwise,
                       Holds holds) {
    if (dir < 0 || dir > 7) {
        return 0;
    }
    const int nx = x + kContourDX[dir];
    const int ny = y + kContourDY[dir];
    if (nx >= 0 && nx < width && ny >= 0 && ny < height && holds(map[nx][ny])) {
        x = nx;
        y = ny;
        dir = clockwise ? kClockwiseAfterMove[dir] : kAnticlockwiseAfterMove[dir];
        return 1;
    }
    dir = clockwise ? clockwiseTurn(dir, x, y, width, height)
                    : anticlockwiseTurn(dir, x, y, width, height);
    return 0;
}

}  // namespace contour_walk

#endif
