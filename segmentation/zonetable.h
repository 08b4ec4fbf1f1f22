#ifndef BPTSEG_SEGMENTATION_ZONETABLE_H
#define BPTSEG_SEGMENTATION_ZONETABLE_H

#include <memory>

// One node of a zone's doubly linked list of touching zones.
struct SNeighbour {
    int m_iZone;   // number of the touching zone
    int m_iCount;  // 4-adjacent pixel pairs between the two zones seen by the scan
    SNeighbour* m_pPrev;
    SNeighbour* m_pNext;
};

// The record of one zone of the current scribble query. While the zone's
// pixels are summed, m_dL, m_dU and m_dV hold the sums of red, green and blue;
// afterwards the L*, u*, v* of the zone's mean colour.
struct SNeighbourhood {
    SNeighbour* m_pFirstNeighbour;  // null when the list is empty
    SNeighbour* m_pLastNeighbour;   // null when the list is empty
    int m_iLabel;                   // 1 foreground, 0 background, -1 not decided
    int m_iNumberOfPixels;
    double m_dV;
    double m_dU;
    double m_dL;
    double m_dMinDistFg;  // smallest squared colour distance to a touching foreground zone
    double m_dMinDistBg;  // the same for background
};

// The zone records of the scribble queries. A query has at most one zone per
// leaf of the tree, and may well have more than any fixed number (a flat
// photo has tens of thousands), so the table grows to the records a query
// reaches; records not reached yet take no memory, and a table that has
// grown keeps its records until clear.
//
// A record not reached before is made clean (see clean) when it is first
// reached, so every record reads as clean until something writes it; clear
// makes every record clean again and gives the memory back.
//
// Reaching a record beyond the last one reached may move every record (their
// contents, lists included, stay as they were): a pointer or reference into
// the table holds until then. A query reaches all its records first
// (records(zones)) and then works on them in place.
class ZoneTable {
public:
    ZoneTable() = default;
    ~ZoneTable() { clear(); }
    ZoneTable(const ZoneTable&) = delete;
    ZoneTable& operator=(const ZoneTable&) = delete;

    // Records reached so far: 0 .. reached() - 1.
    int reached() const { return m_iReached; }

    // Record `zone` (zone >= 0). Raises std::bad_alloc when the table cannot
    // grow to it.
    SNeighbourhood& operator[](int zone) {
        if (zone >= m_iReached) {
            reach(zone + 1);
        }
        return m_pRecords[zone];
    }
    const SNeighbourhood& operator[](int zone) const { return const_cast<ZoneTable&>(*this)[zone]; }
    // Records 0 .. count - 1 (count > 0) in a row, for loops over them.
    SNeighbourhood* records(int count) {
        if (count > m_iReached) {
            reach(count);
        }
        return m_pRecords;
    }
    const SNeighbourhood* records(int count) const {
        return const_cast<ZoneTable&>(*this).records(count);
    }

    // Frees the neighbour lists of every record, and the records' memory:
    // afterwards every record reads as clean again.
    void clear();

    // Distances of a clean record.
    static constexpr double kCleanDistance = 5000000.0;
    // Makes a record clean: its list freed, no neighbours, label -1, no
    // pixels, zero colour sums, both distances kCleanDistance.
    static void clean(SNeighbourhood& record);

private:
    struct FreeBlock {
        void operator()(void* block) const;
    };
    void reach(int count);

    int m_iReached = 0;    // records 0 .. m_iReached - 1 have been made clean once
    int m_iAllocated = 0;  // records the memory has room for
    // The records' memory, and the first record in it on a cache line of its
    // own.
    std::unique_ptr<void, FreeBlock> m_pBlock;
    SNeighbourhood* m_pRecords = nullptr;
};

#endif
