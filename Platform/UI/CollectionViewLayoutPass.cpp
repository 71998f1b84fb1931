// CollectionView's layout pass, apart from the data, selection and query code its callers use:
// on every layout pass and every scroll step it turns the layout's attributes for the visible
// rectangle into views on screen, asking the data source only for elements that had none.

#include "Platform/UI/CollectionView.h"

#include "Platform/UI/CollectionViewCell.h"
#include "Platform/UI/CollectionViewLayout.h"
#include "Platform/UI/CollectionViewLayoutAttributes.h"

#include <algorithm>
#include <limits>

namespace plat {

namespace {

// Sets bounds and centre instead of a frame, because a frame is the box around the transformed
// view. The z-index is not applied here; restackByZIndex handles it for all shown views together.
void applyAttributes(CollectionReusableView& view, const CollectionViewLayoutAttributes& attributes)
{
    view.setBounds({ {}, attributes.size() });
    view.setCenter(attributes.center());
    view.setTransform(attributes.transform());
    view.setAlpha(attributes.alpha());
    view.setHidden(attributes.isHidden());
    view.applyLayoutAttributes(attributes);
}

/// Each view shown in a layout pass, with the attributes it was placed by.
using ShownViews = std::vector<std::pair<std::shared_ptr<CollectionViewLayoutAttributes>, std::shared_ptr<View>>>;

/// Stacks the `shown` subviews of `container` by z-index, keeping the order within a z-index.
/// Restacks only when they are out of order: a restack asks for another layout pass.
void restackByZIndex(View& container, ShownViews& shown)
{
    // Highest z-index first, the order that both the check and the restacking below depend on.
    std::stable_sort(shown.begin(), shown.end(), [](auto& a, auto& b) { return a.first->zIndex() > b.first->zIndex(); });
    auto position = [&container](const std::shared_ptr<View>& view) {
        return std::find(container.subviews().begin(), container.subviews().end(), view) - container.subviews().begin();
    };
    // Every view must lie behind all views of a higher z-index.
    bool inOrder = true;
    // Starts at the maximum so that the topmost group always passes. With z-indexes 1, 1, 0 at
    // positions 4, 3, 2, the lowest above becomes 3 and 2 lies behind it; a last position of 5
    // would be out of order.
    auto lowestAbove = std::numeric_limits<std::ptrdiff_t>::max(); // of the groups above
    auto lowestInGroup = lowestAbove;
    for (std::size_t i = 0; i < shown.size() && inOrder; ++i) {
        // The limit moves only when the z-index changes, so views sharing one may lie in any order
        // among themselves.
        if (i > 0 && shown[i].first->zIndex() != shown[i - 1].first->zIndex())
            lowestAbove = std::min(lowestAbove, lowestInGroup);
        auto at = position(shown[i].second);
        inOrder = at < lowestAbove;
        lowestInGroup = std::min(lowestInGroup, at);
    }
    if (!inOrder) {
        // Each view sent goes behind the one before, so the lowest z-index ends rearmost. Subviews
        // that are not in the list stay in front.
        for (auto& [attributes, view] : shown)
            container.sendSubviewToBack(*view);
    }
}

}

void CollectionView::layoutWasInvalidated()
{
    // Only marks the layout as stale; several invalidations before the next pass lead to a single
    // preparation.
    m_layoutNeedsPreparing = true;
    setNeedsLayout();
}

void CollectionView::prepareLayoutIfNeeded()
{
    loadCountsIfNeeded();
    if (!m_layout)
        return;
    // The layout must know this view before it prepares, since prepareLayout reads its sizes and
    // counts through collectionView().
    if (m_layout->collectionView().get() != this)
        setCollectionViewLayout(m_layout);
    if (!m_layoutNeedsPreparing)
        return;
    // Cleared before the call, so an invalidation raised while preparing isn't lost and leads to
    // another preparation.
    m_layoutNeedsPreparing = false;
    m_preparedSize = bounds().size;
    m_layout->prepareLayout();
    // Read after prepareLayout, which is where a layout such as the flow layout computes it.
    setContentSize(m_layout->collectionViewContentSize());
}

void CollectionView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    // A new size forces a preparation without asking the layout, whatever it would answer for a
    // bounds change.
    if (bounds().size != m_preparedSize)
        m_layoutNeedsPreparing = true;
    layoutCells();
}

void CollectionView::contentOffsetWillChange(Point newOffset)
{
    // The size passed is the current one, so the base layout, which compares sizes, answers no; a
    // layout must override the method to prepare again while scrolling. Only the flag is set here,
    // and the next layoutCells acts on it.
    if (m_layout && m_layout->shouldInvalidateLayoutForBoundsChange({ newOffset, bounds().size }))
        m_layoutNeedsPreparing = true;
}

void CollectionView::didScroll()
{
    // Cells follow every step at once, so whoever hears of the scroll sees them in place.
    layoutCells();
}

Point CollectionView::targetContentOffsetForEndOfDrag(Point proposed, Point velocity)
{
    return m_layout ? m_layout->targetContentOffsetForProposedContentOffset(proposed, velocity) : proposed;
}

void CollectionView::layoutCells()
{
    // Laying out calls the layout, data source and delegate, which may cause another pass; a
    // nested call returns at once so that the maps being walked don't change underneath.
    if (m_layingOut)
        return;
    // Holds the view alive until the pass ends, even if a callback drops the last outside
    // reference.
    auto keep = shared_from_this();
    m_layingOut = true;
    prepareLayoutIfNeeded();

    // Wanted elements are collected by key first, then compared with what is visible. When a
    // layout returns the same element twice, the first attributes win.
    std::map<IndexPath, std::shared_ptr<CollectionViewLayoutAttributes>> wantedCells;
    std::map<ElementKey, std::shared_ptr<CollectionViewLayoutAttributes>> wantedSupplementary, wantedDecorations;
    if (m_layout) {
        for (auto& attributes : m_layout->layoutAttributesForElementsInRect(bounds())) {
            if (!attributes)
                continue;
            const IndexPath& path = attributes->indexPath();
            switch (attributes->representedElementCategory()) {
            case CollectionElementCategory::Cell:
                // Paths beyond the loaded counts are dropped, so the data source is never asked
                // for them: with 3 items in a section, only items 0 to 2 pass.
                if (path.section < m_itemCounts->size() && path.item < (*m_itemCounts)[path.section])
                    wantedCells.emplace(path, attributes);
                break;
            case CollectionElementCategory::SupplementaryView:
                wantedSupplementary.emplace(ElementKey { attributes->representedElementKind(), path }, attributes);
                break;
            case CollectionElementCategory::DecorationView:
                wantedDecorations.emplace(ElementKey { attributes->representedElementKind(), path }, attributes);
                break;
            }
        }
    }

    // Views no longer wanted are given up before new ones are requested, so they can serve again
    // in this same pass.
    for (auto it = m_visibleCells.begin(); it != m_visibleCells.end();) {
        if (wantedCells.contains(it->first)) {
            ++it;
            continue;
        }
        // Copied out first, because erasing the entry drops the map's reference to the cell.
        auto cell = it->second;
        it = m_visibleCells.erase(it);
        enqueue(cell);
    }
    for (auto it = m_visibleSupplementaryViews.begin(); it != m_visibleSupplementaryViews.end();) {
        if (wantedSupplementary.contains(it->first)) {
            ++it;
            continue;
        }
        enqueueSupplementary(it->first.first, it->second);
        it = m_visibleSupplementaryViews.erase(it);
    }
    for (auto it = m_visibleDecorationViews.begin(); it != m_visibleDecorationViews.end();) {
        if (wantedDecorations.contains(it->first)) {
            ++it;
            continue;
        }
        // The key is copied because the entry is erased before the kind and path are used.
        auto [kind, path] = it->first;
        auto view = it->second;
        it = m_visibleDecorationViews.erase(it);
        // Only a batch of updates animates a decoration view away; one that is merely scrolled out
        // goes straight to reuse.
        auto final = m_applyingUpdates && m_layout ? m_layout->finalLayoutAttributesForDisappearingDecorationElementOfKind(kind, path) : nullptr;
        if (!final) {
            enqueueDecoration(kind, view);
            continue;
        }
        // Goes to its final place, then waits for reuse.
        std::weak_ptr<CollectionView> weakSelf = std::static_pointer_cast<CollectionView>(keep);
        std::string decorationKind = kind;
        // The completion can run long after this pass, so it owns the view and the kind but holds
        // the collection view weakly.
        View::animate(updateAnimationDuration, [&] { applyAttributes(*view, *final); }, [weakSelf, view, decorationKind](bool) {
            if (auto self = weakSelf.lock())
                self->enqueueDecoration(decorationKind, view);
        });
    }

    // Without a data source, views already shown are still moved and decoration views still made,
    // but no new cells or supplementary views appear.
    auto dataSource = m_dataSource.lock();
    auto delegate = m_delegate.lock();
    ShownViews shown;
    // Becomes true once a wanted element has a z-index other than 0; otherwise the search through
    // the subviews is skipped.
    bool stacked = false;

    // New views go under everything else the view holds (a dragged item's image); stacking by
    // z-index follows.
    auto placeNew = [&](const std::shared_ptr<CollectionReusableView>& view, const CollectionViewLayoutAttributes& attributes) {
        // A pass may run inside an animation, and a reused view would then slide in from wherever
        // it was last shown.
        View::performWithoutAnimation([&] { applyAttributes(*view, attributes); });
        if (view->superview().get() != this)
            insertSubview(view, 0);
    };

    for (auto& [path, attributes] : wantedCells) {
        stacked = stacked || attributes->zIndex() != 0;
        // A visible cell is kept and only gets new attributes. This is done without suppressing
        // animation, so it can move along with a surrounding one.
        if (auto existing = m_visibleCells.find(path); existing != m_visibleCells.end()) {
            applyAttributes(*existing->second, *attributes);
            shown.emplace_back(attributes, existing->second);
            continue;
        }
        if (!dataSource)
            continue;
        auto cell = dataSource->cellForItemAtIndexPath(*this, path);
        if (!cell)
            continue;
        placeNew(cell, *attributes);
        // A reused cell may still carry the selection state of its former item, so it is matched
        // to this path.
        bool selected = m_selected.contains(path);
        if (cell->isSelected() != selected)
            cell->setSelected(selected);
        // Recorded before the delegate is told, so that the cell already counts as visible during
        // willDisplayCell.
        m_visibleCells[path] = cell;
        shown.emplace_back(attributes, cell);
        if (delegate)
            delegate->willDisplayCell(*this, *cell, path);
    }

    // The key pairs kind and path, which keeps a section's header and footer apart although both
    // may use item 0.
    for (auto& [key, attributes] : wantedSupplementary) {
        stacked = stacked || attributes->zIndex() != 0;
        if (auto existing = m_visibleSupplementaryViews.find(key); existing != m_visibleSupplementaryViews.end()) {
            applyAttributes(*existing->second, *attributes);
            shown.emplace_back(attributes, existing->second);
            continue;
        }
        if (!dataSource)
            continue;
        auto view = dataSource->viewForSupplementaryElementOfKind(*this, key.first, key.second);
        if (!view)
            continue;
        placeNew(view, *attributes);
        m_visibleSupplementaryViews[key] = view;
        shown.emplace_back(attributes, view);
    }

    for (auto& [key, attributes] : wantedDecorations) {
        stacked = stacked || attributes->zIndex() != 0;
        if (auto existing = m_visibleDecorationViews.find(key); existing != m_visibleDecorationViews.end()) {
            applyAttributes(*existing->second, *attributes);
            shown.emplace_back(attributes, existing->second);
            continue;
        }
        // The builder is looked up by kind, and an unregistered kind or an empty function yields
        // null. An element left without a view is skipped and tried again on the next pass.
        auto view = m_reusePool.dequeueDecorationView(key.first, [&]() -> std::shared_ptr<CollectionReusableView> {
            if (!m_layout)
                return nullptr;
            auto builder = m_layout->m_decorationBuilders.find(key.first);
            return builder != m_layout->m_decorationBuilders.end() && builder->second ? builder->second() : nullptr;
        });
        if (!view)
            continue;
        auto initial = m_applyingUpdates && m_layout ? m_layout->initialLayoutAttributesForAppearingDecorationElementOfKind(key.first, key.second) : nullptr;
        if (initial) {
            // Starts from its initial place and moves with the update.
            placeNew(view, *initial);
            applyAttributes(*view, *attributes);
        } else {
            placeNew(view, *attributes);
        }
        m_visibleDecorationViews[key] = view;
        // Listed with its final attributes even when it started from initial ones, so stacking
        // follows the z-index it ends with.
        shown.emplace_back(attributes, view);
    }

    if (stacked)
        restackByZIndex(*this, shown);
    // Cleared only after restacking, so a pass set off by that is still turned away.
    m_layingOut = false;
}

}
