#pragma once

#include "Platform/UI/ReorderableCollectionViewFlowLayout.h"

#include <memory>

namespace plat {
class DynamicAnimator;
}

/// A horizontally scrolling drag-to-reorder layout whose items trail the scrolling on springs.
/// Every item hangs on a spring (length 0, damping 0.7, frequency 1 Hz) from its slot. A scroll
/// step nudges each item along with the scroll by a share that grows with its distance from the
/// finger (the full step at 750 points and beyond), and the springs pull the items back to their
/// slots; the layout is never invalidated for a bounds change. While a reorder drag is under way
/// the items stand in their slots.
class NBSpringyReorderableCollectionViewFlowLayout : public plat::ReorderableCollectionViewFlowLayout {
public:
    static std::shared_ptr<NBSpringyReorderableCollectionViewFlowLayout> create();
    NBSpringyReorderableCollectionViewFlowLayout();

    /// Made by the first `prepareLayout`; the layout is its reference.
    const std::shared_ptr<plat::DynamicAnimator>& dynamicAnimator() const { return m_dynamicAnimator; }

    void prepareLayout() override;
    std::vector<std::shared_ptr<plat::CollectionViewLayoutAttributes>> layoutAttributesForElementsInRect(const plat::Rect&) override;
    std::shared_ptr<plat::CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const plat::IndexPath&) override;
    bool shouldInvalidateLayoutForBoundsChange(const plat::Rect& newBounds) override;
    void prepareForCollectionViewUpdates(const std::vector<plat::CollectionViewUpdateItem>&) override;

    /// Beyond this distance from the finger an item moves with the whole scroll step.
    static constexpr double scrollResistance = 750;

private:
    std::shared_ptr<plat::DynamicAnimator> m_dynamicAnimator;
};
