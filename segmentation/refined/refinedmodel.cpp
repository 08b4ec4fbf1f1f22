#include "segmentation/refined/refinedmodel.h"

namespace bptseg::refined {

RefinedModel::RefinedModel(const CBinaryTree& tree, const PixelView& image,
                           const TreeSettings& settings)
    : m_level(tree, image.rows, image.columns, settings.fineRegions),
      m_vBorders(findBorders(m_level, image, settings.contrast)) {}

std::size_t RefinedModel::heldBytes() const {
    return m_level.heldBytes() + m_vBorders.capacity() * sizeof(Border);
}

}  // namespace bptseg::refined
