#ifndef BPTSEG_RSST_STAGE2_M_RSST_CONTOURGEOMETRY_H
#define BPTSEG_RSST_STAGE2_M_RSST_CONTOURGEOMETRY_H

#include "rsst/m_rsst.h"

// Offsets of the eight direction codes around a pixel: 0 is (x, y - 1), the
// codes then turn clockwise; even codes are edge neighbours, odd codes corners.
constexpr int kContourDX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kContourDY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

inline bool onImageBorder(int x, int y, int width, int height) {
    return x == 0 || y == 0 || x == width - 1 || y == height - 1;
}

// A pixel off the image border whose four edge neighbours all belong to its
// own region; every other pixel is a boundary pixel.
inline bool isInteriorPixel(int* const* map, int x, int y, int width, int height) {
    if (onImageBorder(x, y, width, height)) {
        return false;
    }
    const int v = map[x][y];
    return map[x][y - 1] == v && map[x + 1][y] == v && map[x][y + 1] == v && map[x - 1][y] == v;
}

// Which of the eight neighbours of a pixel off the border hold `label`.
inline void neighboursHolding(int* const* map, int x, int y, int label, bool holds[8]) {
    for (int code = 0; code < 8; ++code) {
        holds[code] = map[x + kContourDX[code]][y + kContourDY[code]] == label;
    }
}

// Stores a pixel in the next free slot of a record (the caller checks that
// one is free) and adds its weight to the lengths; the inner length leaves
// out pixels on the image border.
inline void storeContourPixel(M_RSST::RSSTContour& contour, int x, int y, float curvature,
                              float weight) {
    const unsigned int slot = contour.m_uiNumberOfPixels;
    contour.m_iX[slot] = x;
    contour.m_iY[slot] = y;
    contour.m_fCurvature[slot] = curvature;
    contour.m_fLengthWeight[slot] = weight;
    contour.m_uiNumberOfPixels = slot + 1;
    contour.m_fLength += weight;
    if (x != 0 && y != 0 && x != contour.m_iMaxX && y != contour.m_iMaxY) {
        contour.m_fInnerLength += weight;
    }
}

#endif
