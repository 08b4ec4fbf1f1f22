/*
 * Divides a pel grid into regions by threading two kinds of doubly linked list: a chain of pels
 * inside each region, linked by coordinates in the pel table, and a list of region records headed
 * by m_pLastRegion. allocateStorage builds the table of free pels, newRegion starts a chain with
 * one pel, and addPel2Region appends to it. Removing the last pel of a region removes its record
 * too. Regions have to be removed while the table still exists, because their removal resets pel
 * records.
 */
#include "storage/s_regionstorage.h"

#include <cstdio>
#include <new>

#include "storage/errormsg.h"
#include "storage/memoryerror.h"

namespace {

const char* const kWrongCoordinates = "S_RegionStorage -> Wrong pel coordinates!";
// A table released while the extents stay recorded: the pel operations other
// than newRegion would otherwise pass the coordinate check and read no table.
const char* const kNoTable = "S_RegionStorage -> The storage has NOT been allocated yet!";

// Used for requests that are ignored, such as adding a pel twice; the caller carries on and
// returns normally.
void warn(const char* text) {
    std::fprintf(stderr, "\nWARNING: %s", text);
}

}  // namespace

S_RegionStorage::S_RegionStorage(short width, short height) {
    allocateStorage(width, height);
}

S_RegionStorage::~S_RegionStorage() {
    deallocateStorage();
}

void S_RegionStorage::allocateStorage(short width, short height) {
    deallocateStorage();
    m_sWidth = width;
    m_sHeight = height;
    if (width < 0 || height < 0) {
        ErrorMsg("S_RegionStorage::allocateStorage(..) -> Allocation error! (wrong dimensions)");
    }
    E_PelInfo** table = new (std::nothrow) E_PelInfo*[width];
    if (table == nullptr) {
        MemoryErrorMsg("S_RegionStorage -> Memory allocation error!");
    }
    // Null rows let releaseTable run over the full width after a failure halfway: with width 4 and
    // a failure at x = 2, rows 0 and 1 are freed and deleting the null rows 2 and 3 does nothing.
    for (short x = 0; x < width; ++x) {
        table[x] = nullptr;
    }
    // Set before the rows are allocated, since releaseTable finds them through this member.
    m_ppPels = table;
    for (short x = 0; x < width; ++x) {
        // Every pel starts free, with no neighbours in any chain.
        m_ppPels[x] = new (std::nothrow) E_PelInfo[height];
        if (m_ppPels[x] == nullptr) {
            releaseTable();
            MemoryErrorMsg("S_RegionStorage -> Memory allocation error!");
        }
    }
}

void S_RegionStorage::releaseTable() {
    if (m_ppPels == nullptr) {
        return;
    }
    // Needs the width the table was built with, so the extents must not change before the release.
    for (short x = 0; x < m_sWidth; ++x) {
        delete[] m_ppPels[x];
    }
    delete[] m_ppPels;
    m_ppPels = nullptr;
}

void S_RegionStorage::deallocateStorage() {
    // Comes before the table goes, as removeRegion writes to the pel records.
    removeAllRegions();
    releaseTable();
}

void S_RegionStorage::clearStorage() {
    // Table and extents stay, so new regions can be started at once without another allocation.
    removeAllRegions();
}

void S_RegionStorage::removeAllRegions() {
    // removeRegion moves the head on to the next older region each time.
    while (m_pLastRegion != nullptr) {
        removeRegion(m_pLastRegion);
    }
    m_pLastRegion = nullptr;
    m_iNumberOfRegions = 0;
}

void S_RegionStorage::checkPel(short x, short y) const {
    // A storage that was never allocated has extents of -1 and fails here, before the table test.
    if (x < 0 || x >= m_sWidth || y < 0 || y >= m_sHeight) {
        ErrorMsg(kWrongCoordinates);
    }
    if (m_ppPels == nullptr) {
        ErrorMsg(kNoTable);
    }
}

void S_RegionStorage::freePel(short x, short y) {
    // Resets this record alone; neighbours' links, the region's last pel and its count are left to
    // the caller.
    E_PelInfo& p = pel(x, y);
    p.m_pRegion = nullptr;
    p.m_sNextX = -1;
    p.m_sNextY = -1;
    p.m_sPrevX = -1;
    p.m_sPrevY = -1;
}

const E_PelInfo& S_RegionStorage::getPelInfo(short x, short y) const {
    checkPel(x, y);
    return pel(x, y);
}

E_RegionInfo* S_RegionStorage::newRegion(short x, short y) {
    if (m_ppPels == nullptr) {
        ErrorMsg("S_RegionStorage::addNewRegion(..) -> The storage has NOT been allocated yet!");
    }
    checkPel(x, y);
    if (pel(x, y).m_pRegion != nullptr) {
        ErrorMsg("S_RegionStorage::addNewRegion(..) -> Pel already assigned to another region!");
    }
    // Allocated before anything is linked, so if new throws, the list and the pel are unchanged.
    E_RegionInfo* region = new E_RegionInfo;
    region->m_iNumberOfPels = 1;
    region->m_sLastPelX = x;
    region->m_sLastPelY = y;
    region->m_pNext = nullptr;
    region->m_pPrev = m_pLastRegion;
    if (m_pLastRegion != nullptr) {
        m_pLastRegion->m_pNext = region;
    }
    m_pLastRegion = region;
    ++m_iNumberOfRegions;
    // Has to precede the assignment below, which it would otherwise wipe out.
    freePel(x, y);
    pel(x, y).m_pRegion = region;
    return region;
}

bool S_RegionStorage::addPel2Region(E_RegionInfo* region, short x, short y) {
    if (region == nullptr) {
        ErrorMsg("S_RegionStorage::addPel2Region(..) -> NULL region pointer!");
    }
    checkPel(x, y);
    // A repeated pel is harmless and only yields false, whereas a pel of a different region is an
    // error below. Pels need not touch: any free pel can join.
    if (checkIfRegHasPel(region, x, y)) {
        warn("S_RegionStorage::addPel2Region(..) -> Pel has been already added to the region!");
        return false;
    }
    E_PelInfo& added = pel(x, y);
    // A pel in two chains would corrupt both.
    if (added.m_pRegion != nullptr) {
        ErrorMsg("S_RegionStorage::addPel2Region(..) -> Pel already assigned to another region!");
    }
    ++region->m_iNumberOfPels;
    added.m_sNextX = -1;
    added.m_sNextY = -1;
    added.m_sPrevX = region->m_sLastPelX;
    added.m_sPrevY = region->m_sLastPelY;
    added.m_pRegion = region;
    // Looked up while the region still names the old last pel. Adding (2,4) after (2,3) makes
    // (2,3) the previous of (2,4) and (2,4) the next of (2,3), then moves the end to (2,4).
    E_PelInfo& oldLast = pel(region->m_sLastPelX, region->m_sLastPelY);
    oldLast.m_sNextX = x;
    oldLast.m_sNextY = y;
    region->m_sLastPelX = x;
    region->m_sLastPelY = y;
    return true;
}

bool S_RegionStorage::checkIfRegHasPel(E_RegionInfo* region, short x, short y) const {
    // Without this test a free pel, whose region is null, would count as a member of a null
    // region.
    if (region == nullptr) {
        ErrorMsg("S_RegionStorage -> region does not exist!");
    }
    checkPel(x, y);
    return pel(x, y).m_pRegion == region;
}

void S_RegionStorage::removePelFromRegion(short x, short y) {
    checkPel(x, y);
    E_PelInfo& removed = pel(x, y);
    E_RegionInfo* region = removed.m_pRegion;
    if (region == nullptr) {
        warn("S_RegionStorage::removePelFromRegion() -> Pel has NOT been assigned to any region!");
        return;
    }
    // Real coordinates are never negative, so -1 in x alone marks the end of the chain. Taking
    // (0,1) out of (0,0), (0,1), (0,2) links (0,2) back to (0,0) and (0,0) on to (0,2).
    if (removed.m_sNextX == -1) {
        region->m_sLastPelX = removed.m_sPrevX;
        region->m_sLastPelY = removed.m_sPrevY;
    } else {
        E_PelInfo& next = pel(removed.m_sNextX, removed.m_sNextY);
        next.m_sPrevX = removed.m_sPrevX;
        next.m_sPrevY = removed.m_sPrevY;
    }
    if (removed.m_sPrevX != -1) {
        E_PelInfo& prev = pel(removed.m_sPrevX, removed.m_sPrevY);
        prev.m_sNextX = removed.m_sNextX;
        prev.m_sNextY = removed.m_sNextY;
    }
    // Only now, since the relinking above reads this pel's own links.
    freePel(x, y);
    // The count still includes the removed pel, so 1 means the region is now empty. Its last pel
    // is then (-1,-1), and removeRegion skips the pel walk and just unlinks and deletes the
    // record.
    if (region->m_iNumberOfPels < 2) {
        removeRegion(region);
    } else {
        --region->m_iNumberOfPels;
    }
}

void S_RegionStorage::removeRegion(E_RegionInfo*& region) {
    if (region == nullptr) {
        warn("S_RegionStorage::removeRegion(...) -> region does not exist!");
        return;
    }
    short x = region->m_sLastPelX;
    short y = region->m_sLastPelY;
    while (x != -1 && y != -1) {
        const E_PelInfo& p = pel(x, y);
        // Copied out first, because freePel resets the very record p refers to.
        const short prevX = p.m_sPrevX;
        const short prevY = p.m_sPrevY;
        freePel(x, y);
        x = prevX;
        y = prevY;
    }
    // Kept separately because region may be m_pLastRegion itself, which changes below before the
    // delete.
    E_RegionInfo* const removed = region;
    E_RegionInfo* const older = removed->m_pPrev;
    if (removed == m_pLastRegion) {
        if (older != nullptr) {
            older->m_pNext = nullptr;
        }
        m_pLastRegion = older;
        // Passed as the head itself, the reference now names the older region;
        // any other pointer to the removed record would dangle, so it is cleared.
        if (&region != &m_pLastRegion) {
            region = nullptr;
        }
    } else {
        // A region that is not the newest has a newer one after it, so m_pNext is not null here.
        removed->m_pNext->m_pPrev = older;
        if (older != nullptr) {
            older->m_pNext = removed->m_pNext;
        }
        region = nullptr;
    }
    delete removed;
    --m_iNumberOfRegions;
}
