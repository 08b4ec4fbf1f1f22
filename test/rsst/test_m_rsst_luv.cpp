// Conversion of the input to L*u*v* and the size-dependent parameters.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "messages.h"
#include "rsst/m_rsst.h"
#include "rsst_images.h"

namespace {

using rsst_test::Rgb;

struct LuvCase {
    Rgb rgb;
    double l, u, v;
    double tolL, tolUV;
};

// Converts a 6 x 6 storage of one colour.
void convertUniform(M_RSST& e, Rgb colour) {
    S_CImageStorage image;
    rsst_test::fillUniform(image, 6, 6, colour);
    e.convertInput2LUV(&image);
}

TEST(RsstLuv, KnownColours) {
    const LuvCase cases[] = {
        {{0, 0, 0}, 0.0, 0.0, 0.0, 0.0, 0.0},
        {{255, 255, 255}, 100.0, 0.0, 0.0, 0.0, 0.001},
        {{255, 0, 0}, 53.24, 175.0, 37.75, 0.005, 0.05},
        {{0, 255, 0}, 87.74, -83.08, 107.39, 0.005, 0.005},
        {{0, 0, 255}, 32.30, -9.40, -130.34, 0.005, 0.005},
        {{1, 1, 1}, 0.0041, 0.0, 0.0, 0.00005, 0.001},
    };
    for (const LuvCase& c : cases) {
        M_RSST e;
        convertUniform(e, c.rgb);
        const int r = c.rgb.r, g = c.rgb.g, b = c.rgb.b;
        EXPECT_NEAR(*e.m_convL.getPtr2Element(1, 2), c.l, c.tolL) << r << "," << g << "," << b;
        EXPECT_NEAR(*e.m_convU.getPtr2Element(1, 2), c.u, c.tolUV) << r << "," << g << "," << b;
        EXPECT_NEAR(*e.m_convV.getPtr2Element(1, 2), c.v, c.tolUV) << r << "," << g << "," << b;
    }
}

TEST(RsstLuv, WhiteIsNotExactlyNeutral) {
    // The fixed white point is not exactly that of the matrix: white keeps a
    // small positive chroma.
    M_RSST e;
    convertUniform(e, {255, 255, 255});
    EXPECT_NEAR(*e.m_convU.getPtr2Element(0, 0), 0.00052, 0.00001);
    EXPECT_NEAR(*e.m_convV.getPtr2Element(0, 0), 0.00026, 0.00001);
}

TEST(RsstLuv, VeryDarkGreyTakesTheLinearBranch) {
    M_RSST e;
    convertUniform(e, {1, 1, 1});
    // The cube-root branch would give 116 * Y^(1/3) - 16 < 0 for so small a Y.
    const double l = *e.m_convL.getPtr2Element(0, 0);
    EXPECT_GT(l, 0.0);
    EXPECT_NEAR(l, 0.0041, 0.00005);
}

TEST(RsstLuv, WorkingPlanesCopyTheConvertedOnes) {
    S_CImageStorage image;
    rsst_test::fillNoise(image, 8, 6, 11);
    M_RSST e;
    e.convertInput2LUV(&image);
    for (short x = 0; x < 8; ++x) {
        for (short y = 0; y < 6; ++y) {
            EXPECT_EQ(*e.m_filtL.getPtr2Element(x, y), *e.m_convL.getPtr2Element(x, y));
            EXPECT_EQ(*e.m_filtU.getPtr2Element(x, y), *e.m_convU.getPtr2Element(x, y));
            EXPECT_EQ(*e.m_filtV.getPtr2Element(x, y), *e.m_convV.getPtr2Element(x, y));
        }
    }
}

// Plane element (x, y) is storage pel (x, y); the odd last x and y are dropped.
TEST(RsstLuv, OddExtentsAreCutAndCoordinatesKept) {
    S_CImageStorage image;
    rsst_test::fillStorage(image, 5, 7, [](short x, short y) {
        const bool white = (x == 3 && y == 1) || x == 4 || y == 6;
        return white ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
    });
    M_RSST e;
    e.convertInput2LUV(&image);
    EXPECT_EQ(e.m_sWidth, 4);
    EXPECT_EQ(e.m_sHeight, 6);
    for (T_Array<double>* plane :
         {&e.m_convL, &e.m_convU, &e.m_convV, &e.m_filtL, &e.m_filtU, &e.m_filtV}) {
        EXPECT_EQ(plane->getWidth(), 4);
        EXPECT_EQ(plane->getHeight(), 6);
    }
    for (short x = 0; x < 4; ++x) {
        for (short y = 0; y < 6; ++y) {
            EXPECT_EQ(*e.m_convL.getPtr2Element(x, y), x == 3 && y == 1 ? 100.0 : 0.0)
                << x << "," << y;
        }
    }
}

// The pel is read through the storage's own model: a YUV storage is converted
// back to RGB first.
TEST(RsstLuv, ReadsAnyColourModel) {
    S_CImageStorage yuv;
    yuv.allocateStorage(6, 6, COLOR_YUV);
    S_CImageStorage rgb;
    for (short x = 0; x < 6; ++x) {
        for (short y = 0; y < 6; ++y) {
            yuv.writePixelRgb(x, y, 255, 0, 0);  // read back as (254, 0, 0)
        }
    }
    rsst_test::fillUniform(rgb, 6, 6, {254, 0, 0});
    M_RSST a;
    M_RSST b;
    a.convertInput2LUV(&yuv);
    b.convertInput2LUV(&rgb);
    EXPECT_EQ(*a.m_convL.getPtr2Element(2, 3), *b.m_convL.getPtr2Element(2, 3));
    EXPECT_EQ(*a.m_convU.getPtr2Element(2, 3), *b.m_convU.getPtr2Element(2, 3));
    EXPECT_EQ(*a.m_convV.getPtr2Element(2, 3), *b.m_convV.getPtr2Element(2, 3));
}

TEST(RsstLuv, StorageWithoutColourModelIsRefusedAfterAllocation) {
    S_CImageStorage image;
    try {
        image.allocateStorage(6, 6, COLOR_UNDEFINED);
    } catch (const std::runtime_error&) {
    }
    M_RSST e;
    EXPECT_EQ(messageOf([&] { e.convertInput2LUV(&image); }),
              "S_CImageStorage::readPixelRgb(...) -> primary color model has NOT been specified!");
    EXPECT_TRUE(e.m_convL.isAllocated());
    EXPECT_TRUE(e.m_filtV.isAllocated());
}

TEST(RsstLuv, AllocatedPlanesAreRefused) {
    S_CImageStorage image;
    rsst_test::fillUniform(image, 6, 6, {1, 2, 3});
    M_RSST e;
    e.convertInput2LUV(&image);
    EXPECT_EQ(messageOf([&] { e.convertInput2LUV(&image); }),
              "T_array::allocateArray( short int width, short int heigth ), Array already "
              "allocated!");
}

TEST(RsstLuv, ContourWindowFollowsTheImageSize) {
    struct Case {
        short width;
        short height;
        unsigned window;
    };
    const Case cases[] = {
        {4, 4, 2},      {2, 1953, 2},                   // 3,906 pixels: sqrt / 25 = 2.4999
        {1, 3907, 3},                                   // 3,907 pixels: 2.5002
        {640, 480, 22}, {1000, 1000, 40}, {30, 30, 2},  // 1.2 is raised to the minimum of 2
        {50, 50, 2},                                    // exactly 2
        {75, 75, 3},                                    // exactly 3
    };
    for (const Case& c : cases) {
        M_RSST e;
        e.m_sWidth = c.width;
        e.m_sHeight = c.height;
        e.setSizeDependentParameters();
        EXPECT_EQ(e.m_uiImageSize, static_cast<unsigned>(c.width) * c.height);
        EXPECT_EQ(e.m_uiContourWindow, c.window) << c.width << " x " << c.height;
    }
}

}  // namespace
