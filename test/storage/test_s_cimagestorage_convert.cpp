#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "messages.h"
#include "storage/s_cimagestorage.h"

namespace {

const char* const kReadRgbModel =
    "S_CImageStorage::readPixelRgb(...) -> primary color model has NOT been specified!";
const char* const kReadYuvModel =
    "S_CImageStorage::readPixelYuv(...) -> primary color model has NOT been specified!";
const char* const kReadHsvModel =
    "S_CImageStorage::readPixelHsv(...) -> primary color model has NOT been specified!";
const char* const kAllocModel =
    "S_CImageStorage::allocateStorage() -> primary color has NOT been specified!";
const char* const kWrongDims =
    "T_Array::allocateArray( short int width, short int heigth ) -> Allocation error! (wrong "
    "array dimensions)";
const char* const kCGetNotAllocated =
    "T_Array::getCPtr2Element( short int x, short int y ) const, Array has NOT been allocated!";
const char* const kCGetCoords =
    "T_Array::getCPtr2Element( short int x, short int y ) const, Wrong pixel coordinates!";
const char* const kHsvArray =
    "S_CImageStorage::getHsvArray() -> this color array is NOT from the primary type!";

const ColorModel kNotAModel = static_cast<ColorModel>(7);
const ColorModel kModels[] = {COLOR_RGB, COLOR_YUV, COLOR_HSV};

// Three components of a pel in any model (h, s, v for HSV).
struct Pel {
    int a, b, c;
    bool operator==(const Pel& o) const { return a == o.a && b == o.b && c == o.c; }
};

std::ostream& operator<<(std::ostream& os, const Pel& p) {
    return os << "(" << p.a << ", " << p.b << ", " << p.c << ")";
}

// Writes the stored fields of pel (x, y) directly into the primary plane.
void setStored(S_CImageStorage& s, short x, short y, const Pel& p) {
    switch (s.getColorModel()) {
        case COLOR_RGB:
            s.getRgbArray()[x][y] =
                E_RgbPel{static_cast<unsigned char>(p.a), static_cast<unsigned char>(p.b),
                         static_cast<unsigned char>(p.c)};
            break;
        case COLOR_YUV:
            s.getYuvArray()[x][y] =
                E_YuvPel{static_cast<unsigned char>(p.a), static_cast<unsigned char>(p.b),
                         static_cast<unsigned char>(p.c)};
            break;
        default:
            s.getHsvArray()[x][y] =
                E_HsvPel{static_cast<unsigned short>(p.a), static_cast<unsigned char>(p.b),
                         static_cast<unsigned char>(p.c)};
            break;
    }
}

Pel getStored(S_CImageStorage& s, short x, short y) {
    switch (s.getColorModel()) {
        case COLOR_RGB: {
            const E_RgbPel& p = s.getRgbArray()[x][y];
            return {p.r, p.g, p.b};
        }
        case COLOR_YUV: {
            const E_YuvPel& p = s.getYuvArray()[x][y];
            return {p.y, p.u, p.v};
        }
        default: {
            const E_HsvPel& p = s.getHsvArray()[x][y];
            return {p.h, p.s, p.v};
        }
    }
}

Pel readAs(const S_CImageStorage& s, short x, short y, ColorModel model) {
    switch (model) {
        case COLOR_RGB: {
            unsigned char r, g, b;
            s.readPixelRgb(x, y, r, g, b);
            return {r, g, b};
        }
        case COLOR_YUV: {
            unsigned char yy, u, v;
            s.readPixelYuv(x, y, yy, u, v);
            return {yy, u, v};
        }
        default: {
            unsigned short h;
            unsigned char sat, v;
            s.readPixelHsv(x, y, h, sat, v);
            return {h, sat, v};
        }
    }
}

struct PairCase {
    ColorModel stored;
    Pel pel;
    Pel asRgb, asYuv, asHsv;
};

// Rows cover the three stored models; the reads and copies into each model
// make all nine pairs. Two-step conversions pass through 8-bit RGB.
const PairCase kPairs[] = {
    {COLOR_RGB, {255, 0, 128}, {255, 0, 128}, {91, 149, 245}, {330, 255, 255}},
    {COLOR_RGB, {200, 100, 50}, {200, 100, 50}, {124, 86, 182}, {20, 150, 200}},
    // Through RGB (254, 0, 0).
    {COLOR_YUV, {76, 85, 255}, {254, 0, 0}, {76, 85, 255}, {0, 254, 254}},
    // Through RGB (200, 99, 49), not the (200, 100, 50) it was written from.
    {COLOR_YUV, {124, 86, 182}, {200, 99, 49}, {124, 86, 182}, {20, 151, 200}},
    // Through RGB (255, 0, 127): differs from the direct (91, 149, 245).
    {COLOR_HSV, {330, 255, 255}, {255, 0, 127}, {91, 148, 245}, {330, 255, 255}},
    // Grey: the first step gives (v, v, v); the copy keeps the hue.
    {COLOR_HSV, {0, 0, 77}, {77, 77, 77}, {77, 128, 128}, {0, 0, 77}},
    {COLOR_HSV, {123, 0, 77}, {77, 77, 77}, {77, 128, 128}, {123, 0, 77}},
    {COLOR_HSV, {360, 100, 200}, {200, 100, 100}, {130, 111, 178}, {360, 100, 200}},
};

Pel expected(const PairCase& c, ColorModel model) {
    return model == COLOR_RGB ? c.asRgb : model == COLOR_YUV ? c.asYuv : c.asHsv;
}

TEST(ColorConversion, ReadsCoverAllNinePairs) {
    for (const PairCase& c : kPairs) {
        S_CImageStorage s(2, 3, c.stored);
        setStored(s, 1, 2, c.pel);
        for (ColorModel model : kModels) {
            EXPECT_EQ(readAs(s, 1, 2, model), expected(c, model))
                << "stored " << c.stored << " " << c.pel << " read as " << model;
        }
        // The neighbouring zero pel is not touched by the reads.
        EXPECT_EQ(getStored(s, 0, 2), (Pel{0, 0, 0}));
    }
}

TEST(ColorConversion, CopyFromConvertsEveryPelIntoTheRequestedModel) {
    for (const PairCase& c : kPairs) {
        S_CImageStorage source(2, 3, c.stored);
        setStored(source, 1, 2, c.pel);
        for (ColorModel model : kModels) {
            S_CImageStorage dest;
            dest.copyFrom(&source, model);
            ASSERT_EQ(dest.getColorModel(), model);
            ASSERT_EQ(dest.getWidth(), 2);
            ASSERT_EQ(dest.getHeight(), 3);
            EXPECT_EQ(getStored(dest, 1, 2), expected(c, model))
                << "stored " << c.stored << " " << c.pel << " copied into " << model;
            // A zero source pel goes through the same conversion.
            EXPECT_EQ(getStored(dest, 0, 0), readAs(source, 0, 0, model));
        }
        EXPECT_EQ(getStored(source, 1, 2), c.pel);
    }
}

TEST(ColorConversion, ReadsDispatchOnTheModelBeforeTouchingAPlane) {
    S_CImageStorage empty;
    S_CImageStorage invalid;
    EXPECT_EQ(messageOf([&] { invalid.allocateStorage(2, 2, kNotAModel); }), kAllocModel);
    S_CImageStorage noPlane;  // a valid model recorded, no plane
    EXPECT_EQ(messageOf([&] { noPlane.allocateStorage(-1, 2, COLOR_HSV); }), kWrongDims);
    const struct {
        ColorModel requested;
        const char* modelMessage;
    } reads[] = {{COLOR_YUV, kReadYuvModel}, {COLOR_HSV, kReadHsvModel}};
    for (const auto& r : reads) {
        EXPECT_EQ(messageOf([&] { readAs(empty, 0, 0, r.requested); }), r.modelMessage);
        EXPECT_EQ(messageOf([&] { readAs(invalid, 0, 0, r.requested); }), r.modelMessage);
        EXPECT_EQ(messageOf([&] { readAs(noPlane, 9, 9, r.requested); }), kCGetNotAllocated);
    }
}

TEST(ColorConversion, ReadsCheckCoordinatesAgainstThePrimaryPlane) {
    const short bad[][2] = {{3, 0}, {0, 2}, {-1, 0}, {0, -1}};
    for (ColorModel stored : kModels) {
        S_CImageStorage s(3, 2, stored);
        for (ColorModel requested : kModels) {
            EXPECT_EQ(messageOf([&] { readAs(s, 2, 1, requested); }), "");
            for (const auto& xy : bad) {
                EXPECT_EQ(messageOf([&] { readAs(s, xy[0], xy[1], requested); }), kCGetCoords)
                    << stored << " as " << requested << " at " << xy[0] << "," << xy[1];
            }
        }
    }
}

TEST(ColorConversion, CopyFromReallocatesToTheSourceExtentsAndModel) {
    S_CImageStorage source(3, 2, COLOR_RGB);
    for (short x = 0; x < 3; ++x) {
        for (short y = 0; y < 2; ++y) {
            source.writePixelRgb(x, y, 10 * x, 10 * y, 7);
        }
    }
    S_CImageStorage dest(10, 10, COLOR_HSV);
    dest.copyFrom(&source, COLOR_RGB);
    EXPECT_EQ(dest.getWidth(), 3);
    EXPECT_EQ(dest.getHeight(), 2);
    EXPECT_EQ(dest.getColorModel(), COLOR_RGB);
    EXPECT_EQ(messageOf([&] { dest.getHsvArray(); }), kHsvArray);
    for (short x = 0; x < 3; ++x) {
        for (short y = 0; y < 2; ++y) {
            EXPECT_EQ(getStored(dest, x, y), (Pel{10 * x, 10 * y, 7}));
        }
    }
    // Same model, other extents: reallocated as well.
    S_CImageStorage wide(4, 2, COLOR_RGB);
    wide.copyFrom(&source, COLOR_RGB);
    EXPECT_EQ(wide.getWidth(), 3);
    EXPECT_EQ(getStored(wide, 2, 1), (Pel{20, 10, 7}));
}

TEST(ColorConversion, CopyFromKeepsAMatchingPlaneAndReproducesEveryPel) {
    S_CImageStorage source(2, 2, COLOR_HSV);
    setStored(source, 0, 0, {123, 0, 77});  // grey with a hue of its own
    setStored(source, 0, 1, {330, 255, 255});
    setStored(source, 1, 0, {20, 150, 200});
    setStored(source, 1, 1, {360, 100, 200});
    S_CImageStorage dest(2, 2, COLOR_HSV);
    E_HsvPel** before = dest.getHsvArray();
    setStored(dest, 1, 1, {5, 5, 5});
    dest.copyFrom(&source, COLOR_HSV);
    EXPECT_EQ(dest.getHsvArray(), before);
    for (short x = 0; x < 2; ++x) {
        for (short y = 0; y < 2; ++y) {
            EXPECT_EQ(getStored(dest, x, y), getStored(source, x, y));
        }
    }
}

TEST(ColorConversion, CopyFromFailuresInTheirOrder) {
    S_CImageStorage source(2, 2, COLOR_RGB);
    S_CImageStorage empty;
    S_CImageStorage dest(3, 3, COLOR_YUV);
    EXPECT_EQ(messageOf([&] { dest.copyFrom(&source, COLOR_UNDEFINED); }), kAllocModel);
    EXPECT_EQ(messageOf([&] { dest.copyFrom(&source, static_cast<ColorModel>(4)); }), kAllocModel);
    EXPECT_EQ(messageOf([&] { dest.copyFrom(&empty, COLOR_RGB); }), kWrongDims);

    // A source of no model fails at its first pel, after the reallocation.
    S_CImageStorage invalid;
    EXPECT_EQ(messageOf([&] { invalid.allocateStorage(2, 2, kNotAModel); }), kAllocModel);
    S_CImageStorage other(5, 5, COLOR_RGB);
    EXPECT_EQ(messageOf([&] { other.copyFrom(&invalid, COLOR_HSV); }), kReadHsvModel);
    EXPECT_EQ(other.getColorModel(), COLOR_HSV);
    EXPECT_EQ(other.getWidth(), 2);
    EXPECT_EQ(getStored(other, 1, 1), (Pel{0, 0, 0}));

    // With a matching plane kept, the failed copy leaves its contents in place.
    S_CImageStorage kept(2, 2, COLOR_RGB);
    setStored(kept, 0, 0, {1, 2, 3});
    EXPECT_EQ(messageOf([&] { kept.copyFrom(&invalid, COLOR_RGB); }), kReadRgbModel);
    EXPECT_EQ(getStored(kept, 0, 0), (Pel{1, 2, 3}));

    // A source without pels is never read, so its missing model goes unnoticed.
    S_CImageStorage noPels;
    EXPECT_EQ(messageOf([&] { noPels.allocateStorage(0, 3, kNotAModel); }), kAllocModel);
    EXPECT_EQ(messageOf([&] { dest.copyFrom(&noPels, COLOR_YUV); }), "");
    EXPECT_EQ(dest.getWidth(), 0);
    EXPECT_EQ(dest.getHeight(), 3);
    EXPECT_EQ(dest.getColorModel(), COLOR_YUV);
}

}  // namespace
