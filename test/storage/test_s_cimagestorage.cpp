/*
 * Checks what an S_CImageStorage stores, returns and raises in its RGB, YUV and HSV models, and
 * how roundingRule and clampingRule turn a double into a pel value. The message tests bring a new
 * storage into one State with prepare, run one operation and compare the text from messageOf,
 * where "" means that nothing was raised. The conversion tests use writePixelRgb or readPixelRgb
 * on one side and the model's own table on the other, so that an error in one direction cannot
 * hide behind the same error in the other.
 */
#include "storage/s_cimagestorage.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "messages.h"
#include "storage/pelrules.h"

namespace {

// Expected for COLOR_UNDEFINED as well as for kNotAModel.
const char* const kAllocModel =
    "S_CImageStorage::allocateStorage() -> primary color has NOT been specified!";
// The text names T_Array and not the storage: a negative extent is reported by the plane, and
// allocateStorage and the constructor let it through unchanged.
const char* const kWrongDims =
    "T_Array::allocateArray( short int width, short int heigth ) -> Allocation error! (wrong "
    "array dimensions)";
const char* const kRgbArray =
    "S_CImageStorage::getRgbArray() -> this color array is NOT from the primary type!";
const char* const kYuvArray =
    "S_CImageStorage::getYuvArray() -> this color array is NOT from the primary type!";
const char* const kHsvArray =
    "S_CImageStorage::getHsvArray() -> this color array is NOT from the primary type!";
// Without a valid model, reading and writing raise different texts, so the two need separate
// constants.
const char* const kReadModel =
    "S_CImageStorage::readPixelRgb(...) -> primary color model has NOT been specified!";
const char* const kWriteModel = "S_ColorImage -> primary color plane has NOT been specified!";
// The plane's refusals come in two wordings: readPixelRgb raises those naming getCPtr2Element,
// writePixelRgb those naming getPtr2Element.
const char* const kCGetNotAllocated =
    "T_Array::getCPtr2Element( short int x, short int y ) const, Array has NOT been allocated!";
const char* const kCGetCoords =
    "T_Array::getCPtr2Element( short int x, short int y ) const, Wrong pixel coordinates!";
const char* const kGetNotAllocated =
    "T_Array::getPtr2Element( short int x, short int y ), Array has NOT been allocated!";
const char* const kGetCoords =
    "T_Array::getPtr2Element( short int x, short int y ), Wrong pixel coordinates!";

// A model value that differs from COLOR_UNDEFINED and must still be refused.
const ColorModel kNotAModel = static_cast<ColorModel>(7);

// The states a storage can be found in when an operation is refused.
enum class State {
    Empty,         // never allocated
    InvalidModel,  // allocateStorage(4, 3, 7) failed: extents and model 7 recorded
    PlaneMissing,  // allocateStorage(-1, 3, COLOR_YUV) failed: a valid model, no plane
    Rgb,           // 3 x 2 in each model
    Yuv,
    Hsv,
};

// Expects a newly constructed storage. ASSERT_EQ works here because the function returns void;
// when it fails it leaves only prepare, and the calling test goes on with the storage as it is.
void prepare(S_CImageStorage& s, State state) {
    switch (state) {
        case State::Empty:
            break;
        case State::InvalidModel:
            // The failure is the set-up itself: the exception is caught by messageOf, and the
            // storage stays usable with the extents and the model it recorded.
            ASSERT_EQ(messageOf([&] { s.allocateStorage(4, 3, kNotAModel); }), kAllocModel);
            break;
        case State::PlaneMissing:
            ASSERT_EQ(messageOf([&] { s.allocateStorage(-1, 3, COLOR_YUV); }), kWrongDims);
            break;
        case State::Rgb:
            s.allocateStorage(3, 2, COLOR_RGB);
            break;
        case State::Yuv:
            s.allocateStorage(3, 2, COLOR_YUV);
            break;
        case State::Hsv:
            s.allocateStorage(3, 2, COLOR_HSV);
            break;
    }
}

// For cases where only the raised message matters; the values read are dropped.
void readRgb(const S_CImageStorage& s, short x, short y) {
    unsigned char r, g, b;
    s.readPixelRgb(x, y, r, g, b);
}

// One operation on a storage in a given state, with the message it must raise.
struct MessageCase {
    const char* name;
    State state;
    std::function<void(S_CImageStorage&)> op;
    const char* message;  // "" for an operation that must succeed
};

const MessageCase kMessageCases[] = {
    {"allocate model 7", State::Empty,
     [](S_CImageStorage& s) { s.allocateStorage(2, 2, kNotAModel); }, kAllocModel},
    {"allocate model 0", State::Rgb,
     [](S_CImageStorage& s) { s.allocateStorage(2, 2, COLOR_UNDEFINED); }, kAllocModel},
    {"allocate negative width", State::Empty,
     [](S_CImageStorage& s) { s.allocateStorage(-1, 3, COLOR_RGB); }, kWrongDims},
    {"allocate negative height", State::Rgb,
     [](S_CImageStorage& s) { s.allocateStorage(3, -1, COLOR_HSV); }, kWrongDims},
    {"allocate zero extents", State::Empty,
     [](S_CImageStorage& s) { s.allocateStorage(0, 0, COLOR_YUV); }, ""},
    {"rgb table of empty", State::Empty, [](S_CImageStorage& s) { s.getRgbArray(); }, kRgbArray},
    {"yuv table of empty", State::Empty, [](S_CImageStorage& s) { s.getYuvArray(); }, kYuvArray},
    {"hsv table of empty", State::Empty, [](S_CImageStorage& s) { s.getHsvArray(); }, kHsvArray},
    {"rgb table of rgb", State::Rgb, [](S_CImageStorage& s) { s.getRgbArray(); }, ""},
    {"yuv table of rgb", State::Rgb, [](S_CImageStorage& s) { s.getYuvArray(); }, kYuvArray},
    {"hsv table of rgb", State::Rgb, [](S_CImageStorage& s) { s.getHsvArray(); }, kHsvArray},
    {"rgb table of hsv", State::Hsv, [](S_CImageStorage& s) { s.getRgbArray(); }, kRgbArray},
    {"yuv table of yuv without plane", State::PlaneMissing,
     [](S_CImageStorage& s) { s.getYuvArray(); }, kYuvArray},
    {"read empty", State::Empty, [](S_CImageStorage& s) { readRgb(s, 0, 0); }, kReadModel},
    {"write empty", State::Empty, [](S_CImageStorage& s) { s.writePixelRgb(0, 0, 1, 2, 3); },
     kWriteModel},
    {"read model 7", State::InvalidModel, [](S_CImageStorage& s) { readRgb(s, 0, 0); }, kReadModel},
    {"write model 7", State::InvalidModel,
     [](S_CImageStorage& s) { s.writePixelRgb(0, 0, 1, 2, 3); }, kWriteModel},
    {"table of model 7", State::InvalidModel, [](S_CImageStorage& s) { s.getRgbArray(); },
     kRgbArray},
    // No plane and coordinates outside the recorded extents: the allocation
    // check speaks first.
    {"read without plane", State::PlaneMissing, [](S_CImageStorage& s) { readRgb(s, 5, 5); },
     kCGetNotAllocated},
    {"write without plane", State::PlaneMissing,
     [](S_CImageStorage& s) { s.writePixelRgb(5, 5, 1, 2, 3); }, kGetNotAllocated},
};

TEST(SCImageStorage, EveryMessageInItsOrder) {
    for (const MessageCase& c : kMessageCases) {
        // A new storage for each case, so that no case sees the plane or the model left by the one
        // before.
        S_CImageStorage s;
        prepare(s, c.state);
        EXPECT_EQ(messageOf([&] { c.op(s); }), c.message) << c.name;
    }
}

// Every pel of a 3 x 2 storage as read back in RGB.
std::string allPels(const S_CImageStorage& s) {
    std::string out;
    // The bounds are the extents prepare gives to Rgb, Yuv and Hsv. A smaller storage would make
    // readPixelRgb raise.
    for (short x = 0; x < 3; ++x) {
        for (short y = 0; y < 2; ++y) {
            unsigned char r, g, b;
            s.readPixelRgb(x, y, r, g, b);
            out += std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b) + ";";
        }
    }
    return out;
}

TEST(SCImageStorage, CoordinatesAreCheckedAgainstThePrimaryPlaneInEveryModel) {
    // Each pair breaks one bound by one step and keeps the other coordinate valid, so a check
    // missing on either side of either axis shows up. For 3 x 2, x = 3 and y = 2 are the first
    // values too large.
    const short bad[][2] = {{3, 0}, {0, 2}, {-1, 0}, {0, -1}};
    for (State state : {State::Rgb, State::Yuv, State::Hsv}) {
        S_CImageStorage s;
        prepare(s, state);
        // One pel differs from the rest, so the string compared below is not uniform. The values
        // are compared as read back before and after, not with 40, 50, 60, because the YUV and HSV
        // models may not return exactly what was written.
        s.writePixelRgb(2, 1, 40, 50, 60);
        const std::string before = allPels(s);
        for (const auto& xy : bad) {
            EXPECT_EQ(messageOf([&] { readRgb(s, xy[0], xy[1]); }), kCGetCoords)
                << xy[0] << "," << xy[1];
            EXPECT_EQ(messageOf([&] { s.writePixelRgb(xy[0], xy[1], 9, 9, 9); }), kGetCoords)
                << xy[0] << "," << xy[1];
        }
        // The refused writes changed nothing.
        EXPECT_EQ(allPels(s), before);
    }
}

TEST(SCImageStorage, NewStorageIsEmpty) {
    S_CImageStorage s;
    EXPECT_EQ(s.getWidth(), -1);
    EXPECT_EQ(s.getHeight(), -1);
    EXPECT_EQ(s.getColorModel(), COLOR_UNDEFINED);
}

// The new extents and model are recorded before the allocation fails, and they replace the old 5 x
// 5 HSV description. Callers must therefore not take valid-looking extents as proof of a plane;
// only deallocateStorage brings back -1, -1 and COLOR_UNDEFINED.
TEST(SCImageStorage, FailedAllocationKeepsExtentsAndModelButNoPlane) {
    S_CImageStorage s(5, 5, COLOR_HSV);
    EXPECT_EQ(messageOf([&] { s.allocateStorage(4, 3, kNotAModel); }), kAllocModel);
    EXPECT_EQ(s.getWidth(), 4);
    EXPECT_EQ(s.getHeight(), 3);
    EXPECT_EQ(s.getColorModel(), kNotAModel);
    EXPECT_EQ(messageOf([&] { s.getHsvArray(); }), kHsvArray);
    s.deallocateStorage();
    EXPECT_EQ(s.getWidth(), -1);
    EXPECT_EQ(s.getHeight(), -1);
    EXPECT_EQ(s.getColorModel(), COLOR_UNDEFINED);
}

// The constructor allocates too and has no other way to report a failure, so the exception must
// leave it with the same text as from allocateStorage.
TEST(SCImageStorage, ConstructorPassesAllocationFailuresOn) {
    EXPECT_EQ(messageOf([] { S_CImageStorage s(2, -1, COLOR_RGB); }), kWrongDims);
    EXPECT_EQ(messageOf([] { S_CImageStorage s(2, 2, kNotAModel); }), kAllocModel);
}

TEST(SCImageStorage, ReallocationInAnotherModelReleasesTheOldPlane) {
    S_CImageStorage s(6, 6, COLOR_YUV);
    s.writePixelRgb(1, 1, 10, 20, 30);
    // The pel written above lies inside the new extents as well, at (1, 1). Were any of the old
    // content carried over, the sum of zero expected below would fail there.
    s.allocateStorage(4, 3, COLOR_RGB);
    EXPECT_EQ(messageOf([&] { s.getYuvArray(); }), kYuvArray);
    EXPECT_EQ(s.getWidth(), 4);
    EXPECT_EQ(s.getHeight(), 3);
    E_RgbPel** table = s.getRgbArray();
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 3; ++y) {
            EXPECT_EQ(table[x][y].r + table[x][y].g + table[x][y].b, 0);
        }
    }
}

TEST(SCImageStorage, RgbWriteReadsBackUnchanged) {
    S_CImageStorage s(4, 3, COLOR_RGB);
    // Three different values at the last element: swapped components or swapped coordinates would
    // be noticed.
    s.writePixelRgb(3, 2, 200, 1, 77);
    unsigned char r, g, b;
    s.readPixelRgb(3, 2, r, g, b);
    EXPECT_EQ(r, 200);
    EXPECT_EQ(g, 1);
    EXPECT_EQ(b, 77);
    // Element (x, y) is table[x][y], and its neighbours stay untouched.
    E_RgbPel** table = s.getRgbArray();
    EXPECT_EQ(table[3][2].r, 200);
    EXPECT_EQ(table[3][1].r, 0);
    EXPECT_EQ(table[2][2].r, 0);
}

// Three components in the order of the model they belong to: r, g, b or y, u, v or h, s, v.
struct Triple {
    int a, b, c;
};

// Shared by the YUV and the HSV tests. In the write tests rgb is the input and yuv the expected
// pel; in the read tests yuv is the stored pel and rgb the expected result. For HSV the member yuv
// holds h, s, v.
struct YuvWriteCase {
    Triple rgb;
    Triple yuv;
};

// U and V are centred on 128, and B adds half its value to U: blue 1 gives 128.5, stored as 128,
// and blue 3 gives 129.5, stored as 129. Rounding halves to even would give 130 for the second,
// and rounding them up 129 for the first. Pure red shows the upper end, where V = 128 + 127.5 =
// 255.5 must be stored as 255.
TEST(SCImageStorage, YuvWritesRoundHalvesDown) {
    const YuvWriteCase cases[] = {
        {{0, 0, 0}, {0, 128, 128}},
        {{255, 255, 255}, {255, 128, 128}},
        {{255, 0, 0}, {76, 85, 255}},
        {{0, 0, 255}, {29, 255, 107}},
        {{200, 100, 50}, {124, 86, 182}},
        // U = 128.5 and 129.5, V = 129.5: halves go down whatever their parity.
        {{0, 0, 1}, {0, 128, 128}},
        {{0, 0, 3}, {0, 129, 128}},
        {{3, 0, 0}, {1, 127, 129}},
    };
    // All cases write the same single pel, so each write must replace all three components.
    S_CImageStorage s(1, 1, COLOR_YUV);
    for (const YuvWriteCase& c : cases) {
        s.writePixelRgb(0, 0, c.rgb.a, c.rgb.b, c.rgb.c);
        const E_YuvPel& pel = s.getYuvArray()[0][0];
        EXPECT_EQ(pel.y, c.yuv.a) << c.rgb.a << "," << c.rgb.b << "," << c.rgb.c;
        EXPECT_EQ(pel.u, c.yuv.b) << c.rgb.a << "," << c.rgb.b << "," << c.rgb.c;
        EXPECT_EQ(pel.v, c.yuv.c) << c.rgb.a << "," << c.rgb.b << "," << c.rgb.c;
    }
}

// Reading uses another rule than writing: the fraction is cut off, not rounded. Pel 76, 85, 255
// gives R = 254.75 and so 254, which means that the 255, 0, 0 it was written from does not come
// back exactly.
TEST(SCImageStorage, YuvReadsClampAndTruncate) {
    const YuvWriteCase cases[] = {
        // R = 254.75 is truncated, G and B slightly below 0 give 0.
        {{254, 0, 0}, {76, 85, 255}},
        {{128, 128, 128}, {128, 128, 128}},
        // R = 433.75 gives 255, G = 163.95 gives 163.
        {{255, 163, 255}, {255, 128, 255}},
        // R = -180.16 gives 0.
        {{0, 91, 0}, {0, 128, 0}},
    };
    S_CImageStorage s(2, 1, COLOR_YUV);
    for (const YuvWriteCase& c : cases) {
        // The pel is set through the table, past the conversion of writePixelRgb, so that the
        // cases can hold combinations whose RGB values fall outside 0 to 255. Element [1][0] is
        // the one readPixelRgb reaches as (1, 0).
        E_YuvPel& pel = s.getYuvArray()[1][0];
        pel.y = c.yuv.a;
        pel.u = c.yuv.b;
        pel.v = c.yuv.c;
        unsigned char r, g, b;
        s.readPixelRgb(1, 0, r, g, b);
        EXPECT_EQ(r, c.rgb.a) << c.yuv.a << "," << c.yuv.b << "," << c.yuv.c;
        EXPECT_EQ(g, c.rgb.b) << c.yuv.a << "," << c.yuv.b << "," << c.yuv.c;
        EXPECT_EQ(b, c.rgb.c) << c.yuv.a << "," << c.yuv.b << "," << c.yuv.c;
    }
}

// V is the largest component and S the plain difference between largest and smallest, not a ratio.
// For 200, 100, 50 that is V = 200, S = 150 and H = 60 * (100 - 50) / 150 = 20. A negative hue is
// rounded first and then moved up by 360: 255, 0, 128 gives 60 * (0 - 128) / 255 = -30.1, then
// -30, then 330.
TEST(SCImageStorage, HsvWritesStoreWholeDegreesAndTheSpread) {
    const YuvWriteCase cases[] = {
        {{255, 0, 0}, {0, 255, 255}},
        {{0, 255, 0}, {120, 255, 255}},
        {{0, 0, 255}, {240, 255, 255}},
        {{255, 0, 128}, {330, 255, 255}},
        {{200, 100, 50}, {20, 150, 200}},
        // H = 7.5 rounds down to 7; H = -7.5 gives -7, stored as 353.
        {{8, 1, 0}, {7, 8, 8}},
        {{8, 0, 1}, {353, 8, 8}},
        // Ties: R wins over G and B, G over B.
        {{255, 255, 0}, {60, 255, 255}},
        {{0, 255, 255}, {180, 255, 255}},
    };
    S_CImageStorage s(1, 2, COLOR_HSV);
    for (const YuvWriteCase& c : cases) {
        s.writePixelRgb(0, 1, c.rgb.a, c.rgb.b, c.rgb.c);
        const E_HsvPel& pel = s.getHsvArray()[0][1];
        EXPECT_EQ(pel.h, c.yuv.a) << c.rgb.a << "," << c.rgb.b << "," << c.rgb.c;
        EXPECT_EQ(pel.s, c.yuv.b) << c.rgb.a << "," << c.rgb.b << "," << c.rgb.c;
        EXPECT_EQ(pel.v, c.yuv.c) << c.rgb.a << "," << c.rgb.b << "," << c.rgb.c;
    }
    // Grey has a spread of 0, by which the hue formula would divide. The hue is therefore left
    // open here, apart from staying below 360.
    s.writePixelRgb(0, 1, 77, 77, 77);
    const E_HsvPel& grey = s.getHsvArray()[0][1];
    EXPECT_LT(grey.h, 360);
    EXPECT_EQ(grey.s, 0);
    EXPECT_EQ(grey.v, 77);
}

// The largest component is V and the smallest V - S. For 20, 150, 200 that gives 200 and 50, and
// the middle one lies 20/60 of the way up: 50 + 150 * 20 / 60 = 100.
TEST(SCImageStorage, HsvReadsInvertTheWrite) {
    const YuvWriteCase cases[] = {
        // b = 255 * 0.5 = 127.5 rounds down.
        {{255, 0, 127}, {330, 255, 255}},
        {{200, 100, 50}, {20, 150, 200}},
        // Grey: the hue is not looked at.
        {{77, 77, 77}, {123, 0, 77}},
        {{77, 77, 77}, {0, 0, 77}},
        // A stored 360 reads like 0.
        {{200, 100, 100}, {360, 100, 200}},
        {{200, 100, 100}, {0, 100, 200}},
    };
    S_CImageStorage s(1, 1, COLOR_HSV);
    for (const YuvWriteCase& c : cases) {
        E_HsvPel& pel = s.getHsvArray()[0][0];
        pel.h = c.yuv.a;
        pel.s = c.yuv.b;
        pel.v = c.yuv.c;
        unsigned char r, g, b;
        s.readPixelRgb(0, 0, r, g, b);
        EXPECT_EQ(r, c.rgb.a) << c.yuv.a << "," << c.yuv.b << "," << c.yuv.c;
        EXPECT_EQ(g, c.rgb.b) << c.yuv.a << "," << c.yuv.b << "," << c.yuv.c;
        EXPECT_EQ(b, c.rgb.c) << c.yuv.a << "," << c.yuv.b << "," << c.yuv.c;
    }
    // Through a write: 255, 0, 128 comes back as 255, 0, 127.
    s.writePixelRgb(0, 0, 255, 0, 128);
    unsigned char r, g, b;
    s.readPixelRgb(0, 0, r, g, b);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 0);
    // The loss comes from keeping whole degrees: the hue of -30.1 is stored as 330, exactly half
    // way through its sector, and 127.5 rounds down.
    EXPECT_EQ(b, 127);
}

TEST(PelRules, RoundingRuleRoundsHalvesDownAndClampsTheEnds) {
    const struct {
        double value;
        int expected;
    } cases[] = {{12.5, 12},   {12.51, 13}, {0.5, 0},  {254.5, 254}, {254.6, 255}, {255.0, 255},
                 {300.0, 255}, {0.0, 0},    {-0.7, 0}, {-12.0, 0},   {7.49, 7}};
    for (const auto& c : cases) {
        EXPECT_EQ(roundingRule(c.value), c.expected) << c.value;
    }
}

TEST(PelRules, ClampingRuleTruncatesInsideTheRange) {
    const struct {
        double value;
        int expected;
    } cases[] = {{254.9, 254},  {12.99, 12}, {255.0, 255}, {255.5, 255},
                 {433.75, 255}, {0.0, 0},    {-0.1, 0},    {-180.0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(clampingRule(c.value), c.expected) << c.value;
    }
}

}  // namespace
