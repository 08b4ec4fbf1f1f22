#ifndef BPTSEG_SEGMENTATION_REFINED_FINELEVEL_H
#define BPTSEG_SEGMENTATION_REFINED_FINELEVEL_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tree/cbinarytree.h"

namespace bptseg::refined {

// Region number of a pixel that no leaf covers (an odd last row or column).
constexpr std::uint16_t kNoRegion = 0xFFFF;
// Region numbers must stay below kNoRegion.
constexpr int kMaxFineRegions = 0xFFFF;

// The cut of a complete merge tree at which `regions` regions are left (all
// leaves when the tree has fewer), with the region of every pixel (two bytes
// a pixel, held between queries) and the part of the tree above the cut.
//
// With n leaves the tree has 2n - 1 nodes, and node j < 2n - 1 exists once
// j - n + 1 merges are done: the regions of the cut are the nodes below
// 2n - F whose parent lies at or above it. The nodes above the cut are the
// upper nodes, numbered 0 .. F - 2 from node 2n - F on, so that a cut of
// k <= F regions is made of the regions and upper nodes below upper node
// F - k. Regions are numbered by increasing node.
class FineLevel {
public:
    FineLevel() = default;
    // An incomplete tree (not 2n - 1 nodes) gives an empty level.
    FineLevel(const CBinaryTree& tree, int rows, int columns, int regions);

    int regionCount() const { return static_cast<int>(m_vRegionParent.size()); }
    int upperCount() const { return static_cast<int>(m_vUpperParent.size()); }
    int rows() const { return m_iRows; }
    int columns() const { return m_iColumns; }
    // Row-major, rows x columns; kNoRegion where no leaf is.
    const std::uint16_t* map() const { return m_vMap.data(); }
    // Upper node above a region or above an upper node; -1 at the root.
    int regionParent(int region) const { return m_vRegionParent[region]; }
    int upperParent(int upper) const { return m_vUpperParent[upper]; }
    // Leaves in the region.
    int regionSize(int region) const { return m_vRegionSize[region]; }
    // True when the leaves cover just the image cut to even extents, as the
    // engine lays them; the pixels of an odd last row or column then follow
    // their neighbours inside.
    bool coversEvenCut() const { return m_bEvenCut; }
    std::size_t heldBytes() const;

private:
    int m_iRows = 0;
    int m_iColumns = 0;
    bool m_bEvenCut = false;
    std::vector<std::uint16_t> m_vMap;
    std::vector<int> m_vRegionParent;
    std::vector<int> m_vUpperParent;
    std::vector<int> m_vRegionSize;
};

}  // namespace bptseg::refined

#endif
