/*
 * Lets a flow layout's items lag behind scrolling by handing their attributes to a dynamic
 * animator. prepareLayout takes the slots from the base layout and hangs one spring per item. Each
 * bounds change then displaces the items, and layoutAttributesForElementsInRect reports where the
 * animator has them. Until the animator exists, or while the long press is active, the base layout
 * answers instead.
 */
#include "AppShell/Strips/NBSpringyReorderableCollectionViewFlowLayout.h"

#include "Platform/UI/AttachmentBehavior.h"
#include "Platform/UI/CollectionViewLayoutAttributes.h"
#include "Platform/UI/DynamicAnimator.h"
#include "Platform/UI/LongPressGestureRecognizer.h"
#include "Platform/UI/PanGestureRecognizer.h"

#include <algorithm>
#include <cmath>

using namespace plat;

std::shared_ptr<NBSpringyReorderableCollectionViewFlowLayout> NBSpringyReorderableCollectionViewFlowLayout::create()
{
    return std::make_shared<NBSpringyReorderableCollectionViewFlowLayout>();
}

NBSpringyReorderableCollectionViewFlowLayout::NBSpringyReorderableCollectionViewFlowLayout()
{
    setScrollDirection(CollectionViewScrollDirection::Horizontal);
}

void NBSpringyReorderableCollectionViewFlowLayout::prepareLayout()
{
    ReorderableCollectionViewFlowLayout::prepareLayout();
    // Made here and not in the constructor, because shared_from_this needs a shared_ptr that
    // already owns the layout.
    if (!m_dynamicAnimator)
        m_dynamicAnimator = DynamicAnimator::createWithCollectionViewLayout(shared_from_this());
    Size content = collectionViewContentSize();
    // The base class is named explicitly because this class's override would ask the animator,
    // which has no items before the springs are added.
    auto items = ReorderableCollectionViewFlowLayout::layoutAttributesForElementsInRect({ 0, 0, content.width, content.height });
    // There is one spring per item, so the two counts can be compared directly. An equal count
    // keeps the existing springs, and any movement still under way, across repeated layout passes.
    if (m_dynamicAnimator->behaviors().size() == items.size())
        return;
    m_dynamicAnimator->removeAllBehaviors();
    for (auto& item : items) {
        // The anchor is the item's centre in its slot, and with length 0 the spring comes to rest
        // exactly there.
        auto spring = AttachmentBehavior::create(item, item->center());
        spring->setLength(0);
        spring->setDamping(0.7);
        spring->setFrequency(1.0);
        m_dynamicAnimator->addBehavior(spring);
    }
}

std::vector<std::shared_ptr<CollectionViewLayoutAttributes>> NBSpringyReorderableCollectionViewFlowLayout::layoutAttributesForElementsInRect(const Rect& rect)
{
    // During a reorder drag the items stand in their slots.
    if (longPressGestureRecognizer()->state() != GestureRecognizer::State::Possible || !m_dynamicAnimator)
        return ReorderableCollectionViewFlowLayout::layoutAttributesForElementsInRect(rect);
    std::vector<std::shared_ptr<CollectionViewLayoutAttributes>> attributes;
    for (auto& item : m_dynamicAnimator->itemsInRect(rect)) {
        if (auto itemAttributes = std::dynamic_pointer_cast<CollectionViewLayoutAttributes>(item))
            attributes.push_back(std::move(itemAttributes));
    }
    return attributes;
}

std::shared_ptr<CollectionViewLayoutAttributes> NBSpringyReorderableCollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(const IndexPath& indexPath)
{
    return ReorderableCollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(indexPath);
}

bool NBSpringyReorderableCollectionViewFlowLayout::shouldInvalidateLayoutForBoundsChange(const Rect& newBounds)
{
    auto view = collectionView();
    if (!view || !m_dynamicAnimator)
        return false;
    // The view must still report its old bounds at this point, or the step would come out as 0.
    double dx = newBounds.x() - view->bounds().x();
    double touchX = view->panGestureRecognizer()->locationInView(view.get()).x;
    for (auto& behavior : m_dynamicAnimator->behaviors()) {
        auto spring = std::dynamic_pointer_cast<AttachmentBehavior>(behavior);
        if (!spring || spring->items().empty())
            continue;
        // For a step of 20, an item whose anchor is 375 from the finger moves 20 * 375 / 750 = 10.
        // At a distance of 1000 the formula gives about 26.7, which is cut to 20. For a step of
        // -20 the same item gets -26.7, cut to -20, hence max for negative steps and min for the
        // others.
        double shift = dx * std::fabs(touchX - spring->anchorPoint().x) / scrollResistance;
        // Never more than the scroll step itself.
        shift = dx < 0 ? std::max(shift, dx) : std::min(shift, dx);
        auto item = spring->items().front();
        Point center = item->center();
        item->setCenter({ center.x + shift, center.y });
        // The centre was changed from outside the simulation, so the animator has to be told to
        // take it over.
        m_dynamicAnimator->updateItemUsingCurrentState(*item);
    }
    // The animator moves the items, so a scroll step needs no new layout pass.
    return false;
}

void NBSpringyReorderableCollectionViewFlowLayout::prepareForCollectionViewUpdates(const std::vector<CollectionViewUpdateItem>& updates)
{
    ReorderableCollectionViewFlowLayout::prepareForCollectionViewUpdates(updates);
}
