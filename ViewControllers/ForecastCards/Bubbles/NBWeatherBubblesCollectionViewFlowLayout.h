#pragma once

#include "Platform/UI/ReorderableCollectionViewFlowLayout.h"

#include <memory>

/// Bubbles in two columns, one per section: section 0 at the left section inset, any other
/// section 100 points in from the right edge; the items of a column stacked without spacing, each
/// as tall as the flow layout makes it. Drag-to-reorder comes from the base.
class NBWeatherBubblesCollectionViewFlowLayout final : public plat::ReorderableCollectionViewFlowLayout {
public:
    /// The right column's distance from the collection view's right edge.
    static constexpr double RightColumnInset = 100;

    static std::shared_ptr<NBWeatherBubblesCollectionViewFlowLayout> create();

    std::vector<std::shared_ptr<plat::CollectionViewLayoutAttributes>> layoutAttributesForElementsInRect(const plat::Rect&) override;
    std::shared_ptr<plat::CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const plat::IndexPath&) override;
};
