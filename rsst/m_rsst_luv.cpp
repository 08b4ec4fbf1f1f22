#include <cmath>

#include "rsst/m_rsst.h"

namespace {

// The decimal exponents are part of the formula: every later cost comparison,
// and so the shape of the tree, depends on the exact doubles produced here.
const double kGamma = 2.22222222;
const double kCubeRoot = 0.33333333;

struct Luv {
    double l;
    double u;
    double v;
};

// The pure power-law linearisation of every byte value, computed once per
// image: the same pow of the same argument as per pixel, so the same doubles.
struct Linear {
    double of[256];
    Linear() {
        for (int c = 0; c < 256; ++c) {
            of[c] = std::pow(c / 255.0, kGamma);
        }
    }
};

// Linearised channels, then CIE L*u*v* with the fixed white point
// u'n = 0.197839, v'n = 0.468342. Sums are formed left to right as written.
Luv rgbToLuv(const Linear& linear, unsigned char R, unsigned char G, unsigned char B) {
    const double r = linear.of[R];
    const double g = linear.of[G];
    const double b = linear.of[B];
    const double Y = (0.212671 * r + 0.71516 * g) + 0.072169 * b;
    if (Y == 0.0) {
        return {0.0, 0.0, 0.0};  // black: the chromaticity below would divide by zero
    }
    const double L = Y >= 0.008856 ? 116.0 * std::pow(Y, kCubeRoot) - 16.0 : 903.3 * Y;
    const double X = (0.412453 * r + 0.35758 * g) + 0.180423 * b;
    const double Z = (0.019334 * r + 0.119193 * g) + 0.950227 * b;
    const double D = (X + 15.0 * Y) + 3.0 * Z;
    const double u = (13.0 * L) * (4.0 * X / D - 0.197839);
    const double v = (13.0 * L) * (9.0 * Y / D - 0.468342);
    return {L, u, v};
}

}  // namespace

void M_RSST::convertInput2LUV(S_CImageStorage* image) {
    m_sHeight = image->getHeight();
    m_sWidth = image->getWidth();
    // The graph is built from 2 x 2 blocks: an odd last column or row is dropped.
    m_sHeight -= m_sHeight % 2;
    m_sWidth -= m_sWidth % 2;

    m_convL.allocateArray(m_sWidth, m_sHeight);
    m_convU.allocateArray(m_sWidth, m_sHeight);
    m_convV.allocateArray(m_sWidth, m_sHeight);
    double** convL = m_convL.getPtr2Array();
    double** convU = m_convU.getPtr2Array();
    double** convV = m_convV.getPtr2Array();
    m_filtL.allocateArray(m_sWidth, m_sHeight);
    m_filtU.allocateArray(m_sWidth, m_sHeight);
    m_filtV.allocateArray(m_sWidth, m_sHeight);
    double** filtL = m_filtL.getPtr2Array();
    double** filtU = m_filtU.getPtr2Array();
    double** filtV = m_filtV.getPtr2Array();

    const Linear linear;
    for (short x = 0; x < m_sWidth; ++x) {
        for (short y = 0; y < m_sHeight; ++y) {
            unsigned char R = 0;
            unsigned char G = 0;
            unsigned char B = 0;
            image->readPixelRgb(x, y, R, G, B);
            const Luv c = rgbToLuv(linear, R, G, B);
            convL[x][y] = c.l;
            convU[x][y] = c.u;
            convV[x][y] = c.v;
            filtL[x][y] = c.l;
            filtU[x][y] = c.u;
            filtV[x][y] = c.v;
        }
    }
}

void M_RSST::setSizeDependentParameters() {
    m_uiImageSize = static_cast<unsigned int>(m_sHeight) * static_cast<unsigned int>(m_sWidth);
    const double s = std::sqrt(static_cast<double>(m_uiImageSize)) / 25.0;
    unsigned int k = static_cast<unsigned int>(s);
    if (s - k > 0.5) {
        ++k;  // an exact half rounds down
    }
    m_uiContourWindow = k > 1 ? k : 2;
}
