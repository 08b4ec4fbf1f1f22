#include <gtest/gtest.h>

#include "rsst/m_rsst.h"
#include "rsst_partition.h"

namespace {

const char* const kNoPlane = "T_Array::getPtr2Array( void ), Array has NOT been allocated!";

// An engine whose six planes are W x H, the working L* plane set by f and
// u*, v* set to 2 and 3 times it; the converted planes hold 7.
void setPlanes(M_RSST& e, int w, int h, double (*f)(int, int)) {
    e.m_sWidth = static_cast<short>(w);
    e.m_sHeight = static_cast<short>(h);
    T_Array<double>* conv[3] = {&e.m_convL, &e.m_convU, &e.m_convV};
    T_Array<double>* filt[3] = {&e.m_filtL, &e.m_filtU, &e.m_filtV};
    for (int k = 0; k < 3; ++k) {
        conv[k]->allocateArray(e.m_sWidth, e.m_sHeight);
        filt[k]->allocateArray(e.m_sWidth, e.m_sHeight);
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y) {
                conv[k]->getPtr2Array()[x][y] = 7.0;
                filt[k]->getPtr2Array()[x][y] = (k + 1) * f(x, y);
            }
        }
    }
}

TEST(Blur, ConstantPlaneIsScaledByTheKernelSum) {
    M_RSST e;
    setPlanes(e, 6, 5, [](int, int) { return 100.0; });
    e.gaussianBlur();
    for (int x = 0; x < 6; ++x) {
        for (int y = 0; y < 5; ++y) {
            EXPECT_NEAR(e.m_filtL.getPtr2Array()[x][y], 98.982601, 1e-9);
            EXPECT_NEAR(e.m_filtU.getPtr2Array()[x][y], 2 * 98.982601, 1e-9);
            EXPECT_NEAR(e.m_filtV.getPtr2Array()[x][y], 3 * 98.982601, 1e-9);
            EXPECT_EQ(e.m_convL.getPtr2Array()[x][y], 7.0);
            EXPECT_EQ(e.m_convU.getPtr2Array()[x][y], 7.0);
            EXPECT_EQ(e.m_convV.getPtr2Array()[x][y], 7.0);
        }
    }
}

TEST(Blur, SingleBrightPixelSpreadsWithTheKernelWeights) {
    M_RSST e;
    setPlanes(e, 6, 6, [](int x, int y) { return x == 2 && y == 3 ? 1.0 : 0.0; });
    e.gaussianBlur();
    double** l = e.m_filtL.getPtr2Array();
    for (int x = 0; x < 6; ++x) {
        for (int y = 0; y < 6; ++y) {
            const int dx = x - 2 < 0 ? 2 - x : x - 2;
            const int dy = y - 3 < 0 ? 3 - y : y - 3;
            double expected = 0.0;
            if (dx <= 1 && dy <= 1) {
                expected = dx + dy == 0 ? 0.29997529 : (dx + dy == 1 ? 0.12246572 : 0.04999696);
            }
            EXPECT_NEAR(l[x][y], expected, 1e-9) << x << "," << y;
            EXPECT_NEAR(e.m_filtV.getPtr2Array()[x][y], 3 * expected, 1e-9);
        }
    }
}

TEST(Blur, CornerReusesItselfForTheMissingTaps) {
    M_RSST e;
    setPlanes(e, 5, 5, [](int x, int y) { return x == 0 && y == 0 ? 1.0 : 0.0; });
    e.gaussianBlur();
    EXPECT_NEAR(e.m_filtL.getPtr2Array()[0][0], 0.59490369, 1e-9);
    // (1, 0) sees the corner through its own column of taps at x' = 0.
    EXPECT_NEAR(e.m_filtL.getPtr2Array()[1][0], 0.2236 * (0.2236 + 0.5477), 1e-9);
}

TEST(Blur, NeedsTheWorkingPlanes) {
    M_RSST e;
    setPlanes(e, 5, 5, [](int, int) { return 1.0; });
    e.m_filtU.deallocateArray();
    EXPECT_EQ(messageOf([&] { e.gaussianBlur(); }), kNoPlane);
    EXPECT_EQ(e.m_filtL.getPtr2Array()[2][2], 1.0);  // nothing touched
}

}  // namespace
