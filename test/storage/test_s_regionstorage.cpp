/*
 * Checks how an S_RegionStorage assigns pels to regions and keeps two doubly linked structures in
 * step: the list of regions, and within each region the chain of its pels, linked by coordinates
 * in the pel table. Tests change a storage through newRegion, addPel2Region and the removing
 * calls, then walk the chain with chainOf or look for released pels with expectFree. Refusals are
 * compared by exact text: some raise, others only write a warning to the standard error stream,
 * which stderrOf collects. The order of the null, table and coordinate checks is tested as well.
 */
#include "storage/s_regionstorage.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>
#include "messages.h"

namespace {

// Runs f and returns what it wrote on the standard error stream.
std::string stderrOf(const std::function<void()>& f) {
    // The capture ends only at the last line, so f must not let an exception out; calls that may
    // raise are wrapped in messageOf inside f.
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr();
}

const char* const kWrongCoords = "S_RegionStorage -> Wrong pel coordinates!";
// Only newRegion raises this text for a missing table; the other pel operations raise kNoTable.
const char* const kNotAllocated =
    "S_RegionStorage::addNewRegion(..) -> The storage has NOT been allocated yet!";
const char* const kNoTable = "S_RegionStorage -> The storage has NOT been allocated yet!";
// Taking an assigned pel has two texts, this one from newRegion and the next from addPel2Region.
const char* const kAssigned =
    "S_RegionStorage::addNewRegion(..) -> Pel already assigned to another region!";
const char* const kAddAssigned =
    "S_RegionStorage::addPel2Region(..) -> Pel already assigned to another region!";
const char* const kNullRegion = "S_RegionStorage::addPel2Region(..) -> NULL region pointer!";
const char* const kNoRegion = "S_RegionStorage -> region does not exist!";
const char* const kBadExtents =
    "S_RegionStorage::allocateStorage(..) -> Allocation error! (wrong dimensions)";
// The warnings begin with a line break and have none at the end, and the comparison covers both.
const char* const kWarnAdded =
    "\nWARNING: S_RegionStorage::addPel2Region(..) -> Pel has been already added to the region!";
const char* const kWarnFree =
    "\nWARNING: S_RegionStorage::removePelFromRegion() -> Pel has NOT been assigned to any "
    "region!";
const char* const kWarnNoRegion =
    "\nWARNING: S_RegionStorage::removeRegion(...) -> region does not exist!";

using Pels = std::vector<std::pair<int, int>>;

// The region's chain from its last pel back to its first, checking on the way
// that every pel names the region and that the next links run the other way.
Pels chainOf(const S_RegionStorage& s, const E_RegionInfo* region) {
    Pels chain;
    short x = region->m_sLastPelX;
    // The last pel has no successor, so its next links must be -1. After that each visited pel is
    // what the following one must name as its next.
    short y = region->m_sLastPelY;
    short nextX = -1;
    short nextY = -1;
    // A 4 x 4 table has 16 pels, so a chain that reaches 17 must contain a loop. The walk then
    // stops, and the comparison of the count below can report it instead of the test hanging.
    while (x != -1 && y != -1 && chain.size() <= 16) {
        const E_PelInfo& p = s.getPelInfo(x, y);
        EXPECT_EQ(p.m_pRegion, region) << x << "," << y;
        EXPECT_EQ(p.m_sNextX, nextX) << x << "," << y;
        EXPECT_EQ(p.m_sNextY, nextY) << x << "," << y;
        chain.emplace_back(x, y);
        nextX = x;
        nextY = y;
        x = p.m_sPrevX;
        y = p.m_sPrevY;
    }
    EXPECT_EQ(static_cast<int>(chain.size()), region->m_iNumberOfPels);
    return chain;
}

// A free pel names no region and has all four links at -1; a stale link would count as an error
// even with the region cleared.
void expectFree(const S_RegionStorage& s, short x, short y) {
    const E_PelInfo& p = s.getPelInfo(x, y);
    EXPECT_EQ(p.m_pRegion, nullptr) << x << "," << y;
    EXPECT_EQ(p.m_sNextX, -1);
    EXPECT_EQ(p.m_sNextY, -1);
    EXPECT_EQ(p.m_sPrevX, -1);
    EXPECT_EQ(p.m_sPrevY, -1);
}

void expectAllFree(const S_RegionStorage& s) {
    // Needs an allocated table, since getPelInfo raises without one.
    for (short x = 0; x < s.getWidth(); ++x) {
        for (short y = 0; y < s.getHeight(); ++y) {
            expectFree(s, x, y);
        }
    }
}

TEST(SRegionStorage, NewRegionHoldsItsOnePel) {
    S_RegionStorage s(4, 4);
    EXPECT_EQ(s.getWidth(), 4);
    EXPECT_EQ(s.getHeight(), 4);
    expectAllFree(s);
    E_RegionInfo* r = s.newRegion(2, 3);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(s.getNumberOfRegions(), 1);
    EXPECT_EQ(s.getLastRegion(), r);
    EXPECT_EQ(r->m_pNext, nullptr);
    EXPECT_EQ(r->m_pPrev, nullptr);
    EXPECT_EQ(chainOf(s, r), (Pels{{2, 3}}));
    EXPECT_TRUE(s.checkIfRegHasPel(r, 2, 3));
    // The same numbers swapped: x and y must not be mixed up.
    EXPECT_FALSE(s.checkIfRegHasPel(r, 3, 2));
    // The refusal must come before anything is linked, so the count and the newest region stay as
    // they were.
    EXPECT_EQ(messageOf([&] { s.newRegion(2, 3); }), kAssigned);
    EXPECT_EQ(s.getNumberOfRegions(), 1);
    EXPECT_EQ(s.getLastRegion(), r);
}

TEST(SRegionStorage, AddedPelsChainFromTheLastBackToTheFirst) {
    S_RegionStorage s(4, 4);
    E_RegionInfo* r = s.newRegion(2, 3);
    EXPECT_TRUE(s.addPel2Region(r, 0, 0));
    EXPECT_TRUE(s.addPel2Region(r, 1, 0));
    EXPECT_EQ(chainOf(s, r), (Pels{{1, 0}, {0, 0}, {2, 3}}));
    // Starts as true, so that the false expected below can only come from the call.
    bool added = true;
    // Adding a pel twice to its own region is harmless: a warning and false, with the chain
    // unchanged. If the pel belongs to another region the call raises instead.
    EXPECT_EQ(stderrOf([&] { added = s.addPel2Region(r, 1, 0); }), kWarnAdded);
    EXPECT_FALSE(added);
    EXPECT_EQ(chainOf(s, r), (Pels{{1, 0}, {0, 0}, {2, 3}}));
}

TEST(SRegionStorage, AddingAPelOfAnotherRegionIsRefused) {
    S_RegionStorage s(4, 4);
    E_RegionInfo* a = s.newRegion(0, 0);
    s.addPel2Region(a, 0, 1);
    E_RegionInfo* b = s.newRegion(3, 3);
    EXPECT_EQ(messageOf([&] { s.addPel2Region(b, 0, 1); }), kAddAssigned);
    // Both regions are walked, because a half-done move could damage the chain that loses the pel
    // as well as the one that gains it.
    EXPECT_EQ(chainOf(s, a), (Pels{{0, 1}, {0, 0}}));
    EXPECT_EQ(chainOf(s, b), (Pels{{3, 3}}));
}

TEST(SRegionStorage, RemovingAPelRelinksItsNeighbours) {
    S_RegionStorage s(4, 4);
    E_RegionInfo* r = s.newRegion(2, 3);
    s.addPel2Region(r, 0, 0);
    s.addPel2Region(r, 1, 0);
    // The chain is now (3,1), (1,0), (0,0), (2,3) from last to first. The removals below take one
    // pel from the middle, one from the start and one from the end, where different links or the
    // region's own m_sLastPelX and m_sLastPelY must change.
    s.addPel2Region(r, 3, 1);
    // The middle of the chain.
    s.removePelFromRegion(0, 0);
    expectFree(s, 0, 0);
    EXPECT_EQ(chainOf(s, r), (Pels{{3, 1}, {1, 0}, {2, 3}}));
    // The first pel.
    s.removePelFromRegion(2, 3);
    expectFree(s, 2, 3);
    EXPECT_EQ(chainOf(s, r), (Pels{{3, 1}, {1, 0}}));
    // The last pel: the one before it becomes the last.
    s.removePelFromRegion(3, 1);
    EXPECT_EQ(r->m_sLastPelX, 1);
    EXPECT_EQ(r->m_sLastPelY, 0);
    EXPECT_EQ(chainOf(s, r), (Pels{{1, 0}}));
    EXPECT_EQ(s.getNumberOfRegions(), 1);
    // A freed pel can join again, at the end of the chain.
    EXPECT_TRUE(s.addPel2Region(r, 0, 0));
    EXPECT_EQ(chainOf(s, r), (Pels{{0, 0}, {1, 0}}));
}

// A region never stays without pels: removing its only pel also takes it out of the list and
// destroys it, so pointers to it become invalid. The three removals take a region from the middle,
// then the newest, then the last one left.
TEST(SRegionStorage, RemovingTheOnlyPelRemovesTheRegion) {
    S_RegionStorage s(4, 4);
    E_RegionInfo* older = s.newRegion(0, 0);
    E_RegionInfo* middle = s.newRegion(1, 1);
    E_RegionInfo* newest = s.newRegion(2, 2);
    s.removePelFromRegion(1, 1);
    EXPECT_EQ(s.getNumberOfRegions(), 2);
    // m_pPrev leads to the older region and m_pNext to the newer one; both must now skip the
    // removed region.
    EXPECT_EQ(newest->m_pPrev, older);
    EXPECT_EQ(older->m_pNext, newest);
    (void)middle;  // removed with its last pel; must not be used again
    s.removePelFromRegion(2, 2);
    EXPECT_EQ(s.getNumberOfRegions(), 1);
    EXPECT_EQ(s.getLastRegion(), older);
    EXPECT_EQ(older->m_pNext, nullptr);
    s.removePelFromRegion(0, 0);
    EXPECT_EQ(s.getNumberOfRegions(), 0);
    EXPECT_EQ(s.getLastRegion(), nullptr);
    expectAllFree(s);
    // Removing a pel that is already free only warns, unlike wrong coordinates, which raise.
    EXPECT_EQ(stderrOf([&] { s.removePelFromRegion(0, 0); }), kWarnFree);
    EXPECT_EQ(s.getNumberOfRegions(), 0);
}

TEST(SRegionStorage, RemoveRegionUnlinksItFromTheList) {
    S_RegionStorage s(4, 4);
    E_RegionInfo* a = s.newRegion(0, 0);
    s.addPel2Region(a, 0, 1);
    E_RegionInfo* b = s.newRegion(1, 0);
    s.addPel2Region(b, 1, 1);
    s.addPel2Region(b, 1, 2);
    E_RegionInfo* c = s.newRegion(2, 0);
    EXPECT_EQ(c->m_pPrev, b);
    EXPECT_EQ(b->m_pNext, c);
    EXPECT_EQ(b->m_pPrev, a);
    EXPECT_EQ(a->m_pNext, b);

    // A region inside the list: the pointer passed in is cleared.
    s.removeRegion(b);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(s.getNumberOfRegions(), 2);
    EXPECT_EQ(c->m_pPrev, a);
    EXPECT_EQ(a->m_pNext, c);
    expectFree(s, 1, 0);
    expectFree(s, 1, 1);
    expectFree(s, 1, 2);
    // The neighbour in the list keeps its own pels: only those of the removed region are freed.
    EXPECT_EQ(chainOf(s, a), (Pels{{0, 1}, {0, 0}}));

    // The newest region: the older one becomes the head.
    s.removeRegion(c);
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(s.getLastRegion(), a);
    EXPECT_EQ(a->m_pNext, nullptr);
    EXPECT_EQ(s.getNumberOfRegions(), 1);
    expectFree(s, 2, 0);

    // A variable is needed because removeRegion takes the pointer by reference in order to clear
    // it.
    E_RegionInfo* none = nullptr;
    EXPECT_EQ(stderrOf([&] { s.removeRegion(none); }), kWarnNoRegion);
    EXPECT_EQ(s.getNumberOfRegions(), 1);
}

TEST(SRegionStorage, RemoveAllRegionsFreesEveryPelAndKeepsTheTable) {
    S_RegionStorage s(4, 4);
    for (short x = 0; x < 3; ++x) {
        E_RegionInfo* r = s.newRegion(x, 0);
        // Each region fills one column, so 12 of the 16 pels are taken and those at x = 3 stay
        // free.
        for (short y = 1; y < 4; ++y) {
            s.addPel2Region(r, x, y);
        }
    }
    EXPECT_EQ(s.getNumberOfRegions(), 3);
    s.removeAllRegions();
    EXPECT_EQ(s.getNumberOfRegions(), 0);
    EXPECT_EQ(s.getLastRegion(), nullptr);
    expectAllFree(s);
    // Works without another allocateStorage, which shows that the table was kept.
    E_RegionInfo* again = s.newRegion(0, 0);
    EXPECT_EQ(chainOf(s, again), (Pels{{0, 0}}));
    s.clearStorage();
    EXPECT_EQ(s.getNumberOfRegions(), 0);
    expectAllFree(s);
}

TEST(SRegionStorage, AllocateStorageStartsOver) {
    S_RegionStorage s(4, 4);
    s.newRegion(3, 3);
    s.allocateStorage(2, 5);
    EXPECT_EQ(s.getWidth(), 2);
    EXPECT_EQ(s.getHeight(), 5);
    EXPECT_EQ(s.getNumberOfRegions(), 0);
    expectAllFree(s);
    // The pel (3, 3) was valid in 4 x 4, but x must now be below 2; (1, 4) is valid only with the
    // new height of 5.
    EXPECT_EQ(messageOf([&] { s.newRegion(3, 3); }), kWrongCoords);
    EXPECT_EQ(messageOf([&] { s.newRegion(1, 4); }), "");
}

TEST(SRegionStorage, EveryPelOperationChecksItsCoordinates) {
    S_RegionStorage s(4, 4);
    E_RegionInfo* r = s.newRegion(1, 1);
    // The lambdas drop the return values, since only the message counts here. A new operation that
    // takes coordinates belongs in this list.
    const std::function<void(short, short)> ops[] = {
        [&](short x, short y) { s.newRegion(x, y); },
        [&](short x, short y) { s.addPel2Region(r, x, y); },
        [&](short x, short y) { s.checkIfRegHasPel(r, x, y); },
        [&](short x, short y) { s.removePelFromRegion(x, y); },
        [&](short x, short y) { s.getPelInfo(x, y); },
    };
    // One step outside on each of the four sides, with the other coordinate valid.
    const short bad[][2] = {{-1, 0}, {4, 0}, {0, -1}, {0, 4}};
    for (const auto& op : ops) {
        for (const auto& xy : bad) {
            std::string message;
            // messageOf sits inside the capture, so the exception is caught before the capture
            // ends. The empty string shows that wrong coordinates raise without also printing a
            // warning.
            EXPECT_EQ(stderrOf([&] { message = messageOf([&] { op(xy[0], xy[1]); }); }), "");
            EXPECT_EQ(message, kWrongCoords) << xy[0] << "," << xy[1];
        }
    }
    EXPECT_EQ(s.getNumberOfRegions(), 1);
    EXPECT_EQ(chainOf(s, r), (Pels{{1, 1}}));
}

TEST(SRegionStorage, NullRegionsAreRefused) {
    S_RegionStorage s(4, 4);
    // The coordinates (9, 9) are wrong too, so the message shows that the region pointer is
    // checked before them.
    EXPECT_EQ(messageOf([&] { s.addPel2Region(nullptr, 9, 9); }), kNullRegion);
    EXPECT_EQ(messageOf([&] { s.checkIfRegHasPel(nullptr, 9, 9); }), kNoRegion);
}

TEST(SRegionStorage, StorageWithoutTableRefusesEveryPelOperation) {
    S_RegionStorage other(4, 4);
    // A storage without a table cannot create a region, so a valid pointer is borrowed from
    // another storage to get past the null check.
    E_RegionInfo* foreign = other.newRegion(0, 0);

    // Never allocated: extents -1, so only newRegion gets past the coordinates.
    S_RegionStorage fresh;
    EXPECT_EQ(fresh.getWidth(), -1);
    EXPECT_EQ(fresh.getHeight(), -1);
    EXPECT_EQ(messageOf([&] { fresh.newRegion(0, 0); }), kNotAllocated);
    EXPECT_EQ(messageOf([&] { fresh.addPel2Region(foreign, 0, 0); }), kWrongCoords);
    EXPECT_EQ(messageOf([&] { fresh.checkIfRegHasPel(foreign, 0, 0); }), kWrongCoords);
    EXPECT_EQ(messageOf([&] { fresh.removePelFromRegion(0, 0); }), kWrongCoords);
    // Both calls must accept a storage that never had a table; an exception here would fail the
    // test.
    fresh.deallocateStorage();
    fresh.removeAllRegions();

    // Released: the extents stay recorded, the table is gone.
    S_RegionStorage released(4, 4);
    released.newRegion(1, 1);
    released.deallocateStorage();
    EXPECT_EQ(released.getWidth(), 4);
    EXPECT_EQ(released.getHeight(), 4);
    EXPECT_EQ(released.getNumberOfRegions(), 0);
    EXPECT_EQ(released.getLastRegion(), nullptr);
    EXPECT_EQ(messageOf([&] { released.newRegion(0, 0); }), kNotAllocated);
    // With 4 x 4 still recorded, (0, 0) passes the coordinate check and the missing table is
    // noticed. In the fresh storage above the extents of -1 made the coordinates fail first.
    EXPECT_EQ(messageOf([&] { released.addPel2Region(foreign, 0, 0); }), kNoTable);
    EXPECT_EQ(messageOf([&] { released.checkIfRegHasPel(foreign, 0, 0); }), kNoTable);
    EXPECT_EQ(messageOf([&] { released.removePelFromRegion(0, 0); }), kNoTable);
    EXPECT_EQ(messageOf([&] { released.getPelInfo(0, 0); }), kNoTable);
    released.allocateStorage(4, 4);
    EXPECT_EQ(messageOf([&] { released.newRegion(0, 0); }), "");
}

// A refused reallocation does not leave the old state behind: the region and the table are gone,
// and a valid allocateStorage is needed before new regions can be made.
TEST(SRegionStorage, NegativeExtentsAreRefused) {
    S_RegionStorage s(4, 4);
    s.newRegion(0, 0);
    EXPECT_EQ(messageOf([&] { s.allocateStorage(-1, 4); }), kBadExtents);
    EXPECT_EQ(s.getNumberOfRegions(), 0);
    EXPECT_EQ(messageOf([&] { s.newRegion(0, 0); }), kNotAllocated);
    EXPECT_EQ(messageOf([] { S_RegionStorage t(3, -2); }), kBadExtents);
    // Zero extents hold a table but no pel.
    S_RegionStorage empty(0, 3);
    // The message is kWrongCoords and not kNotAllocated: newRegion finds a table, but no x is
    // below a width of 0.
    EXPECT_EQ(messageOf([&] { empty.newRegion(0, 0); }), kWrongCoords);
}

}  // namespace
