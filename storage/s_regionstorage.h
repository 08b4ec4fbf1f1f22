#ifndef BPTSEG_STORAGE_S_REGIONSTORAGE_H
#define BPTSEG_STORAGE_S_REGIONSTORAGE_H

struct E_RegionInfo;

// One pel of the grid: the region it belongs to and its two neighbours in
// that region's chain (the pels added right after and right before it).
struct E_PelInfo {
    E_RegionInfo* m_pRegion = nullptr;  // null for a free pel
    short m_sNextX = -1;
    short m_sNextY = -1;
    short m_sPrevX = -1;
    short m_sPrevY = -1;
};

// A region: its pel chain runs from the last added pel back along the
// previous links to the first one. Regions form a list, newest first.
struct E_RegionInfo {
    int m_iNumberOfPels = 0;          // at least 1 while the region exists
    E_RegionInfo* m_pNext = nullptr;  // the region created right after; null for the newest
    E_RegionInfo* m_pPrev = nullptr;  // the region created right before; null for the oldest
    short m_sLastPelX = -1;
    short m_sLastPelY = -1;
};

// A partition of a m_sWidth x m_sHeight grid into regions. Every pel belongs
// to at most one region; membership, addition and removal of a pel cost
// constant time through the per-pel table. x is the first coordinate
// (extent m_sWidth), as in the other storages. The storage owns its region
// records: pointers to a removed region must not be used again.
class S_RegionStorage {
public:
    S_RegionStorage() = default;
    S_RegionStorage(short width, short height);
    ~S_RegionStorage();
    S_RegionStorage(const S_RegionStorage&) = delete;
    S_RegionStorage& operator=(const S_RegionStorage&) = delete;

    void allocateStorage(short width, short height);
    void deallocateStorage();
    void clearStorage();
    void removeAllRegions();

    E_RegionInfo* newRegion(short x, short y);
    bool addPel2Region(E_RegionInfo* region, short x, short y);
    bool checkIfRegHasPel(E_RegionInfo* region, short x, short y) const;
    void removePelFromRegion(short x, short y);
    void removeRegion(E_RegionInfo*& region);

    short getWidth() const { return m_sWidth; }
    short getHeight() const { return m_sHeight; }
    int getNumberOfRegions() const { return m_iNumberOfRegions; }
    E_RegionInfo* getLastRegion() const { return m_pLastRegion; }
    // The pel's record, for walking a region's chain; checked like the pel operations.
    const E_PelInfo& getPelInfo(short x, short y) const;

private:
    E_PelInfo& pel(short x, short y) { return m_ppPels[x][y]; }
    const E_PelInfo& pel(short x, short y) const { return m_ppPels[x][y]; }
    void checkPel(short x, short y) const;
    void freePel(short x, short y);
    void releaseTable();

    short m_sWidth = -1;
    short m_sHeight = -1;
    int m_iNumberOfRegions = 0;
    E_RegionInfo* m_pLastRegion = nullptr;
    E_PelInfo** m_ppPels = nullptr;
};

#endif
