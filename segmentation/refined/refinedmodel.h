#ifndef BPTSEG_SEGMENTATION_REFINED_REFINEDMODEL_H
#define BPTSEG_SEGMENTATION_REFINED_REFINEDMODEL_H

#include <cstddef>
#include <vector>

#include "segmentation/refined/finelevel.h"
#include "segmentation/refined/pieceadjacency.h"
#include "segmentation/refined/pixelview.h"
#include "segmentation/refined/refinedsettings.h"
#include "storage/runtime/buildcontrol.h"
#include "tree/cbinarytree.h"

namespace bptseg::refined {

// The part of the refined query that depends on the tree and the photo only,
// made once per tree (when it is built or loaded): the fine level with every
// pixel's region, and the borders between the regions. Empty for a tree the
// query cannot use (none, or not one tree), where the refined query gives
// the exact answer.
class RefinedModel {
public:
    RefinedModel() = default;
    // A stop requested on `control`, if given, ends the work between its
    // steps with BuildStopped.
    RefinedModel(const CBinaryTree& tree, const PixelView& image, const TreeSettings& settings = {},
                 const BuildControl* control = nullptr);

    bool empty() const { return m_level.regionCount() == 0; }
    const FineLevel& level() const { return m_level; }
    const std::vector<Border>& borders() const { return m_vBorders; }
    std::size_t heldBytes() const;

private:
    FineLevel m_level;
    std::vector<Border> m_vBorders;
};

}  // namespace bptseg::refined

#endif
