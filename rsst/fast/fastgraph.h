#ifndef BPTSEG_RSST_FAST_FASTGRAPH_H
#define BPTSEG_RSST_FAST_FASTGRAPH_H

#include <cstddef>

#include "storage/runtime/bigblock.h"

namespace bptseg::fast {

// One region of the fast build's graph, by dense index (renumbered every
// round). Head and last are the ends of its pixel list in the engine's
// m_piNextPixel (the head is the engine's region number, the pixel the region
// started as); node is its tree node.
struct FastRegion {
    double m_dL;
    double m_dU;
    double m_dV;
    unsigned int m_uiSize;
    int m_iHead;
    int m_iLast;
    int m_iNode;
};

// The region adjacency graph of one round: regions 0 .. m_uiRegions - 1 and,
// in compressed rows, each region's neighbours by dense index, ascending,
// every pair of adjacent regions once in each list, no region its own
// neighbour.
struct FastGraph {
    unsigned int m_uiRegions = 0;
    BigArray<FastRegion> m_pRegions;
    BigArray<unsigned int> m_puiOffsets;     // m_uiRegions + 1 entries
    BigArray<unsigned int> m_puiNeighbours;  // m_puiOffsets[m_uiRegions] entries

    unsigned int degree(unsigned int r) const { return m_puiOffsets[r + 1] - m_puiOffsets[r]; }
    std::size_t entries() const { return m_puiOffsets[m_uiRegions]; }
};

}  // namespace bptseg::fast

#endif
