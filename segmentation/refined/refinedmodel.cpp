#include "segmentation/refined/refinedmodel.h"

namespace bptseg::refined {

namespace {

void stopIfAsked(const BuildControl* control) {
    if (control != nullptr) {
        control->throwIfStopped();
    }
}

}  // namespace

RefinedModel::RefinedModel(const CBinaryTree& tree, const PixelView& image,
                           const TreeSettings& settings, const BuildControl* control) {
    stopIfAsked(control);
    m_level = FineLevel(tree, image.rows, image.columns, settings.fineRegions);
    stopIfAsked(control);
    m_vBorders = findBorders(m_level, image, settings.contrast);
    stopIfAsked(control);
}

std::size_t RefinedModel::heldBytes() const {
    return m_level.heldBytes() + m_vBorders.capacity() * sizeof(Border);
}

}  // namespace bptseg::refined
