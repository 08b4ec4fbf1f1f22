#ifndef BPTSEG_SEGMENTATION_NEIGHBOURINDEX_H
#define BPTSEG_SEGMENTATION_NEIGHBOURINDEX_H

#include <cstdint>
#include <vector>

#include "segmentation/zonetable.h"

// Appends a node for `neighbour` with `count` to the end of the record's list;
// returns it.
SNeighbour* appendNeighbour(SNeighbourhood& record, int neighbour, int count);

// Builds the neighbour lists of one scan of a zone map: add(record, zone,
// neighbour, count) does what a walk along the zone's list would (add the
// count to the node of that neighbour, or append a node for it). Most lists
// hold a few zones and are walked; but a zone may touch thousands of others
// (zones need not be connected, and a tree file may make every zone a
// scatter of pixels all over the photo), and walking such a list for every
// pixel pair seen would cost the product of the two. A list that grows past
// kWalked nodes is entered into a hash of the pairs, through which its
// nodes are found from then on.
//
// The index knows only the nodes appended through it, so a builder serves one
// scan over records whose lists were empty when it began, and must not
// outlive a clean of any of them. `zones` bounds the zone numbers it meets.
class NeighbourIndex {
public:
    explicit NeighbourIndex(int zones) : m_vHashed(zones > 0 ? zones : 0, 0) {}
    void add(SNeighbourhood& record, int zone, int neighbour, int count);

private:
    static constexpr int kWalked = 16;
    struct Slot {
        std::uint64_t key;
        SNeighbour* node;
    };
    static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};

    static std::uint64_t keyOf(int zone, int neighbour) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(zone)) << 32) |
               static_cast<std::uint32_t>(neighbour);
    }
    Slot& slotOf(std::uint64_t key);
    void insert(std::uint64_t key, SNeighbour* node);
    void grow();

    std::vector<unsigned char> m_vHashed;  // per zone: its list is in the hash
    std::vector<Slot> m_vSlots;
    std::size_t m_iUsed = 0;
};

// The same for the scans of bands of a zone map: the distinct pairs a band
// met, in the order it first met each, with how often it met it. Entries are
// then handed on (in band order, each band's in its order), which makes every
// zone's list as one scan in one piece would.
class PairCounter {
public:
    struct Entry {
        int zone;
        int neighbour;
        int count;
    };
    void note(int zone, int neighbour);
    const std::vector<Entry>& entries() const { return m_vEntries; }

private:
    static std::uint64_t keyOf(int zone, int neighbour) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(zone)) << 32) |
               static_cast<std::uint32_t>(neighbour);
    }
    void grow();

    std::vector<Entry> m_vEntries;
    // Entry index + 1 per slot, 0 empty; keys beside them.
    std::vector<int> m_vSlotEntries;
    std::vector<std::uint64_t> m_vSlotKeys;
    int m_iLast = -1;  // the entry noted last: most pairs come in runs
};

#endif
