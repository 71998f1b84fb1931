/*
 * Moves the cells that the base flow layout lays out into two fixed columns. The query for a
 * rectangle lets the base pick the elements, then takes each cell's frame from the query for a
 * single item, so both queries give a cell the same place. Elements that are not cells keep the
 * attributes the base gave them.
 */
#include "ViewControllers/ForecastCards/Bubbles/NBWeatherBubblesCollectionViewFlowLayout.h"

#include "Platform/UI/CollectionViewLayoutAttributes.h"

std::shared_ptr<NBWeatherBubblesCollectionViewFlowLayout> NBWeatherBubblesCollectionViewFlowLayout::create()
{
    return std::make_shared<NBWeatherBubblesCollectionViewFlowLayout>();
}

std::vector<std::shared_ptr<plat::CollectionViewLayoutAttributes>> NBWeatherBubblesCollectionViewFlowLayout::layoutAttributesForElementsInRect(
    const plat::Rect& rect)
{
    auto all = plat::ReorderableCollectionViewFlowLayout::layoutAttributesForElementsInRect(rect);
    for (auto& attributes : all) {
        if (attributes->representedElementCategory() != plat::CollectionElementCategory::Cell)
            continue;
        if (auto placed = layoutAttributesForItemAtIndexPath(attributes->indexPath())) {
            // A copy: the base may hand out the attributes it keeps.
            auto moved = attributes->copy();
            moved->setFrame(placed->frame());
            attributes = moved;
        }
    }
    return all;
}

std::shared_ptr<plat::CollectionViewLayoutAttributes> NBWeatherBubblesCollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(
    const plat::IndexPath& indexPath)
{
    auto base = plat::ReorderableCollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(indexPath);
    if (!base)
        return nullptr;
    auto attributes = base->copy();
    auto view = collectionView();
    auto frame = attributes->frame();
    frame.origin.x = indexPath.section == 0 ? sectionInset().left : (view ? view->bounds().width() : 0) - RightColumnInset;
    // The place comes from the item number alone: at a height of 80, item 2 starts at 160. A
    // column therefore needs cells of equal height to stack without gaps or overlaps.
    frame.origin.y = static_cast<double>(indexPath.item) * frame.size.height;
    attributes->setFrame(frame);
    return attributes;
}
