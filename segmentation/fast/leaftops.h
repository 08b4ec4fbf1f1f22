#ifndef BPTSEG_SEGMENTATION_FAST_LEAFTOPS_H
#define BPTSEG_SEGMENTATION_FAST_LEAFTOPS_H

#include <cstdint>
#include <vector>

namespace bptseg::fastquery {

// The leaves that top zones of their own (children of mixed nodes), as one
// bit per leaf with the count of set bits before each word: the zones they
// top are numbered in increasing leaf index, and a leaf's number is the
// count of such leaves before it, found in constant time. A list of the
// leaves would have to be sorted (it is met in the order of the walk down
// the mixed nodes, at random for some tree shapes) and then searched once
// for each of them.
class LeafTops {
public:
    explicit LeafTops(int leaves)
        : m_vBits((static_cast<std::size_t>(leaves > 0 ? leaves : 0) + 63) / 64, 0) {}

    void add(int leaf) { m_vBits[word(leaf)] |= bit(leaf); }
    // After the last add: counts the leaves and returns how many there are.
    int finish() {
        m_vBefore.resize(m_vBits.size());
        m_iCount = 0;
        for (std::size_t w = 0; w < m_vBits.size(); ++w) {
            m_vBefore[w] = m_iCount;
            m_iCount += __builtin_popcountll(m_vBits[w]);
        }
        return m_iCount;
    }
    int count() const { return m_iCount; }
    // The zone a leaf that was added tops.
    int zoneOf(int leaf) const {
        return m_vBefore[word(leaf)] + __builtin_popcountll(m_vBits[word(leaf)] & (bit(leaf) - 1));
    }

private:
    static std::size_t word(int leaf) { return static_cast<std::size_t>(leaf) / 64; }
    static std::uint64_t bit(int leaf) { return std::uint64_t{1} << (leaf % 64); }

    std::vector<std::uint64_t> m_vBits;
    std::vector<int> m_vBefore;
    int m_iCount = 0;
};

}  // namespace bptseg::fastquery

#endif
