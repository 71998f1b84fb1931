/*
 * Turns the scroll position of a one-row strip into a selection, and a wanted selection back into
 * a scroll position. A bounds change invalidates the layout; prepareLayout then refreshes the
 * insets, finds the item under the indicator and hands it to selectItemAtIndexPath, which tells
 * the delegate. Hit testing, snapping and the decoration's attributes all derive from the same
 * index offset and slot width, so they agree on where the indicator stands.
 */
#include "ViewControllers/ForecastCards/SelectionIndicator/NBSelectionIndicatorFlowLayout.h"

#include "AppShell/Strips/NBCollectionViewIndexPathExtensions.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/CollectionViewLayoutAttributes.h"
#include "ViewControllers/ForecastCards/SelectionIndicator/NBCollectionSelectionIndicatorView.h"

#include <algorithm>
#include <cmath>

using plat::IndexPath;
using plat::Point;

std::shared_ptr<NBSelectionIndicatorFlowLayout> NBSelectionIndicatorFlowLayout::create() { return std::make_shared<NBSelectionIndicatorFlowLayout>(); }

NBSelectionIndicatorFlowLayout::NBSelectionIndicatorFlowLayout() { setScrollDirection(plat::CollectionViewScrollDirection::Horizontal); }

plat::CollectionViewLayout::DecorationViewBuilder NBSelectionIndicatorFlowLayout::decorationViewClass() const
{
    return [] { return NBCollectionSelectionIndicatorView::create(); };
}

void NBSelectionIndicatorFlowLayout::didAttachToCollectionView(plat::CollectionView&)
{
    // Registered here rather than when made: a subclass's answer is known only once constructed.
    if (auto builder = decorationViewClass())
        registerClassForDecorationViewOfKind(std::move(builder), decorationViewKind);
}

std::shared_ptr<NBSelectionIndicatorFlowLayoutDelegate> NBSelectionIndicatorFlowLayout::indicatorDelegate() const
{
    auto view = collectionView();
    return view ? std::dynamic_pointer_cast<NBSelectionIndicatorFlowLayoutDelegate>(view->delegate().lock()) : nullptr;
}

double NBSelectionIndicatorFlowLayout::horizontalPositionOfSelectionIndicator() const
{
    auto view = collectionView();
    double middle = view ? view->bounds().size.width / 2 : 0;
    // Fixed mode is stored as the largest 64-bit integer, so it has to return before the
    // multiplication below. Otherwise, with a width of 320, a slot of 60 and an offset of -2, the
    // result is 160 - 120 = 40.
    if (isUsingFixedSelectorPositionMode())
        return middle;
    return middle + static_cast<double>(m_selectionIndexOffset) * slotWidth();
}

std::optional<IndexPath> NBSelectionIndicatorFlowLayout::indexPathOfItemNearestXPosition(double x) const
{
    auto view = collectionView();
    if (!view || view->numberOfSections() == 0)
        return std::nullopt;
    double slot = slotWidth();
    // A slot includes the spacing after its item, so a gap counts towards the item on its left:
    // with a slot of 60, x = 130 gives 2. A negative x or a zero slot falls back to flat index 0.
    double k = slot > 0 ? std::trunc(x / slot) : 0;
    if (auto path = nb_indexPathForFlatIndex(*view, k > 0 ? static_cast<std::size_t>(k) : 0))
        return path;
    // Past the end: the last item there is; sections that hold none name no item.
    for (std::size_t section = view->numberOfSections(); section-- > 0;) {
        // Walks backwards over empty sections: with section counts of 4 and 0, the answer is item
        // 3 of section 0.
        if (auto count = view->numberOfItemsInSection(section))
            return IndexPath { .item = count - 1, .section = section };
    }
    return std::nullopt;
}

std::optional<IndexPath> NBSelectionIndicatorFlowLayout::indexPathOfItemAtSelectionIndicator() const
{
    auto view = collectionView();
    if (!view)
        return std::nullopt;
    // Adding the content offset turns the indicator's place in the visible area into the content
    // coordinates the lookup expects.
    return indexPathOfItemNearestXPosition(view->contentOffset().x + horizontalPositionOfSelectionIndicator());
}

std::optional<IndexPath> NBSelectionIndicatorFlowLayout::indexPathOfFirstItemInCollectionView() const
{
    auto view = collectionView();
    if (!view)
        return std::nullopt;
    for (std::size_t section = 0; section < view->numberOfSections(); ++section) {
        if (view->numberOfItemsInSection(section) > 0)
            return IndexPath { .item = 0, .section = section };
    }
    return std::nullopt;
}

void NBSelectionIndicatorFlowLayout::selectItemAtIndexPath(const std::optional<IndexPath>& indexPath)
{
    auto view = collectionView();
    if (!view)
        return;
    auto selected = view->indexPathsForSelectedItems();
    if (!indexPath) {
        // Nothing lies under the indicator: no selection stays behind, and the delegate hears of
        // it once rather than on every pass.
        if (selected.empty() && m_hasToldNoItem)
            return;
        for (auto& path : selected)
            view->deselectItemAtIndexPath(path, false);
        m_hasToldNoItem = true;
    } else {
        // Finding an item re-arms the flag, so the delegate is told again the next time the strip
        // runs empty.
        m_hasToldNoItem = false;
        // Layout passes repeat on every scroll step; this return keeps them silent while the same
        // item stays under the indicator.
        if (std::find(selected.begin(), selected.end(), *indexPath) != selected.end())
            return;
        // The scroll position is None because the selection follows the scroll here; scrolling to
        // the item would move the content under the user's finger.
        view->selectItemAtIndexPath(*indexPath, false, plat::CollectionViewScrollPosition::None);
    }
    if (auto delegate = indicatorDelegate())
        delegate->didScrollSelectionToItemAtIndexPath(*view, *this, indexPath);
}

void NBSelectionIndicatorFlowLayout::prepareLayout()
{
    // The base pass comes first because the insets below are computed from the first item's
    // attributes.
    plat::CollectionViewFlowLayout::prepareLayout();
    auto view = collectionView();
    if (!view)
        return;
    view->setDecelerationRate(plat::ScrollView::decelerationRateFast);
    view->setScrollsToTop(false);

    if (m_allowsScrollingToEdgeOfContent) {
        if (auto first = indexPathOfFirstItemInCollectionView()) {
            if (auto attributes = layoutAttributesForItemAtIndexPath(*first)) {
                double m = attributes->center().x;
                double p = horizontalPositionOfSelectionIndicator();
                double width = view->bounds().size.width;
                // At rest the insets reach one point further, so the view settles inside them and
                // a touch that starts there does not rubber-band.
                double e = view->isDragging() || view->isTracking() || view->isDecelerating() ? 0 : 1;
                // The left inset lets the offset fall to m - p, which puts the first centre on the
                // indicator; the right one does the same for the last item, taking its centre to
                // lie m from the content's end. With width 320, p = 160 and m = 30, both are 130,
                // or 131 at rest.
                plat::EdgeInsets wanted { .top = 0, .left = p - m + e, .bottom = 0, .right = width - m - p + e };
                if (view->contentInset() != wanted)
                    view->setContentInset(wanted);
            }
        }
    }

    // Comes after the inset update, so the content offset read here is the one the new insets
    // leave.
    if (!m_delaySelectionFromScrolling)
        selectItemAtIndexPath(indexPathOfItemAtSelectionIndicator());
}

// Updates one cached attributes object in place and returns that same object on each call, so a
// holder of an earlier result sees the new position too. Without a collection view only the size
// and the z index are set.
std::shared_ptr<plat::CollectionViewLayoutAttributes> NBSelectionIndicatorFlowLayout::indicatorAttributes()
{
    if (!m_indicatorAttributes)
        m_indicatorAttributes = plat::CollectionViewLayoutAttributes::createForDecorationViewOfKind(decorationViewKind, IndexPath {});
    auto& attributes = *m_indicatorAttributes;
    auto view = collectionView();
    double width = itemSize().width;
    attributes.setSize(itemSize());
    attributes.setZIndex(-1);
    if (!view)
        return m_indicatorAttributes;
    auto bounds = view->bounds();
    // The bounds origin is the scroll offset, so the centre moves through the content exactly as
    // fast as it scrolls and the indicator appears to stand still.
    double c = bounds.origin.x + bounds.size.width / 2;
    if (!isUsingFixedSelectorPositionMode())
        c += static_cast<double>(m_selectionIndexOffset) * slotWidth();
    auto& inset = sectionInset();
    double low = inset.left + width / 2;
    double high = collectionViewContentSize().width - inset.right - width / 2;
    // Holds the indicator over the items when the content is pulled past an end. With width 60,
    // side insets of 10 and a content width of 620, the centre stays within 40 to 580, so c = -20
    // becomes 40. The outer max makes the left limit win if the two cross.
    double x = std::max(low, std::min(high, c));
    double y = (bounds.size.height - inset.bottom) / 2;
    attributes.setCenter({ x, y });
    return m_indicatorAttributes;
}

std::shared_ptr<plat::CollectionViewLayoutAttributes> NBSelectionIndicatorFlowLayout::layoutAttributesForDecorationViewOfKind(const std::string& kind,
    const IndexPath& indexPath)
{
    if (kind != decorationViewKind)
        return plat::CollectionViewFlowLayout::layoutAttributesForDecorationViewOfKind(kind, indexPath);
    return indicatorAttributes();
}

std::vector<std::shared_ptr<plat::CollectionViewLayoutAttributes>> NBSelectionIndicatorFlowLayout::layoutAttributesForElementsInRect(const plat::Rect& rect)
{
    auto elements = plat::CollectionViewFlowLayout::layoutAttributesForElementsInRect(rect);
    auto view = collectionView();
    // Added whether or not it meets the rect, so the indicator's view is never recycled mid-scroll.
    if (view && !nb_isEmpty(*view) && decorationViewClass())
        elements.push_back(indicatorAttributes());
    return elements;
}

Point NBSelectionIndicatorFlowLayout::targetContentOffsetForProposedContentOffset(Point proposed, Point)
{
    auto view = collectionView();
    double p = horizontalPositionOfSelectionIndicator();
    auto item = indexPathOfItemNearestXPosition(proposed.x + p);
    if (!view || !item)
        return proposed;
    auto attributes = view->layoutAttributesForItemAtIndexPath(*item);
    if (!attributes)
        return proposed;
    // Moves the resting point so that the chosen item's centre meets the indicator. With items 50
    // wide, spacing 10, no section inset and p = 160, a proposed 95 looks up x = 255, finds item 4
    // centred at 265 and returns 105.
    return { attributes->center().x - p, proposed.y };
}

std::shared_ptr<plat::CollectionViewLayoutAttributes> NBSelectionIndicatorFlowLayout::initialLayoutAttributesForAppearingDecorationElementOfKind(
    const std::string& kind, const IndexPath& indexPath)
{
    // Starts from the resting attributes, so the indicator does not fade or fly in when it
    // appears.
    return layoutAttributesForDecorationViewOfKind(kind, indexPath);
}

std::shared_ptr<plat::CollectionViewLayoutAttributes> NBSelectionIndicatorFlowLayout::finalLayoutAttributesForDisappearingDecorationElementOfKind(
    const std::string& kind, const IndexPath& indexPath)
{
    return layoutAttributesForDecorationViewOfKind(kind, indexPath);
}

void NBSelectionIndicatorFlowLayout::updateSelectionIndexOffsetForIndexPath(const IndexPath& indexPath)
{
    auto current = indexPathOfItemAtSelectionIndicator();
    // In fixed mode the stored offset is the largest integer, and adding a delta to it could
    // overflow.
    if (!current || isUsingFixedSelectorPositionMode())
        return;
    // Both indices become signed before the subtraction, since moving left gives a negative delta:
    // from item 5 at offset 1, choosing item 3 gives -2 and a new offset of -1.
    auto delta = static_cast<std::int64_t>(indexPath.item) - static_cast<std::int64_t>(current->item);
    setSelectionIndexOffset(m_selectionIndexOffset + delta);
}

void NBSelectionIndicatorFlowLayout::setSelectionIndexOffset(std::int64_t offset)
{
    if (m_selectionIndexOffset == offset)
        return;
    m_selectionIndexOffset = offset;
    auto view = collectionView();
    if (!view)
        return;
    if (auto delegate = indicatorDelegate()) {
        if (auto item = indexPathOfItemAtSelectionIndicator())
            delegate->didScrollSelectionToItemAtIndexPath(*view, *this, item);
    }
    invalidateLayout();
    // The layout pass runs inside the animation block so that the decoration's new centre is
    // animated. That pass also runs selectItemAtIndexPath, unless selection is delayed.
    plat::View::animate(indicatorMoveDuration, [&view] { view->layoutIfNeeded(); });
}

void NBSelectionIndicatorFlowLayout::setAllowsScrollingToEdgeOfContent(bool allows)
{
    if (m_allowsScrollingToEdgeOfContent == allows)
        return;
    m_allowsScrollingToEdgeOfContent = allows;
    // Turning this on only marks the layout stale, because prepareLayout computes the insets.
    // Turning it off has to clear them here, as prepareLayout leaves them alone while the flag is
    // off.
    if (allows)
        invalidateLayout();
    else if (auto view = collectionView())
        view->setContentInset({});
}

Point NBSelectionIndicatorFlowLayout::contentOffsetForSelectingItemAtIndexPath(const IndexPath& indexPath, std::int64_t* selectionIndexOffset)
{
    auto view = collectionView();
    // Written before the first return, so the caller gets a usable offset even when there is no
    // collection view.
    if (selectionIndexOffset)
        *selectionIndexOffset = m_selectionIndexOffset;
    if (!view)
        return {};
    // Bring the layout up to date without letting the pass move the selection.
    m_delaySelectionFromScrolling = true;
    view->layoutIfNeeded();
    m_delaySelectionFromScrolling = false;

    double p = horizontalPositionOfSelectionIndicator();
    auto attributes = layoutAttributesForItemAtIndexPath(indexPath);
    double a = (attributes ? attributes->center().x : 0) - p;
    auto inset = view->contentInset();
    double x = std::min(a, collectionViewContentSize().width + inset.right - view->bounds().size.width);
    // The lower bound is applied last, so content too short to scroll rests at its left edge.
    x = std::max(x, -inset.left);
    // A clamped x means the item cannot reach the indicator by scrolling, so the indicator must
    // move instead. Ten items 60 wide without spacing or insets, in a view of 320 at offset 0:
    // item 9 wants 570 - 160 = 410 but x stops at 280. Item 7 lies at 280 + 160 = 440, so the
    // offset becomes 9 + 0 - 7 = 2.
    if (selectionIndexOffset && x != a && !isUsingFixedSelectorPositionMode()) {
        auto landing = nb_flatIndexForIndexPath(*view, indexPathOfItemNearestXPosition(x + p));
        auto target = nb_flatIndexForIndexPath(*view, indexPath);
        if (landing && target)
            *selectionIndexOffset = static_cast<std::int64_t>(*target) + m_selectionIndexOffset - static_cast<std::int64_t>(*landing);
    }
    return { x, 0 };
}
