/*
 * Shows a data source's items in cells placed by a layout, and handles their reuse, selection,
 * highlight and scrolling to an item. Cells on show sit in a map keyed by index path, and those
 * put away go to the reuse pool. Item counts are read from the data source when first needed, then
 * cached. Selection is a set of index paths that the cells mirror, so it also covers items without
 * a cell. A touch highlights on its way down and selects on its way up, telling the delegate;
 * selection made by code does not tell it.
 */
#include "Platform/UI/CollectionView.h"

#include "Platform/Foundation/Log.h"
#include "Platform/UI/CollectionViewCell.h"
#include "Platform/UI/CollectionViewLayout.h"
#include "Platform/UI/CollectionViewLayoutAttributes.h"
#include "Platform/UI/NibRegistry.h"
#include "Platform/UI/Touch.h"

#include <algorithm>
#include <utility>

namespace plat {

std::shared_ptr<CollectionView> CollectionView::create(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout)
{
    // Built without a layout, which is attached afterwards: attaching calls shared_from_this,
    // which needs an owned view.
    auto view = std::make_shared<CollectionView>(frame, nullptr);
    view->setCollectionViewLayout(std::move(layout));
    return view;
}

CollectionView::CollectionView(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout)
    : ScrollView(frame)
    , m_layout(std::move(layout))
{
    // A layout given here cannot know the view yet (it is not owned during construction); the
    // first layout pass attaches it.
}

CollectionView::~CollectionView() = default;

// Keeps a layout attached to one view at a time. The view must be owned by a shared_ptr.
void CollectionView::setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout)
{
    // The same layout returns early only when it is already linked to this view; one stored by the
    // constructor goes on to be attached.
    if (layout == m_layout && (!layout || layout->collectionView().get() == this))
        return;
    // Holds the view through the layout's callbacks, which might drop the last other reference.
    auto keep = shared_from_this();
    if (m_layout && m_layout->collectionView().get() == this) {
        // Called while the layout still links to this view, so it can use the link for its
        // clean-up.
        m_layout->willDetachFromCollectionView(*this);
        m_layout->m_collectionView.reset();
    }
    m_layout = std::move(layout);
    if (m_layout) {
        // A layout taken from another view is detached there first, with its own
        // willDetachFromCollectionView call, before the link is pointed here. That view is left
        // without a layout.
        if (auto previous = m_layout->collectionView(); previous && previous.get() != this)
            previous->setCollectionViewLayout(nullptr);
        m_layout->m_collectionView = std::static_pointer_cast<CollectionView>(shared_from_this());
        m_layout->didAttachToCollectionView(*this);
    }
    layoutWasInvalidated();
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource)
{
    m_dataSource = std::move(dataSource);
    // Cells and counts came from the old source, so both are dropped, and the selection with them.
    reloadData();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> delegate)
{
    m_delegate = delegate;
    // The scroll view keeps a delegate reference of its own, so both are set together. An expired
    // delegate sets an empty one.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
}

// MARK: Views

void CollectionView::registerClass(CellBuilder builder, const std::string& forCellWithReuseIdentifier)
{
    m_reusePool.registerCell(std::move(builder), forCellWithReuseIdentifier);
}

void CollectionView::registerNib(const std::string& nibName, const std::string& forCellWithReuseIdentifier)
{
    // The nib is loaded when the builder runs, not here, so an unknown name shows up only then: as
    // a logged error and a null cell.
    registerClass([nibName]() -> std::shared_ptr<CollectionViewCell> {
        Error error;
        auto nib = NibRegistry::load(nibName, {}, &error);
        if (!nib) {
            log::error("collection view: no nib named " + nibName);
            return nullptr;
        }
        return nib->firstTopLevelObject<CollectionViewCell>();
    },
        forCellWithReuseIdentifier);
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCellWithReuseIdentifier(const std::string& reuseIdentifier, const IndexPath&)
{
    return m_reusePool.dequeueCell(reuseIdentifier);
}

void CollectionView::registerClassForSupplementaryViewOfKind(ReusableViewBuilder builder, const std::string& kind, const std::string& reuseIdentifier)
{
    m_reusePool.registerSupplementaryView(std::move(builder), kind, reuseIdentifier);
}

std::shared_ptr<CollectionReusableView> CollectionView::dequeueReusableSupplementaryViewOfKind(const std::string& kind, const std::string& reuseIdentifier,
    const IndexPath&)
{
    return m_reusePool.dequeueSupplementaryView(kind, reuseIdentifier);
}

void CollectionView::enqueue(const std::shared_ptr<CollectionViewCell>& cell)
{
    // Finds the cell through the map of visible cells, so a caller must enqueue a cell before
    // removing it from that map.
    if (m_highlightedItem && cellForItemAtIndexPath(*m_highlightedItem) == cell)
        m_highlightedItem.reset();
    cell->removeFromSuperview();
    if (cell->isHighlighted())
        cell->setHighlighted(false);
    // Resets only the cell, so it does not carry the old item's look to its next one. The path
    // stays in the selected set.
    if (cell->isSelected())
        cell->setSelected(false);
    m_reusePool.enqueueCell(cell);
}

void CollectionView::enqueueSupplementary(const std::string& kind, const std::shared_ptr<CollectionReusableView>& view)
{
    view->removeFromSuperview();
    m_reusePool.enqueueSupplementaryView(kind, view);
}

void CollectionView::enqueueDecoration(const std::string& kind, const std::shared_ptr<CollectionReusableView>& view)
{
    view->removeFromSuperview();
    m_reusePool.enqueueDecorationView(kind, view);
}

// MARK: Data

void CollectionView::reloadData()
{
    // Runs while the cells are still in the map, since it looks the highlighted one up there.
    unhighlight();
    // Walks a copy, because enqueue runs cell code that could change the map during the loop.
    for (auto& [path, cell] : std::map(m_visibleCells))
        enqueue(cell);
    m_visibleCells.clear();
    for (auto& [key, view] : std::map(m_visibleSupplementaryViews))
        enqueueSupplementary(key.first, view);
    m_visibleSupplementaryViews.clear();
    // The selection is dropped without telling the delegate, as its paths may now stand for other
    // items.
    m_selected.clear();
    // Counts are read again at the next question about them, not here.
    m_itemCounts.reset();
    layoutWasInvalidated();
}

void CollectionView::loadCountsIfNeeded() const
{
    if (m_itemCounts)
        return;
    // Filled with an empty list before the data source is asked: a data source that asks this view
    // for its counts meanwhile reads what is there instead of recursing. With no data source the
    // view has zero sections.
    m_itemCounts.emplace();
    auto dataSource = m_dataSource.lock();
    if (!dataSource)
        return;
    // Reading the counts does not change what the view shows; the data source is handed the view
    // as it is everywhere else.
    auto& self = const_cast<CollectionView&>(*this);
    std::size_t sections = dataSource->numberOfSections(self);
    for (std::size_t section = 0; section < sections; ++section)
        m_itemCounts->push_back(dataSource->numberOfItemsInSection(self, section));
}

std::size_t CollectionView::numberOfSections() const
{
    loadCountsIfNeeded();
    return m_itemCounts->size();
}

std::size_t CollectionView::numberOfItemsInSection(std::size_t section) const
{
    loadCountsIfNeeded();
    // A section past the end has no items, rather than reading outside the list.
    return section < m_itemCounts->size() ? (*m_itemCounts)[section] : 0;
}

// MARK: Selection

void CollectionView::setAllowsMultipleSelection(bool allows)
{
    m_allowsMultipleSelection = allows;
    if (allows || m_selected.size() <= 1)
        return;
    // Down to the first selected item.
    auto first = *m_selected.begin();
    // The item kept is the lowest in index path order, not the one selected earliest. The loop
    // walks a copy because deselecting erases from the set.
    for (auto& path : std::set(m_selected)) {
        if (path != first)
            deselectItemAtIndexPath(path, false);
    }
}

// The set is the record and the cell follows it: an item without a visible cell is only recorded.
// A cell that already agrees is left alone.
void CollectionView::setCellSelected(const IndexPath& path, bool selected)
{
    if (selected)
        m_selected.insert(path);
    else
        m_selected.erase(path);
    if (auto cell = cellForItemAtIndexPath(path); cell && cell->isSelected() != selected)
        cell->setSelected(selected);
}

// Selection by code: the delegate is neither asked nor told. Paths outside the counts are ignored,
// so item 3 of a section of 3 does nothing.
void CollectionView::selectItemAtIndexPath(const IndexPath& path, bool animated, CollectionViewScrollPosition scrollPosition)
{
    if (!m_allowsSelection || path.section >= numberOfSections() || path.item >= numberOfItemsInSection(path.section))
        return;
    if (!m_allowsMultipleSelection) {
        for (auto& other : std::set(m_selected)) {
            if (other != path)
                setCellSelected(other, false);
        }
    }
    setCellSelected(path, true);
    if (scrollPosition != CollectionViewScrollPosition::None)
        scrollToItemAtIndexPath(path, scrollPosition, animated);
}

void CollectionView::deselectItemAtIndexPath(const IndexPath& path, bool)
{
    setCellSelected(path, false);
}

// Selection by touch, with the delegate asked first and told afterwards. In single selection with
// A selected, a tap on B asks about B, deselects A and reports it, then selects B and reports it.
void CollectionView::selectFromTouch(const IndexPath& path)
{
    if (!m_allowsSelection)
        return;
    // Keeps the view alive should a delegate call release it.
    auto keep = shared_from_this();
    auto delegate = m_delegate.lock();
    // Only multiple selection toggles. In single selection a tap on the selected item runs on
    // below and reports it as selected again.
    if (m_allowsMultipleSelection && m_selected.contains(path)) {
        if (delegate && !delegate->shouldDeselectItemAtIndexPath(*this, path))
            return;
        setCellSelected(path, false);
        if (delegate)
            delegate->didDeselectItemAtIndexPath(*this, path);
        return;
    }
    // Asked before the others are deselected, so a refusal leaves the selection as it was.
    if (delegate && !delegate->shouldSelectItemAtIndexPath(*this, path))
        return;
    if (!m_allowsMultipleSelection) {
        // A copy again: setCellSelected erases from the set, and the delegate may change it too.
        for (auto& other : std::set(m_selected)) {
            if (other == path)
                continue;
            setCellSelected(other, false);
            if (delegate)
                delegate->didDeselectItemAtIndexPath(*this, other);
        }
    }
    setCellSelected(path, true);
    if (delegate)
        delegate->didSelectItemAtIndexPath(*this, path);
}

void CollectionView::unhighlight()
{
    // Cleared before the cell is touched, so a nested call finds nothing left to do.
    auto path = std::exchange(m_highlightedItem, std::nullopt);
    if (!path)
        return;
    if (auto cell = cellForItemAtIndexPath(*path); cell && cell->isHighlighted())
        cell->setHighlighted(false);
}

// MARK: Queries

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() const
{
    std::vector<std::shared_ptr<CollectionViewCell>> cells;
    for (auto& [path, cell] : m_visibleCells)
        cells.push_back(cell);
    return cells;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const
{
    std::vector<IndexPath> paths;
    // The map's order is index path order, whatever the places on screen.
    for (auto& [path, cell] : m_visibleCells)
        paths.push_back(path);
    return paths;
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(const IndexPath& path) const
{
    auto it = m_visibleCells.find(path);
    return it == m_visibleCells.end() ? nullptr : it->second;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell) const
{
    // Compares addresses over the visible cells, as the map is keyed by path; a cell that is not
    // on show gives none.
    for (auto& [path, visible] : m_visibleCells) {
        if (visible.get() == &cell)
            return path;
    }
    return std::nullopt;
}

std::shared_ptr<CollectionReusableView> CollectionView::supplementaryViewForElementKind(const std::string& kind, const IndexPath& path) const
{
    auto it = m_visibleSupplementaryViews.find({ kind, path });
    return it == m_visibleSupplementaryViews.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<CollectionReusableView>> CollectionView::visibleDecorationViews() const
{
    std::vector<std::shared_ptr<CollectionReusableView>> views;
    for (auto& [key, view] : m_visibleDecorationViews)
        views.push_back(view);
    return views;
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point point)
{
    if (!m_layout)
        return std::nullopt;
    prepareLayoutIfNeeded();
    std::shared_ptr<CollectionViewLayoutAttributes> best;
    // Asks the layout about a square of one point centred on the touch, as (10, 20) gives 9.5 to
    // 10.5 by 19.5 to 20.5, so the rectangle is not empty. The frame test below then narrows the
    // answer to cells that hold the point itself.
    for (auto& attributes : m_layout->layoutAttributesForElementsInRect({ point.x - 0.5, point.y - 0.5, 1, 1 })) {
        if (!attributes || attributes->representedElementCategory() != CollectionElementCategory::Cell || !attributes->frame().contains(point))
            continue;
        // The highest zIndex wins; on a tie, the one the layout lists later.
        if (!best || attributes->zIndex() >= best->zIndex())
            best = attributes;
    }
    if (!best)
        return std::nullopt;
    return best->indexPath();
}

std::shared_ptr<CollectionViewLayoutAttributes> CollectionView::layoutAttributesForItemAtIndexPath(const IndexPath& path)
{
    if (!m_layout)
        return nullptr;
    prepareLayoutIfNeeded();
    return m_layout->layoutAttributesForItemAtIndexPath(path);
}

void CollectionView::scrollToItemAtIndexPath(const IndexPath& path, CollectionViewScrollPosition position, bool animated)
{
    // Inside a batch the scroll is put aside, since item positions may still change. A later
    // request replaces an earlier one.
    if (m_batchDepth > 0) {
        m_pendingScroll = PendingScroll { path, position };
        return;
    }
    auto attributes = layoutAttributesForItemAtIndexPath(path);
    if (!attributes)
        return;
    Rect frame = attributes->frame();
    Size size = bounds().size;
    Point offset = contentOffset();
    // For a view 400 high and an item from 450 to 550, Top gives 450, CenteredVertically 300 and
    // Bottom 150. The other axis keeps its current offset.
    switch (position) {
    case CollectionViewScrollPosition::None:
        scrollRectToVisible(frame, animated);
        return;
    case CollectionViewScrollPosition::Top:
        offset.y = frame.minY();
        break;
    case CollectionViewScrollPosition::CenteredVertically:
        offset.y = frame.midY() - size.height / 2;
        break;
    case CollectionViewScrollPosition::Bottom:
        offset.y = frame.maxY() - size.height;
        break;
    case CollectionViewScrollPosition::Left:
        offset.x = frame.minX();
        break;
    case CollectionViewScrollPosition::CenteredHorizontally:
        offset.x = frame.midX() - size.width / 2;
        break;
    case CollectionViewScrollPosition::Right:
        offset.x = frame.maxX() - size.width;
        break;
    }
    Point lower = minimumContentOffset(), upper = maximumContentOffset();
    // Keeps the offset within the scrollable range, so the last item asked for at the top may stop
    // lower. The inner max matters when the upper limit is below the lower one: std::clamp
    // requires ordered limits, and the lower one then wins.
    offset = { std::clamp(offset.x, lower.x, std::max(lower.x, upper.x)), std::clamp(offset.y, lower.y, std::max(lower.y, upper.y)) };
    setContentOffset(offset, animated);
}

// MARK: Touches

void CollectionView::touchesBegan(const std::vector<std::shared_ptr<Touch>>& touches)
{
    m_touchedItem.reset();
    unhighlight();
    std::optional<IndexPath> touched;
    // Only a single touch can pick an item; several at once leave none.
    if (touches.size() == 1)
        touched = indexPathForItemAtPoint(touches.front()->locationInView(this));
    // An item the delegate will not highlight is not selected by touch either.
    auto delegate = m_delegate.lock();
    if (touched && m_allowsSelection && (!delegate || delegate->shouldHighlightItemAtIndexPath(*this, *touched))) {
        // Remembered even when the item has no cell to highlight, so it can still be selected when
        // the touch ends.
        m_touchedItem = touched;
        if (auto cell = cellForItemAtIndexPath(*touched)) {
            m_highlightedItem = touched;
            cell->setHighlighted(true);
        }
    }
    ScrollView::touchesBegan(touches);
}

void CollectionView::touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches)
{
    auto keep = shared_from_this();
    // Taken out and unhighlighted before the delegate hears of anything, so its callbacks meet no
    // touch in progress.
    auto touched = std::exchange(m_touchedItem, std::nullopt);
    unhighlight();
    // The touch must end over the item it began on: pressing item 3 and lifting over item 4, or
    // over no item, selects nothing.
    if (touched && touches.size() == 1 && indexPathForItemAtPoint(touches.front()->locationInView(this)) == touched)
        selectFromTouch(*touched);
    ScrollView::touchesEnded(touches);
}

void CollectionView::touchesCancelled(const std::vector<std::shared_ptr<Touch>>& touches)
{
    // Forgetting the item means a cancelled touch selects nothing.
    m_touchedItem.reset();
    unhighlight();
    ScrollView::touchesCancelled(touches);
}

}
