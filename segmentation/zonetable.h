#ifndef BPTSEG_SEGMENTATION_ZONETABLE_H
#define BPTSEG_SEGMENTATION_ZONETABLE_H

#include <memory>

#include "storage/runtime/bigblock.h"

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

// The zone records of the scribble queries: a fixed number of records at one
// address that never moves, of which only those reached so far take memory.
// A query of a few zones uses a few records, while the table must hold the
// most zones any query may have (a megabyte); on a small photo that would be
// several bytes per pixel for as long as the photo is kept.
//
// A record not reached before is made clean (see clean) when it is first
// reached, so every record reads as clean until something writes it; clear
// makes every record clean again and gives the memory back.
class ZoneTable {
public:
    explicit ZoneTable(int capacity) : m_iCapacity(capacity) {}
    ~ZoneTable() { clear(); }
    ZoneTable(const ZoneTable&) = delete;
    ZoneTable& operator=(const ZoneTable&) = delete;

    int capacity() const { return m_iCapacity; }

    // Record `zone` (0 <= zone < capacity).
    SNeighbourhood& operator[](int zone) {
        if (zone >= m_iReached) {
            reach(zone + 1);
        }
        return m_pRecords.get()[zone];
    }
    const SNeighbourhood& operator[](int zone) const { return const_cast<ZoneTable&>(*this)[zone]; }
    // Records 0 .. count - 1 (count > 0) in a row, for loops over them.
    SNeighbourhood* records(int count) {
        if (count > m_iReached) {
            reach(count);
        }
        return m_pRecords.get();
    }

    // Every record, all reached.
    SNeighbourhood* begin() { return records(m_iCapacity); }
    SNeighbourhood* end() { return begin() + m_iCapacity; }

    // Frees the neighbour lists of every record, and the records' memory:
    // afterwards every record reads as clean again.
    void clear();

    // Distances of a clean record.
    static constexpr double kCleanDistance = 5000000.0;
    // Makes a record clean: its list freed, no neighbours, label -1, no
    // pixels, zero colour sums, both distances kCleanDistance.
    static void clean(SNeighbourhood& record);

private:
    void reach(int count);

    int m_iCapacity;
    int m_iReached = 0;  // records 0 .. m_iReached - 1 have been made clean once
    std::unique_ptr<SNeighbourhood, BigBlockRelease> m_pRecords;
};

#endif
