#include "rsst/m_rsst.h"
#include "rsst/m_rsst_contourgeometry.h"

// One step of the walk along a region's contour. The step looks at the
// neighbour named by dir; if it lies in the image and belongs to the region,
// the walk moves there and turns back (clockwise walk: one code back after an
// edge move, two after a corner move; anticlockwise: forward), so the next
// look starts outside the region again. Otherwise dir turns on by one code,
// skipping ahead where the next codes would look outside the image.
namespace {

constexpr int kClockwiseAfterMove[8] = {7, 7, 1, 1, 3, 3, 5, 5};
constexpr int kAnticlockwiseAfterMove[8] = {1, 3, 3, 5, 5, 7, 7, 1};

int clockwiseTurn(int dir, int x, int y, int width, int height) {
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

int anticlockwiseTurn(int dir, int x, int y, int width, int height) {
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
int contourStep(int** map, int width, int height, int& x, int& y, int& dir, bool clockwise,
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

}  // namespace

// Returns 1 after a move and 0 after a mere turn of dir, so a caller repeats it and must limit the
// failures: a pixel without a matching neighbour never gives 1.
int M_RSST::checkPixelCLW(int& x, int& y, int& dir, unsigned int label) {
    int** map = m_regionMap.getPtr2Array();
    return contourStep(map, m_sWidth, m_sHeight, x, y, dir, true,
                       [label](int value) { return static_cast<unsigned int>(value) == label; });
}

// A move with dir 2 goes to x + 1 and leaves dir at 3, where the clockwise walk leaves 1.
int M_RSST::checkPixelACLW(int& x, int& y, int& dir, unsigned int label) {
    int** map = m_regionMap.getPtr2Array();
    return contourStep(map, m_sWidth, m_sHeight, x, y, dir, false,
                       [label](int value) { return static_cast<unsigned int>(value) == label; });
}

int M_RSST::checkPixelCLW(int& x, int& y, int& dir, unsigned int label1, unsigned int label2) {
    int** map = m_regionMap.getPtr2Array();
    return contourStep(map, m_sWidth, m_sHeight, x, y, dir, true, [label1, label2](int value) {
        const unsigned int held = static_cast<unsigned int>(value);
        // Either label counts as inside, so the walk crosses their common border.
        return held == label1 || held == label2;
    });
}

int M_RSST::checkPixelACLW(int& x, int& y, int& dir, unsigned int label1, unsigned int label2) {
    int** map = m_regionMap.getPtr2Array();
    return contourStep(map, m_sWidth, m_sHeight, x, y, dir, false, [label1, label2](int value) {
        const unsigned int held = static_cast<unsigned int>(value);
        return held == label1 || held == label2;
    });
}
