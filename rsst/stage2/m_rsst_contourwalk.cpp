#include "rsst/m_rsst.h"
#include "rsst/stage2/m_rsst_contourstep.h"

using contour_walk::contourStep;

int M_RSST::checkPixelCLW(int& x, int& y, int& dir, unsigned int label) {
    int** map = m_regionMap.getPtr2Array();
    return contourStep(map, m_sWidth, m_sHeight, x, y, dir, true,
                       [label](int value) { return static_cast<unsigned int>(value) == label; });
}

int M_RSST::checkPixelACLW(int& x, int& y, int& dir, unsigned int label) {
    int** map = m_regionMap.getPtr2Array();
    return contourStep(map, m_sWidth, m_sHeight, x, y, dir, false,
                       [label](int value) { return static_cast<unsigned int>(value) == label; });
}

int M_RSST::checkPixelCLW(int& x, int& y, int& dir, unsigned int label1, unsigned int label2) {
    int** map = m_regionMap.getPtr2Array();
    return contourStep(map, m_sWidth, m_sHeight, x, y, dir, true, [label1, label2](int value) {
        const unsigned int held = static_cast<unsigned int>(value);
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
