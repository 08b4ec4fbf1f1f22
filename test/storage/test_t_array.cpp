/*
 * Walks a T_Array<int> through its states: never allocated, allocated, refused a second
 * allocation, released and allocated again. In each state the tests look at the reported extents
 * and at the exact error text, which messageOf takes from the call it is given. The three element
 * accessors share one table, kAccesses, so every state check runs over all of them in a loop. The
 * last test looks past the messages and checks through the raw pointer table where an element
 * really lies.
 */
#include "storage/t_array.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include "messages.h"

namespace {

// These texts are compared whole, so their spelling and spacing must match the messages of the
// array letter for letter.
const char* const kGetNotAllocated =
    "T_Array::getPtr2Element( short int x, short int y ), Array has NOT been allocated!";
const char* const kGetCoords =
    "T_Array::getPtr2Element( short int x, short int y ), Wrong pixel coordinates!";
const char* const kCGetNotAllocated =
    "T_Array::getCPtr2Element( short int x, short int y ) const, Array has NOT been allocated!";
const char* const kCGetCoords =
    "T_Array::getCPtr2Element( short int x, short int y ) const, Wrong pixel coordinates!";
const char* const kWriteNotAllocated =
    "T_Array::writeElement( short int x, short int y, const T& element ), Array has NOT been "
    "allocated yet!";
const char* const kWriteCoords =
    "T_Array::writeElement( short int x, short int y, const T& element ), Wrong pixel "
    "coordinates!";
const char* const kTableNotAllocated =
    "T_Array::getPtr2Array( void ), Array has NOT been allocated!";
const char* const kWrongDims =
    "T_Array::allocateArray( short int width, short int heigth ) -> Allocation error! (wrong "
    "array dimensions)";
const char* const kAlready =
    "T_array::allocateArray( short int width, short int heigth ), Array already allocated!";

// One element accessor with its two expected messages. The common signature lets a test loop over
// all of them, and name only labels a failure.
struct Access {
    const char* name;
    std::function<void(T_Array<int>&, short, short)> call;
    const char* notAllocated;
    const char* wrongCoords;
};

const Access kAccesses[] = {
    {"getPtr2Element", [](T_Array<int>& a, short x, short y) { a.getPtr2Element(x, y); },
     kGetNotAllocated, kGetCoords},
    {"getCPtr2Element",
     [](T_Array<int>& a, short x, short y) {
         // The cast makes the call go through a const reference, which compiles only while
         // getCPtr2Element stays a const method.
         static_cast<const T_Array<int>&>(a).getCPtr2Element(x, y);
     },
     kCGetNotAllocated, kCGetCoords},
    {"writeElement", [](T_Array<int>& a, short x, short y) { a.writeElement(x, y, 7); },
     kWriteNotAllocated, kWriteCoords},
};

TEST(TArray, NewArrayReportsMinusOneAndRefusesEveryAccess) {
    T_Array<int> a;
    EXPECT_EQ(a.getWidth(), -1);
    EXPECT_EQ(a.getHeight(), -1);
    for (const Access& op : kAccesses) {
        EXPECT_EQ(messageOf([&] { op.call(a, 0, 0); }), op.notAllocated) << op.name;
    }
    EXPECT_EQ(messageOf([&] { a.getPtr2Array(); }), kTableNotAllocated);
    // Releasing an array that holds nothing must be harmless and must leave the width at -1.
    a.deallocateArray();
    EXPECT_EQ(a.getWidth(), -1);
}

TEST(TArray, CoordinateChecksComeAfterTheAllocationCheck) {
    T_Array<int> a;
    a.allocateArray(3, 2);
    // With extents 3 and 2 the valid x are 0 to 2 and the valid y 0 to 1. Each pair breaks one
    // bound by one step and keeps the other coordinate valid, so a missing check cannot hide
    // behind another.
    const short bad[][2] = {{3, 0}, {0, 2}, {-1, 0}, {0, -1}};
    for (const Access& op : kAccesses) {
        EXPECT_EQ(messageOf([&] { op.call(a, 2, 1); }), "") << op.name;
        for (const auto& xy : bad) {
            EXPECT_EQ(messageOf([&] { op.call(a, xy[0], xy[1]); }), op.wrongCoords)
                << op.name << " at " << xy[0] << "," << xy[1];
        }
    }
    // Zero extents are accepted and count as allocated: even (0, 0) is then refused for its
    // coordinates, not for missing memory.
    T_Array<int> empty;
    empty.allocateArray(0, 0);
    for (const Access& op : kAccesses) {
        EXPECT_EQ(messageOf([&] { op.call(empty, 0, 0); }), op.wrongCoords) << op.name;
    }
}

TEST(TArray, RefusedAllocationsLeaveTheArrayAsItWas) {
    T_Array<int> a;
    EXPECT_EQ(messageOf([&] { a.allocateArray(-1, 5); }), kWrongDims);
    EXPECT_EQ(messageOf([&] { a.allocateArray(5, -1); }), kWrongDims);
    EXPECT_EQ(a.getWidth(), -1);
    EXPECT_EQ(messageOf([&] { a.getPtr2Array(); }), kTableNotAllocated);

    a.allocateArray(3, 2);
    a.writeElement(1, 1, 42);
    // The table pointer is kept so that the refused 4 x 4 request can be shown to have neither
    // replaced the memory nor changed the stored 42.
    int** table = a.getPtr2Array();
    EXPECT_EQ(messageOf([&] { a.allocateArray(4, 4); }), kAlready);
    EXPECT_EQ(a.getWidth(), 3);
    EXPECT_EQ(a.getHeight(), 2);
    EXPECT_EQ(a.getPtr2Array(), table);
    EXPECT_EQ(*a.getCPtr2Element(1, 1), 42);
}

TEST(TArray, ReleasedArrayKeepsItsExtentsButNoMemory) {
    T_Array<int> a;
    a.allocateArray(3, 2);
    a.deallocateArray();
    // The extents outlive the memory, so a width other than -1 does not prove that elements can be
    // accessed.
    EXPECT_EQ(a.getWidth(), 3);
    EXPECT_EQ(a.getHeight(), 2);
    for (const Access& op : kAccesses) {
        EXPECT_EQ(messageOf([&] { op.call(a, 0, 0); }), op.notAllocated) << op.name;
    }
    a.allocateArray(2, 2);  // may be allocated again
    EXPECT_EQ(a.getWidth(), 2);
}

TEST(TArray, WriteThenReadTouchesOnlyThatElement) {
    T_Array<int> a;
    a.allocateArray(3, 3);
    int** t = a.getPtr2Array();
    // The elements are set by hand because the test does not rely on what a new allocation
    // contains; the zeros expected below come from here.
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y)
            t[x][y] = 0;
    a.writeElement(1, 2, 9);
    EXPECT_EQ(*a.getCPtr2Element(1, 2), 9);
    EXPECT_EQ(t[1][2], 9);  // x selects the block, y the element inside it
    // The mirrored position would hold the 9 if x and y were swapped.
    EXPECT_EQ(t[2][1], 0);
    EXPECT_EQ(t[1][1], 0);
    EXPECT_EQ(t[0][2], 0);
}

}  // namespace
