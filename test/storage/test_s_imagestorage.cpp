/*
 * Checks that an S_ImageStorage holds one plane of one element type at a time, hands out the table
 * of that type only, and converts elements in copyFrom. The helpers fetch, readAsDouble and store
 * choose the typed getter at run time, so that one loop can cover the five types. Values travel as
 * double between the case tables and the planes, which loses nothing for these types. The copyFrom
 * tests cover its failures, the conversion for each pair of types, and when the destination keeps
 * or replaces its plane.
 */
#include "storage/s_imagestorage.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include "messages.h"

namespace {

// Expected when a type outside kTypes is asked for, both in allocateStorage and as the target of
// copyFrom, and also when copyFrom reads an element from a source of such a type.
const char* const kNoType = "S_ColorImage -> primary color plane has NOT been specified!";
// Expected from a get...Array whose type is not the one held, and from all five when there is no
// plane.
const char* const kNoPlane = "S_ImageStorage -> this image type has NOT been alocated!";
const char* const kWrongDims =
    "T_Array::allocateArray( short int width, short int heigth ) -> Allocation error! (wrong "
    "array dimensions)";

// TYPE_UNDEFINED is left out on purpose: expectOnlyPlane relies on it matching no entry, so that
// passing it demands a refusal from every getter.
const PrimaryType kTypes[] = {TYPE_UCHAR, TYPE_SHORT, TYPE_FLOAT, TYPE_INT, TYPE_DOUBLE};

// Fetches the table of the given type; raises like the get...Array it calls.
void fetch(S_ImageStorage& s, PrimaryType type) {
    // The default branch stands for TYPE_DOUBLE; callers pass only values from kTypes.
    switch (type) {
        case TYPE_UCHAR:
            s.getUCharArray();
            break;
        case TYPE_SHORT:
            s.getShortArray();
            break;
        case TYPE_FLOAT:
            s.getFloatArray();
            break;
        case TYPE_INT:
            s.getIntArray();
            break;
        default:
            s.getDoubleArray();
            break;
    }
}

// Every get...Array but the one of `type` raises; that one succeeds unless
// the storage holds no plane at all (type TYPE_UNDEFINED).
void expectOnlyPlane(S_ImageStorage& s, PrimaryType type) {
    for (PrimaryType t : kTypes) {
        EXPECT_EQ(messageOf([&] { fetch(s, t); }), t == type ? "" : kNoPlane) << t;
    }
}

// A double holds every unsigned char, short, float and 32-bit int exactly, so the callers may
// compare with EXPECT_EQ and need no tolerance. A storage without a plane ends in the default
// branch, where getDoubleArray raises.
double readAsDouble(S_ImageStorage& s, short x, short y) {
    switch (s.getPrimaryType()) {
        case TYPE_UCHAR:
            return s.getUCharArray()[x][y];
        case TYPE_SHORT:
            return s.getShortArray()[x][y];
        case TYPE_FLOAT:
            return s.getFloatArray()[x][y];
        case TYPE_INT:
            return s.getIntArray()[x][y];
        default:
            return s.getDoubleArray()[x][y];
    }
}

// Stores v (exactly representable in the storage's type) at (x, y).
void store(S_ImageStorage& s, short x, short y, double v) {
    switch (s.getPrimaryType()) {
        case TYPE_UCHAR:
            // Converting a double that does not fit is undefined behaviour for the integer types,
            // so inputs must lie within the range of the storage's type, here 0 to 255.
            s.getUCharArray()[x][y] = static_cast<unsigned char>(v);
            break;
        case TYPE_SHORT:
            s.getShortArray()[x][y] = static_cast<short>(v);
            break;
        case TYPE_FLOAT:
            // An input such as 0.1 is rounded to the nearest float here, which is why kConversions
            // expects double(0.1f) and not 0.1 for it.
            s.getFloatArray()[x][y] = static_cast<float>(v);
            break;
        case TYPE_INT:
            s.getIntArray()[x][y] = static_cast<int>(v);
            break;
        default:
            s.getDoubleArray()[x][y] = v;
            break;
    }
}

TEST(SImageStorage, EachTableOnlyForItsOwnType) {
    for (PrimaryType type : kTypes) {
        S_ImageStorage s(5, 4, type);
        EXPECT_EQ(s.getWidth(), 5);
        EXPECT_EQ(s.getHeight(), 4);
        EXPECT_EQ(s.getPrimaryType(), type);
        expectOnlyPlane(s, type);
    }
    S_ImageStorage s(5, 4, TYPE_INT);
    int** table = s.getIntArray();
    // 5 blocks of 4 ints, all writable.
    for (int x = 0; x < 5; ++x) {
        for (int y = 0; y < 4; ++y) {
            // Within these extents 10 * x + y differs for every element, so blocks that overlapped
            // would overwrite each other's values. The last one is 43.
            table[x][y] = 10 * x + y;
        }
    }
    EXPECT_EQ(s.getIntArray()[4][3], 43);
}

TEST(SImageStorage, NewAndReleasedStoragesHoldNoPlane) {
    S_ImageStorage s;
    EXPECT_EQ(s.getWidth(), -1);
    EXPECT_EQ(s.getHeight(), -1);
    EXPECT_EQ(s.getPrimaryType(), TYPE_UNDEFINED);
    expectOnlyPlane(s, TYPE_UNDEFINED);
    s.allocateStorage(3, 3, TYPE_DOUBLE);
    s.deallocateStorage();
    EXPECT_EQ(s.getWidth(), -1);
    EXPECT_EQ(s.getHeight(), -1);
    EXPECT_EQ(s.getPrimaryType(), TYPE_UNDEFINED);
    expectOnlyPlane(s, TYPE_UNDEFINED);
}

TEST(SImageStorage, FailedAllocationsKeepTheExtentsAndNoPlane) {
    const struct {
        // The type is kept as an int so that the table can hold 9 and 0, and is cast when used.
        short width, height;
        int type;
        const char* message;
    } cases[] = {
        {5, 4, 9, kNoType},
        {5, 4, 0, kNoType},
        {-1, 4, TYPE_INT, kWrongDims},
        {5, -1, TYPE_UCHAR, kWrongDims},
    };
    for (const auto& c : cases) {
        // Starts with a float plane, because a failed allocation must also drop the plane that was
        // there before.
        S_ImageStorage s(2, 2, TYPE_FLOAT);
        const PrimaryType type = static_cast<PrimaryType>(c.type);
        EXPECT_EQ(messageOf([&] { s.allocateStorage(c.width, c.height, type); }), c.message)
            << c.type;
        // The extents are those of the refused request, even when one is -1, and no longer 2 x 2.
        EXPECT_EQ(s.getWidth(), c.width);
        EXPECT_EQ(s.getHeight(), c.height);
        expectOnlyPlane(s, TYPE_UNDEFINED);
        EXPECT_EQ(messageOf([&] { S_ImageStorage t(c.width, c.height, type); }), c.message);
    }
}

// The order of the checks is visible to callers: target type first, then the extents during
// reallocation, then the source's type with the first element. A failure in the last step comes
// after the destination has lost its old plane.
TEST(SImageStorage, CopyFromFailuresInTheirOrder) {
    S_ImageStorage source(2, 2, TYPE_INT);
    S_ImageStorage empty;
    S_ImageStorage noType;  // 2 x 2 recorded, type 9, no plane
    EXPECT_EQ(messageOf([&] { noType.allocateStorage(2, 2, static_cast<PrimaryType>(9)); }),
              kNoType);
    S_ImageStorage noPels;  // 0 x 3 recorded, type 9
    EXPECT_EQ(messageOf([&] { noPels.allocateStorage(0, 3, static_cast<PrimaryType>(9)); }),
              kNoType);

    S_ImageStorage dest(4, 4, TYPE_SHORT);
    EXPECT_EQ(messageOf([&] { dest.copyFrom(&source, TYPE_UNDEFINED); }), kNoType);
    EXPECT_EQ(messageOf([&] { dest.copyFrom(&source, static_cast<PrimaryType>(6)); }), kNoType);
    // An empty source has the extents -1 x -1, and reallocating to those is what fails.
    EXPECT_EQ(messageOf([&] { dest.copyFrom(&empty, TYPE_INT); }), kWrongDims);

    // The source's type is checked per element, after the reallocation.
    EXPECT_EQ(messageOf([&] { dest.copyFrom(&noType, TYPE_DOUBLE); }), kNoType);
    // The destination was 4 x 4 of shorts; it now has the source's extents and the target type,
    // although the copy raised.
    EXPECT_EQ(dest.getWidth(), 2);
    EXPECT_EQ(dest.getHeight(), 2);
    expectOnlyPlane(dest, TYPE_DOUBLE);

    // Without elements the source's type is never looked at.
    EXPECT_EQ(messageOf([&] { dest.copyFrom(&noPels, TYPE_UCHAR); }), "");
    EXPECT_EQ(dest.getWidth(), 0);
    EXPECT_EQ(dest.getHeight(), 3);
    expectOnlyPlane(dest, TYPE_UCHAR);
}

// Inputs are stored in the type from and results compared as double. Integer targets keep the low
// bits: 65537 - 65536 = 1 and 40000 - 65536 = -25536 as short, 300 - 256 = 44 as unsigned char,
// and -2.9 becomes -2 and then 254. Float targets round to the nearest value they can hold:
// 16777217 becomes 16777216. The 25 rows cover every pair of the five types, so a new type needs
// rows in both directions.
struct ConversionCase {
    PrimaryType from;
    PrimaryType to;
    double in[3];
    double out[3];
};

// Nothing clamps: integers keep their low bits, reals are truncated toward
// zero to a 32-bit integer first.
const ConversionCase kConversions[] = {
    {TYPE_DOUBLE, TYPE_SHORT, {2.9, -2.9, 65537.0}, {2, -2, 1}},
    {TYPE_DOUBLE, TYPE_UCHAR, {2.9, -2.9, 65537.0}, {2, 254, 1}},
    {TYPE_FLOAT, TYPE_UCHAR, {300.7, -1.0, 255.9}, {44, 255, 255}},
    {TYPE_SHORT, TYPE_UCHAR, {-1, 300, 255}, {255, 44, 255}},
    {TYPE_INT, TYPE_UCHAR, {256, -1, 511}, {0, 255, 255}},
    {TYPE_UCHAR, TYPE_UCHAR, {0, 128, 255}, {0, 128, 255}},
    {TYPE_UCHAR, TYPE_SHORT, {0, 200, 255}, {0, 200, 255}},
    {TYPE_FLOAT, TYPE_SHORT, {-2.9, 40000.5, 65537.0}, {-2, -25536, 1}},
    {TYPE_INT, TYPE_SHORT, {65537, 40000, -40000}, {1, -25536, 25536}},
    {TYPE_SHORT, TYPE_SHORT, {-32768, 0, 32767}, {-32768, 0, 32767}},
    {TYPE_UCHAR, TYPE_FLOAT, {0, 1, 255}, {0, 1, 255}},
    {TYPE_SHORT, TYPE_FLOAT, {-32768, -1, 32767}, {-32768, -1, 32767}},
    {TYPE_INT, TYPE_FLOAT, {16777217, 16777219, -5}, {16777216, 16777220, -5}},
    {TYPE_DOUBLE, TYPE_FLOAT, {0.1, 1e10, -2.5}, {double(0.1f), double(1e10f), -2.5}},
    {TYPE_FLOAT, TYPE_FLOAT, {0.25, -3.5, 1e20}, {0.25, -3.5, double(1e20f)}},
    {TYPE_UCHAR, TYPE_INT, {0, 128, 255}, {0, 128, 255}},
    {TYPE_SHORT, TYPE_INT, {-5, -32768, 32767}, {-5, -32768, 32767}},
    {TYPE_FLOAT, TYPE_INT, {-2.9, 2.9, 1e9}, {-2, 2, 1000000000}},
    {TYPE_DOUBLE, TYPE_INT, {-2.9, 2147483647.9, -7.99}, {-2, 2147483647, -7}},
    {TYPE_INT, TYPE_INT, {-2147483647 - 1, 0, 2147483647}, {-2147483647 - 1, 0, 2147483647}},
    {TYPE_UCHAR, TYPE_DOUBLE, {0, 7, 255}, {0, 7, 255}},
    {TYPE_SHORT, TYPE_DOUBLE, {-32768, -2, 32767}, {-32768, -2, 32767}},
    {TYPE_FLOAT, TYPE_DOUBLE, {0.1, -2.9, 300.7}, {double(0.1f), double(-2.9f), double(300.7f)}},
    {TYPE_INT,
     TYPE_DOUBLE,
     {2147483647, -2147483647 - 1.0, 16777217},
     {2147483647, -2147483647 - 1.0, 16777217}},
    {TYPE_DOUBLE, TYPE_DOUBLE, {0.1, -2.9, 1e300}, {0.1, -2.9, 1e300}},
};

TEST(SImageStorage, CopyFromConvertsEveryElement) {
    for (const ConversionCase& c : kConversions) {
        // The three values lie along x at y = 1 of a 3 x 2 plane; y = 0 holds 7.
        S_ImageStorage source(3, 2, c.from);
        for (short x = 0; x < 3; ++x) {
            store(source, x, 0, 7);
            store(source, x, 1, c.in[x]);
        }
        // Starts empty, so copyFrom has to allocate the plane itself.
        S_ImageStorage dest;
        dest.copyFrom(&source, c.to);
        // Asserted, not just expected: the reads below index the table without a bounds check, so
        // wrong extents must end the test first.
        ASSERT_EQ(dest.getWidth(), 3);
        ASSERT_EQ(dest.getHeight(), 2);
        ASSERT_EQ(dest.getPrimaryType(), c.to);
        for (short x = 0; x < 3; ++x) {
            EXPECT_EQ(readAsDouble(dest, x, 0), 7) << c.from << " -> " << c.to;
            EXPECT_EQ(readAsDouble(dest, x, 1), c.out[x])
                << c.from << " -> " << c.to << " of " << c.in[x];
        }
        // The source is only read.
        EXPECT_EQ(readAsDouble(source, 2, 0), 7);
    }
}

// The half added to each input shows that a conversion took place: (1, 2) holds 12.5 and must
// arrive as 12.
TEST(SImageStorage, CopyFromKeepsAPlaneOfTheSameTypeAndExtents) {
    S_ImageStorage source(2, 3, TYPE_DOUBLE);
    for (short x = 0; x < 2; ++x) {
        for (short y = 0; y < 3; ++y) {
            store(source, x, y, 10 * x + y + 0.5);
        }
    }
    S_ImageStorage dest(2, 3, TYPE_INT);
    int** before = dest.getIntArray();
    for (short x = 0; x < 2; ++x) {
        for (short y = 0; y < 3; ++y) {
            // No result is negative, so an element that copyFrom skipped would still show -99.
            before[x][y] = -99;
        }
    }
    dest.copyFrom(&source, TYPE_INT);
    // The same pointer means that the plane was reused. Tables fetched earlier thus stay valid
    // across such a copy, and the loop below reads through the old one.
    EXPECT_EQ(dest.getIntArray(), before);
    for (short x = 0; x < 2; ++x) {
        for (short y = 0; y < 3; ++y) {
            EXPECT_EQ(before[x][y], 10 * x + y);
        }
    }
}

TEST(SImageStorage, CopyFromReallocatesOnAnyMismatch) {
    S_ImageStorage source(2, 3, TYPE_UCHAR);
    for (short x = 0; x < 2; ++x) {
        for (short y = 0; y < 3; ++y) {
            store(source, x, y, 1 + x + y);
        }
    }
    // Against a 2 x 3 source copied to TYPE_INT, the first entry differs only in width, the second
    // only in height, the third only in type. Each must be enough to cause a reallocation.
    const struct {
        short width, height;
        PrimaryType type;
    } dests[] = {{3, 3, TYPE_INT}, {2, 2, TYPE_INT}, {2, 3, TYPE_FLOAT}};
    for (const auto& d : dests) {
        S_ImageStorage dest(d.width, d.height, d.type);
        dest.copyFrom(&source, TYPE_INT);
        EXPECT_EQ(dest.getWidth(), 2);
        EXPECT_EQ(dest.getHeight(), 3);
        expectOnlyPlane(dest, TYPE_INT);
        // The source holds 1 + 1 + 2 = 4 at (1, 2), the last element.
        EXPECT_EQ(dest.getIntArray()[1][2], 4);
    }
}

}  // namespace
