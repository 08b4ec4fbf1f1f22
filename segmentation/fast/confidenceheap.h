#ifndef BPTSEG_SEGMENTATION_FAST_CONFIDENCEHEAP_H
#define BPTSEG_SEGMENTATION_FAST_CONFIDENCEHEAP_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace bptseg::fastquery {

// The rank of an undecided zone in the order of decisions: its higher
// confidence first, then background before foreground, then the lower zone.
//
// This one order gives the decision of the scan over every zone
// (assignUnlabelledZoneWithMaxConfid), which takes the zone of the highest
// foreground confidence F (lowest zone on a tie) and the zone of the highest
// background confidence B (likewise), among confidences above 0, and decides
// the foreground one only if F > B. Let M be the highest m = max(fg, bg)
// over the zones (confidences of 0 or not a number left out: m is not a
// number only when both are). M = max(F, B). If F > B, then M = F and no
// zone has bg = M (every bg is at most B < M): the zones ranked first are
// those with fg = M, the lowest of them is the scan's foreground zone, and
// it is decided foreground. If F <= B, then M = B: the zones with bg = M
// rank before those with only fg = M, the lowest of them is the scan's
// background zone, and it is decided background.
struct ZoneRank {
    double confidence;  // max(fg, bg)
    std::uint32_t tie;  // the zone, with kForeground set when fg > bg

    static constexpr std::uint32_t kForeground = 0x80000000u;
    bool above(const ZoneRank& other) const {
        return confidence > other.confidence || (confidence == other.confidence && tie < other.tie);
    }
    int zone() const { return static_cast<int>(tie & ~kForeground); }
    bool foreground() const { return (tie & kForeground) != 0; }
};

// The rank of a zone from its two distances, as confidencesOf computes the
// confidences; not above 0 (no decision possible) when both are 0.
inline ZoneRank rankOf(int zone, double fgDistance, double bgDistance) {
    const double sum = fgDistance + bgDistance;
    const double fg = 1 - fgDistance / sum;
    const double bg = 1 - bgDistance / sum;
    if (bg >= fg) {
        return ZoneRank{bg, static_cast<std::uint32_t>(zone)};
    }
    // fg > bg, or both not a number (then the rank is not above 0 either).
    return ZoneRank{fg, static_cast<std::uint32_t>(zone) | ZoneRank::kForeground};
}

// A 4-ary heap of zone ranks, the highest on top, with each zone's place in
// it: four children per node halve the depth of a binary heap, and the four
// 16-byte entries share a cache line or two. Each entry holds its rank as
// one 128-bit number that orders as the ranks do (a confidence above 0 has
// bits that order as its value; the tie, complemented, below them), so that
// the best of four children is found without a branch on each comparison:
// those branches go either way at random (the decisions of a chain of
// 800 000 zones took 122 ms instead of 140 ms with the two fields compared
// in turn).
class ConfidenceHeap {
public:
    explicit ConfidenceHeap(int zones);

    bool empty() const { return m_vEntries.empty(); }
    std::size_t size() const { return m_vEntries.size(); }
    ZoneRank top() const { return rankOf(m_vEntries.front()); }
    bool contains(int zone) const { return m_pPlace[zone] >= 0; }
    // Puts the zone in at this rank, or moves it there; a rank not above 0
    // takes it out.
    void set(const ZoneRank& rank);
    void remove(int zone);
    // Ranks of distinct zones, all above 0, put in at once (the heap empty).
    void fill(std::vector<ZoneRank>&& ranks);

private:
    __extension__ typedef unsigned __int128 Key;
    static Key keyOf(const ZoneRank& rank) {
        std::uint64_t bits;
        std::memcpy(&bits, &rank.confidence, sizeof bits);
        return (static_cast<Key>(bits) << 64) | static_cast<std::uint32_t>(~rank.tie);
    }
    static ZoneRank rankOf(Key key) {
        const auto bits = static_cast<std::uint64_t>(key >> 64);
        ZoneRank rank;
        std::memcpy(&rank.confidence, &bits, sizeof bits);
        rank.tie = ~static_cast<std::uint32_t>(key);
        return rank;
    }
    static int zoneOf(Key key) {
        return static_cast<int>(~static_cast<std::uint32_t>(key) & ~ZoneRank::kForeground);
    }
    void put(std::size_t at, Key key) {
        m_vEntries[at] = key;
        m_pPlace[zoneOf(key)] = static_cast<int>(at);
    }
    void siftUp(std::size_t at);
    void siftDown(std::size_t at);

    std::unique_ptr<int[]> m_pPlace;  // per zone: its index in m_vEntries, or -1
    std::vector<Key> m_vEntries;
};

}  // namespace bptseg::fastquery

#endif
