#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "hand_engine.h"
#include "pnm_check.h"
#include "rsst/m_rsst.h"
#include "tuning/luv2rgb.h"
#include "tuning_fixture.h"

namespace {

using DiagImagesTest = TuningDirTest;

std::string greymap(int width, int height, const std::vector<int>& values) {
    std::string text = "P2\n" + std::to_string(width) + " " + std::to_string(height) + "\n255";
    for (int v : values) {
        text += "\n" + std::to_string(v);
    }
    return text + "\n";
}

std::string pixels(int count, int r, int g, int b) {
    std::string one = std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b) + "  ";
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += one;
    }
    return text;
}

void addContourPixel(M_RSST::RSSTContour& contour, int x, int y, float curvature) {
    const unsigned int j = contour.m_uiNumberOfPixels++;
    contour.m_iX[j] = x;
    contour.m_iY[j] = y;
    contour.m_fCurvature[j] = curvature;
    contour.m_fLengthWeight[j] = 1.0f;
}

TEST_F(DiagImagesTest, ContoursOfA4x4Engine) {
    M_RSST engine;
    HandEngine hand(engine, 4, 4);
    // Left half (x = 0, 1) is region 0, right half region 2.
    hand.region(0, {0, 1, 4, 5, 8, 9, 12, 13}, 0, 0, 0);
    hand.cold(0).m_iContour = 0;
    hand.region(2, {2, 3, 6, 7, 10, 11, 14, 15}, 0, 0, 0);
    hand.cold(2).m_iContour = 1;
    hand.link(0, 2);
    engine.allocateContours(2);
    engine.m_contourMap.allocateArray(4, 4);
    engine.m_contourMap.writeElement(3, 3, 77);             // cleared first
    addContourPixel(engine.m_pContours[0], 1, 0, 0.0625f);  // 0.0625 x 4080 = 255
    addContourPixel(engine.m_pContours[0], 1, 1, 0.05f);    // 204
    addContourPixel(engine.m_pContours[0], 0, 2, 0.01f);    // 40.8
    addContourPixel(engine.m_pContours[1], 2, 3, 0.5f);     // above 0.0625: 255
    addContourPixel(engine.m_pContours[1], 3, 1, 0.0f);

    testing::internal::CaptureStderr();
    engine.writeContours();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\nnlink=1\nm_uiNumberOfPixels=3\nm_uiNumberOfPixels=2");
    // Row after row: (0, y), (1, y), (2, y), (3, y).
    EXPECT_EQ(readFile("contours.ppm"), greymap(4, 4,
                                                {0, 255, 0, 0,  //
                                                 0, 204, 0, 0,  //
                                                 40, 0, 0, 0,   //
                                                 0, 0, 255, 0}));
    EXPECT_EQ(engine.m_pRegions[0].m_uiSize, 8u);
    EXPECT_EQ(engine.m_pRegions[2].m_uiSize, 8u);
}

TEST_F(DiagImagesTest, ContoursNeedTheContourMap) {
    M_RSST engine;
    HandEngine hand(engine, 4, 4);
    try {
        engine.writeContours();
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "T_Array::getPtr2Array( void ), Array has NOT been allocated!");
    }
    EXPECT_FALSE(exists("contours.ppm"));
}

TEST_F(DiagImagesTest, TableWriters) {
    M_RSST engine;
    engine.m_sWidth = 4;
    engine.m_sHeight = 4;  // 16 pixels
    // A 3 x 2 table, element (x, y) in column x.
    std::vector<unsigned int> columns[3] = {{16, 8}, {32, 263}, {0, 511}};
    unsigned int* table[3] = {columns[0].data(), columns[1].data(), columns[2].data()};
    EXPECT_EQ(engine.saveUCHARTableAsImage(table, 3, 2, "low.pgm"), 0);
    EXPECT_EQ(readFile("low.pgm"), greymap(3, 2, {16, 32, 0, 8, 7, 255}));
    // Scaled by 255 / 16: 255, 510 -> 254, 0 / 127.5 -> 127, 4191.6 -> 95, 8144.1 -> 208.
    EXPECT_EQ(engine.saveTableAsImage(table, 3, 2, "scaled.pgm"), 0);
    EXPECT_EQ(readFile("scaled.pgm"), greymap(3, 2, {255, 254, 0, 127, 95, 208}));
}

TEST_F(DiagImagesTest, TableWriterFailures) {
    M_RSST engine;
    unsigned int column[1] = {0};
    unsigned int* table[1] = {column};
    struct Case {
        int (M_RSST::*write)(unsigned int**, int, int, const char*);
        unsigned int** table;
        const char* path;
        const char* message;
    };
    const Case cases[] = {
        {&M_RSST::saveUCHARTableAsImage, nullptr, "a.pgm",
         "\nsaveUCHARTableAsImage, table pointer is NULL!!!"},
        {&M_RSST::saveUCHARTableAsImage, table, "no/such/a.pgm",
         "\nsaveUCHARTableAsImage, Open file failed!!!"},
        {&M_RSST::saveTableAsImage, nullptr, "a.pgm",
         "\nsaveTableAsImage(), table pointer is NULL!!!"},
        {&M_RSST::saveTableAsImage, table, "no/such/a.pgm",
         "\nsaveTableAsImage, Open file failed!!!"},
    };
    for (const Case& c : cases) {
        try {
            (engine.*c.write)(c.table, 1, 1, c.path);
            ADD_FAILURE() << "no exception for " << c.message;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    EXPECT_FALSE(exists("a.pgm"));
}

TEST(LuvToRgb, EntryColours) {
    struct Case {
        double l, u, v;
        int r, g, b;
    };
    const Case cases[] = {
        {0.0, 0.0, 0.0, 0, 0, 0},
        {0.0, 40.0, -30.0, 0, 0, 0},  // L* = 0 is black whatever the chroma
        {50.0, 0.0, 0.0, 119, 119, 119},
        {100.0, 0.0, 0.0, 255, 255, 255},
        {4.0, 0.0, 0.0, 22, 22, 22},  // below L* = 8, Y = 4 / 903.3: 255 x 0.004428^0.45
    };
    for (const Case& c : cases) {
        const Rgb8 rgb = luvToRgb8(c.l, c.u, c.v);
        EXPECT_EQ(rgb.r, c.r) << c.l << " " << c.u << " " << c.v;
        EXPECT_EQ(rgb.g, c.g) << c.l << " " << c.u << " " << c.v;
        EXPECT_EQ(rgb.b, c.b) << c.l << " " << c.u << " " << c.v;
    }
}

// writeRegionShades into a file of its own, read back as text.
std::string regionShades(M_RSST& engine, CLUVColorModel& model, int rows) {
    std::FILE* file = std::fopen("block.txt", "w");
    engine.writeRegionShades(file, &model, rows);
    std::fclose(file);
    return TuningDirTest::readFile("block.txt");
}

TEST_F(DiagImagesTest, StripOfASmallRegion) {
    M_RSST engine;
    engine.m_sWidth = 8;
    engine.m_sHeight = 8;
    CLUVColorModel model;
    model.appendColor(8, 50.0, 0.0, 0.0);
    model.updateDominantColors();
    // 8 of 64 pixels: 1200 x 8 / 64 + 1 = 151 grey columns, 1049 black.
    const std::string strip = pixels(151, 119, 119, 119) + pixels(1049, 0, 0, 0);
    EXPECT_EQ(regionShades(engine, model, 5),
              "\n\n" + strip + strip + "\n" + strip + strip + strip + pixels(1200, 0, 0, 0));
}

TEST_F(DiagImagesTest, StripsTakeTheNearestComponentFirst) {
    M_RSST engine;
    engine.m_sWidth = 8;
    engine.m_sHeight = 8;
    CLUVColorModel model;
    model.appendColor(8, 50.0, 0.0, 0.0);
    model.appendColor(16, 100.0, 0.0, 0.0);
    // Reference (8 x 50 + 16 x 100) / 24 = 83.3: white first (301 columns),
    // then grey (151). No dominant list: that strip is black.
    const std::string components =
        pixels(301, 255, 255, 255) + pixels(151, 119, 119, 119) + pixels(748, 0, 0, 0);
    const std::string black = pixels(1200, 0, 0, 0);
    EXPECT_EQ(regionShades(engine, model, 2), "\n\n" + components + "\n" + black + black);
}

TEST_F(DiagImagesTest, StripsDrawAtMost498Components) {
    M_RSST engine;
    engine.m_sWidth = 40;
    engine.m_sHeight = 40;  // 1600 pixels: one column per single-pixel component
    CLUVColorModel model;
    for (int i = 0; i < 500; ++i) {
        model.appendColor(1, 50.0, 0.0, 0.0);
    }
    const std::string components = pixels(498, 119, 119, 119) + pixels(702, 0, 0, 0);
    const std::string black = pixels(1200, 0, 0, 0);
    EXPECT_EQ(regionShades(engine, model, 2), "\n\n" + components + "\n" + black + black);
}

// A W x H engine where every pixel is its own region, each linked to the next
// pixel of its row, with a colour model of one component.
void singlePixelRegions(M_RSST& engine, HandEngine& hand, int width, int height) {
    const int n = width * height;
    for (int p = 0; p < n; ++p) {
        hand.region(p, {p}, 100.0 * (p % 2), 0.0, 0.0);
    }
    for (int p = 0; p < n; ++p) {
        if (p % width != width - 1) {
            hand.link(p, p + 1);
        }
    }
    engine.allocateLUVModels(n);
    engine.extractLUVModels();
}

TEST_F(DiagImagesTest, ShadesOf100RegionsCountEveryRowWritten) {
    M_RSST engine;
    HandEngine hand(engine, 10, 10);
    singlePixelRegions(engine, hand, 10, 10);
    ASSERT_EQ(engine.m_uiNumberOfRegions, 100u);
    EXPECT_EQ(engine.writeColorShades(), 0);
    // h = 100 + 1200 / 200 = 106 rows of strips per region plus one black row.
    const std::string text = readFile("shades.ppm");
    EXPECT_EQ(text.substr(0, 18), "P3\n1200 10700\n255\n");
    AsciiPnm picture;
    ASSERT_TRUE(readAsciiPnm("shades.ppm", picture, false));
    EXPECT_EQ(picture.height, 10700);
    EXPECT_EQ(engine.m_pRegions[57].m_uiSize, 1u);
}

TEST_F(DiagImagesTest, ShadesBlockLayout) {
    M_RSST engine;
    HandEngine hand(engine, 2, 1);
    singlePixelRegions(engine, hand, 2, 1);
    // n = 2: h = 2 + 1200 / 4 = 302 rows of strips, 151 of each list.
    EXPECT_EQ(engine.writeColorShades(), 0);
    const std::string black = pixels(1200, 0, 0, 0);
    // Each pixel is half of the image: 601 columns.
    auto block = [&](int grey) {
        const std::string strip = pixels(601, grey, grey, grey) + pixels(599, 0, 0, 0);
        std::string text = "\n\n";
        for (int i = 0; i < 151; ++i) {
            text += strip;
        }
        text += "\n";
        for (int i = 0; i < 151; ++i) {
            text += strip;
        }
        return text + black;
    };
    EXPECT_EQ(readFile("shades.ppm"), "P3\n1200 606\n255" + block(0) + block(255) + "\n");
    AsciiPnm picture;
    ASSERT_TRUE(readAsciiPnm("shades.ppm", picture));
    EXPECT_EQ(picture.samples[3 * 1200 * 303], 255) << "second block starts with white";
}

TEST_F(DiagImagesTest, ShadesFileThatCannotBeOpened) {
    M_RSST engine;
    HandEngine hand(engine, 2, 1);
    singlePixelRegions(engine, hand, 2, 1);
    std::filesystem::create_directory("shades.ppm");
    try {
        engine.writeColorShades();
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "\nM_RSST::writeColorShades(), Open file failed!!!");
    }
}

}  // namespace
