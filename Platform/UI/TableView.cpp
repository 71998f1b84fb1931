/*
 * Shows rows from a data source while keeping cells just for those in view. Section geometry is
 * fetched lazily, on the first query or layout after it was dropped, and stored as running row
 * tops that lookups search. `layoutCells`, run by layout, by each scroll step and by partial
 * reloads, queues the cells that left the visible rectangle, then asks the data source for the
 * missing ones, which can reuse them. Selection is held by index path, apart from the cells, so it
 * survives scrolling. Reloads must restack the sections before cells are placed, since placement
 * reads the row tops.
 */
#include "Platform/UI/TableView.h"

#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/Touch.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace plat {

namespace {

/// How long a reloaded row's new cell takes to fade in.
constexpr TimeInterval reloadFadeDuration = 0.25;
/// One pixel at scale 2.
constexpr double separatorHeight = 0.5;

}

std::shared_ptr<TableView> TableView::create(const Rect& frame)
{
    return std::make_shared<TableView>(frame);
}

TableView::TableView(const Rect& frame)
    : ScrollView(frame)
{
    setAlwaysBounceVertical(true);
}

TableView::~TableView() = default;

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource)
{
    m_dataSource = std::move(dataSource);
    reloadData();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate)
{
    m_delegate = delegate;
    // One object serves as delegate for both the table and the scroll view beneath it.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
    // Heights and section views may come from the delegate: a detached or new one changes them.
    // The cells stay; the rows are the data source's.
    if (m_sections) {
        for (auto& section : *m_sections) {
            if (section.headerView)
                section.headerView->removeFromSuperview();
            if (section.footerView)
                section.footerView->removeFromSuperview();
        }
        m_sections.reset();
        setNeedsLayout();
    }
}

void TableView::registerCellBuilder(CellBuilder builder, const std::string& forCellReuseIdentifier)
{
    m_builders[forCellReuseIdentifier] = std::move(builder);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& reuseIdentifier)
{
    auto& queue = m_reuseQueues[reuseIdentifier];
    if (!queue.empty()) {
        // Takes the most recently queued cell. Its highlight, selection, alpha and visibility are
        // reset before `prepareForReuse`, so an override of that has the last word; alpha matters
        // because a fade-in starts from 0.
        auto cell = std::move(queue.back());
        queue.pop_back();
        cell->setHighlighted(false);
        cell->setSelected(false);
        cell->setAlpha(1);
        cell->setHidden(false);
        cell->prepareForReuse();
        return cell;
    }
    auto builder = m_builders.find(reuseIdentifier);
    // With nothing queued and no builder registered, the caller gets null and has to make the cell
    // itself.
    if (builder == m_builders.end() || !builder->second)
        return nullptr;
    auto cell = builder->second();
    if (!cell)
        return nullptr;
    // `enqueue` files a cell under this identifier, so it returns to the queue it is asked for
    // from.
    cell->m_reuseIdentifier = reuseIdentifier;
    cell->contentView();
    return cell;
}

void TableView::setRowHeight(double height)
{
    // Setting the same height must not reload, because a reload also clears the selection.
    if (height == m_rowHeight)
        return;
    m_rowHeight = height;
    reloadData();
}

void TableView::setTableHeaderView(std::shared_ptr<View> view)
{
    if (m_tableHeaderView)
        m_tableHeaderView->removeFromSuperview();
    m_tableHeaderView = std::move(view);
    if (m_tableHeaderView)
        addSubview(m_tableHeaderView);
    // The header's height shifts all sections. When no geometry is loaded there is nothing to
    // shift, and loading it will restack anyway.
    if (m_sections)
        restackSections();
    setNeedsLayout();
}

void TableView::setTableFooterView(std::shared_ptr<View> view)
{
    if (m_tableFooterView)
        m_tableFooterView->removeFromSuperview();
    m_tableFooterView = std::move(view);
    if (m_tableFooterView)
        addSubview(m_tableFooterView);
    if (m_sections)
        restackSections();
    setNeedsLayout();
}

void TableView::setSeparatorStyle(SeparatorStyle style)
{
    m_separatorStyle = style;
    // Updates the cells now in view; others pick up the style when they are placed. The inset and
    // colour setters work the same way.
    for (auto& [path, cell] : m_visibleCells)
        placeCell(*cell, path);
}

void TableView::setSeparatorInset(const EdgeInsets& inset)
{
    m_separatorInset = inset;
    for (auto& [path, cell] : m_visibleCells)
        placeCell(*cell, path);
}

void TableView::setSeparatorColor(Color color)
{
    m_separatorColor = color;
    for (auto& [path, cell] : m_visibleCells)
        placeCell(*cell, path);
}

// Geometry.

void TableView::loadSection(std::size_t section, SectionGeometry& geometry) const
{
    // Geometry is loaded on demand from const queries, but the data source and delegate take a
    // mutable table.
    auto& self = const_cast<TableView&>(*this);
    auto dataSource = m_dataSource.lock();
    auto delegate = m_delegate.lock();
    const std::size_t rows = dataSource ? dataSource->numberOfRowsInSection(self, section) : 0;
    // The old views are removed before the delegate is asked, so if it hands back the same view,
    // that view is simply added again below.
    if (geometry.headerView)
        geometry.headerView->removeFromSuperview();
    if (geometry.footerView)
        geometry.footerView->removeFromSuperview();
    geometry.headerView = delegate ? delegate->viewForHeaderInSection(self, section) : nullptr;
    geometry.footerView = delegate ? delegate->viewForFooterInSection(self, section) : nullptr;
    // A height the delegate gives wins over the view's own; with neither it is 0, and negative
    // answers become 0.
    auto height = [](const std::optional<double>& asked, const std::shared_ptr<View>& view) {
        return std::max(0.0, asked.value_or(view ? view->bounds().height() : 0));
    };
    geometry.headerHeight = height(delegate ? delegate->heightForHeaderInSection(self, section) : std::nullopt, geometry.headerView);
    geometry.footerHeight = height(delegate ? delegate->heightForFooterInSection(self, section) : std::nullopt, geometry.footerView);
    // The tops are relative to the section's top until `restackSections` places the section.
    geometry.rowTops.assign(1, geometry.headerHeight);
    // Leaves one more top than there are rows, the last being where the footer starts: a header of
    // 20 and two rows of 44 give 20, 64, 108.
    for (std::size_t row = 0; row < rows; ++row) {
        std::optional<double> asked = delegate ? delegate->heightForRowAtIndexPath(self, { row, section }) : std::nullopt;
        geometry.rowTops.push_back(geometry.rowTops.back() + std::max(0.0, asked.value_or(m_rowHeight)));
    }
    // Makes the tops absolute from the section's current position, because `restackSections`
    // shifts `top` and `rowTops` by the same amount and needs them to agree. A section at 100
    // turns 20, 64, 108 into 120, 164, 208.
    for (auto& top : geometry.rowTops)
        top += geometry.top;
    if (geometry.headerView)
        self.addSubview(geometry.headerView);
    if (geometry.footerView)
        self.addSubview(geometry.footerView);
}

void TableView::restackSections() const
{
    double y = m_tableHeaderView ? m_tableHeaderView->bounds().height() : 0;
    for (auto& section : *m_sections) {
        // Moves a section without asking for heights again: if the one above grew by 44, `top` and
        // all row tops here rise by 44.
        const double shift = y - section.top;
        section.top = y;
        for (auto& top : section.rowTops)
            top += shift;
        y = section.rowTops.back() + section.footerHeight;
    }
    m_contentHeight = y + (m_tableFooterView ? m_tableFooterView->bounds().height() : 0);
}

void TableView::loadGeometryIfNeeded() const
{
    if (m_sections)
        return;
    // Engaged before the data source is called, so a query it makes on the table meanwhile finds
    // geometry present instead of starting the load again.
    m_sections.emplace();
    auto dataSource = m_dataSource.lock();
    const std::size_t count = dataSource ? dataSource->numberOfSectionsInTableView(const_cast<TableView&>(*this)) : 0;
    // Sized in full first, so the section references passed to `loadSection` are not moved by a
    // growing vector.
    m_sections->resize(count);
    for (std::size_t section = 0; section < count; ++section)
        loadSection(section, (*m_sections)[section]);
    restackSections();
}

std::size_t TableView::numberOfSections() const
{
    loadGeometryIfNeeded();
    return m_sections->size();
}

std::size_t TableView::numberOfRowsInSection(std::size_t section) const
{
    loadGeometryIfNeeded();
    // There is one more top than rows, hence the subtraction. An unknown section has no rows.
    return section < m_sections->size() ? (*m_sections)[section].rowTops.size() - 1 : 0;
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& indexPath) const
{
    // A null rectangle marks a path that does not exist; `placeCell`, selection and scrolling test
    // for it.
    if (indexPath.section >= numberOfSections() || indexPath.row() >= numberOfRowsInSection(indexPath.section))
        return Rect::null();
    const auto& tops = (*m_sections)[indexPath.section].rowTops;
    return { 0, tops[indexPath.row()], bounds().width(), tops[indexPath.row() + 1] - tops[indexPath.row()] };
}

Rect TableView::rectForSection(std::size_t section) const
{
    if (section >= numberOfSections())
        return Rect::null();
    const auto& geometry = (*m_sections)[section];
    return { 0, geometry.top, bounds().width(), geometry.rowTops.back() + geometry.footerHeight - geometry.top };
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point) const
{
    loadGeometryIfNeeded();
    if (point.x < 0 || point.x >= bounds().width())
        return std::nullopt;
    for (std::size_t section = 0; section < m_sections->size(); ++section) {
        const auto& tops = (*m_sections)[section].rowTops;
        // The range runs from the first row's top to the footer's top, so points on headers and
        // footers match no row.
        if (point.y < tops.front() || point.y >= tops.back())
            continue;
        // Finds the first top beyond the point; the row before it holds the point. With tops 20,
        // 64, 108, y = 64 lands on 108 at index 2, which is row 1. With tops 20, 20, 64, y = 20
        // also gives row 1, passing over the row of no height.
        auto next = std::upper_bound(tops.begin(), tops.end(), point.y);
        return IndexPath { std::size_t(next - tops.begin() - 1), section };
    }
    return std::nullopt;
}

// Cells.

void TableView::enqueue(const std::shared_ptr<TableViewCell>& cell)
{
    cell->removeFromSuperview();
    m_reuseQueues[cell->reuseIdentifier()].push_back(cell);
}

void TableView::placeCell(TableViewCell& cell, const IndexPath& indexPath)
{
    const Rect rect = rectForRowAtIndexPath(indexPath);
    // A path that no longer exists leaves the cell as it was.
    if (rect.isNull())
        return;
    cell.setFrame(rect);
    cell.setNeedsLayout();
    auto& separator = cell.separatorView();
    separator->setHidden(m_separatorStyle == SeparatorStyle::None);
    separator->setBackgroundColor(m_separatorColor);
    // The cell's own inset takes precedence over the table's. `value_or` returns a temporary,
    // which the const reference keeps alive to the end of the method.
    const EdgeInsets& inset = cell.separatorInset().value_or(m_separatorInset);
    // For a row 320 wide with insets of 15 and 0 the line is 305 wide; insets larger than the row
    // give 0 rather than a negative width.
    const double width = std::max(0.0, rect.width() - inset.left - inset.right);
    separator->setFrame({ inset.left, rect.height() - separatorHeight, width, separatorHeight });
}

std::size_t TableView::cellInsertionIndex() const
{
    // Just below the lowest of the table's own views (cells, section and table headers and
    // footers), so those stay above the cells and a view someone put rearmost stays behind them.
    const auto& views = subviews();
    for (std::size_t index = 0; index < views.size(); ++index) {
        const View* view = views[index].get();
        if (dynamic_cast<const TableViewCell*>(view) || view == m_tableHeaderView.get() || view == m_tableFooterView.get())
            return index;
        for (const auto& section : *m_sections) {
            if (view == section.headerView.get() || view == section.footerView.get())
                return index;
        }
    }
    return views.size();
}

void TableView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    layoutCells();
}

void TableView::didScroll()
{
    // Cells follow every step at once, so whoever hears of the scroll sees them in place.
    layoutCells();
}

void TableView::layoutCells()
{
    // Resizing the content or calling the data source and delegate may lead back here. A nested
    // pass would change `m_visibleCells` under the loops below, so it does nothing.
    if (m_layingOut)
        return;
    // Code called during the pass may release the last other reference to the table.
    auto keep = shared_from_this();
    m_layingOut = true;
    loadGeometryIfNeeded();
    const double width = bounds().width();
    setContentSize({ width, m_contentHeight });

    if (m_tableHeaderView)
        m_tableHeaderView->setFrame({ 0, 0, width, m_tableHeaderView->bounds().height() });
    if (m_tableFooterView)
        m_tableFooterView->setFrame({ 0, m_contentHeight - m_tableFooterView->bounds().height(), width, m_tableFooterView->bounds().height() });
    for (auto& section : *m_sections) {
        if (section.headerView)
            section.headerView->setFrame({ 0, section.top, width, section.headerHeight });
        if (section.footerView)
            section.footerView->setFrame({ 0, section.rowTops.back(), width, section.footerHeight });
    }

    // The rows that intersect the visible rectangle (a row of no height shows nothing).
    const Rect visible = bounds();
    // Filled by rising section, then row, the order the binary search below depends on.
    std::vector<IndexPath> wanted;
    for (std::size_t section = 0; section < m_sections->size(); ++section) {
        const auto& tops = (*m_sections)[section].rowTops;
        if (tops.size() < 2 || tops.back() <= visible.minY() || tops.front() >= visible.maxY())
            continue;
        // Finds the row that the visible top edge cuts: with tops 0, 44, 88, 132 and an edge at
        // 50, the first top beyond it is 88 at index 2, so the start is row 1. A section that
        // begins below the edge starts at row 0.
        auto first = std::upper_bound(tops.begin(), tops.end(), visible.minY());
        std::size_t row = first == tops.begin() ? 0 : std::size_t(first - tops.begin() - 1);
        for (; row + 1 < tops.size() && tops[row] < visible.maxY(); ++row) {
            if (tops[row + 1] > tops[row])
                wanted.push_back({ row, section });
        }
    }

    for (auto it = m_visibleCells.begin(); it != m_visibleCells.end();) {
        // Cells going out of view are queued before new ones are requested, so the data source can
        // dequeue them in this same pass.
        if (std::binary_search(wanted.begin(), wanted.end(), it->first)) {
            ++it;
            continue;
        }
        enqueue(it->second);
        it = m_visibleCells.erase(it);
    }

    auto dataSource = m_dataSource.lock();
    auto delegate = m_delegate.lock();
    for (const IndexPath& path : wanted) {
        if (auto existing = m_visibleCells.find(path); existing != m_visibleCells.end()) {
            // A cell that stays is placed again, because a reload or a new width may have changed
            // its rectangle.
            View::performWithoutAnimation([&] { placeCell(*existing->second, path); });
            continue;
        }
        if (!dataSource)
            continue;
        auto cell = dataSource->cellForRowAtIndexPath(*this, path);
        if (!cell)
            continue;
        // Erasing the mark as it is read makes a row fade once.
        const bool fades = m_fadingIn.erase(path) > 0;
        // A recycled cell still has its former row's frame; without this, a surrounding animation
        // would make it fly in from there.
        View::performWithoutAnimation([&] {
            placeCell(*cell, path);
            // The selection comes from the table's own record, so a selected row looks selected
            // again when it scrolls back.
            cell->setSelected(m_selectedRows.contains(path));
            if (fades)
                cell->setAlpha(0);
        });
        // A cell that is already a subview of the table keeps its place in the order.
        if (cell->superview().get() != this)
            insertSubview(cell, cellInsertionIndex());
        // Recorded before `willDisplayCell`, so a delegate that looks the row up from there finds
        // this cell.
        m_visibleCells[path] = cell;
        if (delegate)
            delegate->willDisplayCell(*this, *cell, path);
        // Lays the contents out now instead of in a later pass, so the cell is complete before any
        // fade starts.
        cell->layoutIfNeeded();
        if (fades)
            View::animate(reloadFadeDuration, [cell] { cell->setAlpha(1); });
    }
    // Drops marks of rows that got no cell in this pass, so they do not fade when scrolled into
    // view later.
    m_fadingIn.clear();
    m_layingOut = false;
}

// Reloading.

void TableView::reloadData()
{
    // The cells go to the reuse queues, where the next layout can pick them up.
    for (auto& [path, cell] : m_visibleCells)
        enqueue(cell);
    m_visibleCells.clear();
    if (m_sections) {
        for (auto& section : *m_sections) {
            if (section.headerView)
                section.headerView->removeFromSuperview();
            if (section.footerView)
                section.footerView->removeFromSuperview();
        }
    }
    // The data source is not asked here; the next query or layout loads the geometry afresh.
    m_sections.reset();
    m_selectedRows.clear();
    m_fadingIn.clear();
    // A touch still down can no longer select, since its path may now mean a different row.
    m_touchedRow.reset();
    setNeedsLayout();
}

void TableView::reloadSections(const std::vector<std::size_t>& sections, RowAnimation animation)
{
    // With no geometry loaded there is nothing to update in part.
    if (!m_sections)
        return reloadData();
    for (std::size_t section : sections) {
        if (section >= m_sections->size())
            continue;
        // Rebuilds the section at its old top. Sections below may be out of place until the
        // restack after the loop.
        loadSection(section, (*m_sections)[section]);
        for (auto it = m_visibleCells.begin(); it != m_visibleCells.end();) {
            if (it->first.section != section) {
                ++it;
                continue;
            }
            // The mark must be set before the cell is erased, as the path is read from the map
            // entry.
            if (animation == RowAnimation::Automatic)
                m_fadingIn.insert(it->first);
            enqueue(it->second);
            it = m_visibleCells.erase(it);
        }
    }
    // The order matters: dropping selections needs the new row counts, and the layout reads both
    // the new tops and the remaining selection.
    restackSections();
    dropSelectionsOutside();
    layoutCells();
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, RowAnimation animation)
{
    if (!m_sections)
        return reloadData();
    // A set loads a section once however many of its rows are listed: rows 1 and 4 of section 2
    // cost one load.
    std::set<std::size_t> sections;
    for (const IndexPath& path : indexPaths) {
        if (path.section < m_sections->size())
            sections.insert(path.section);
    }
    // A row's height may change with it, which moves the rows below.
    for (std::size_t section : sections)
        loadSection(section, (*m_sections)[section]);
    restackSections();
    // Just the listed rows give up their cells; other visible cells keep theirs and are moved by
    // the layout below.
    for (const IndexPath& path : indexPaths) {
        auto it = m_visibleCells.find(path);
        if (it == m_visibleCells.end())
            continue;
        if (animation == RowAnimation::Automatic)
            m_fadingIn.insert(path);
        enqueue(it->second);
        m_visibleCells.erase(it);
    }
    dropSelectionsOutside();
    layoutCells();
}

// Selection.

void TableView::dropSelectionsOutside()
{
    // Removes paths past the new ends. A path that still exists stays selected, even if the data
    // source now shows something else there.
    std::erase_if(m_selectedRows, [this](const IndexPath& path) {
        return path.section >= m_sections->size() || path.row() >= numberOfRowsInSection(path.section);
    });
}

std::optional<IndexPath> TableView::indexPathForSelectedRow() const
{
    if (m_selectedRows.empty())
        return std::nullopt;
    // The set is ordered by path, so with several rows selected this is the first in that order,
    // not the latest chosen.
    return *m_selectedRows.begin();
}

std::vector<IndexPath> TableView::indexPathsForSelectedRows() const
{
    return { m_selectedRows.begin(), m_selectedRows.end() };
}

void TableView::setRowSelected(const IndexPath& indexPath, bool selected, bool animated)
{
    // The record changes even for a row out of view; its cell picks the state up when it is next
    // shown.
    if (selected)
        m_selectedRows.insert(indexPath);
    else
        m_selectedRows.erase(indexPath);
    if (auto cell = cellForRowAtIndexPath(indexPath))
        cell->setSelected(selected, animated);
}

void TableView::selectRowAtIndexPath(const IndexPath& indexPath, bool animated, ScrollPosition scrollPosition)
{
    // Refuses rows that do not exist, which keeps stray paths out of the selection.
    if (rectForRowAtIndexPath(indexPath).isNull())
        return;
    if (!m_allowsMultipleSelection) {
        // Works on a copy of the paths, because `setRowSelected` erases from the set. The delegate
        // is not told of selections made in code, unlike those made by touch.
        for (const IndexPath& other : indexPathsForSelectedRows()) {
            if (other != indexPath)
                setRowSelected(other, false, animated);
        }
    }
    setRowSelected(indexPath, true, animated);
    if (scrollPosition != ScrollPosition::None)
        scrollToRowAtIndexPath(indexPath, scrollPosition, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& indexPath, bool animated)
{
    setRowSelected(indexPath, false, animated);
}

// Queries.

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells()
{
    // Brings the cells up to date with the current offset and geometry first, which may call the
    // data source.
    layoutCells();
    std::vector<std::shared_ptr<TableViewCell>> cells;
    for (auto& [path, cell] : m_visibleCells)
        cells.push_back(cell);
    return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows()
{
    layoutCells();
    std::vector<IndexPath> paths;
    for (auto& [path, cell] : m_visibleCells)
        paths.push_back(path);
    return paths;
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& indexPath) const
{
    auto it = m_visibleCells.find(indexPath);
    return it == m_visibleCells.end() ? nullptr : it->second;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const
{
    for (auto& [path, visible] : m_visibleCells) {
        if (visible.get() == &cell)
            return path;
    }
    return std::nullopt;
}

void TableView::scrollToRowAtIndexPath(const IndexPath& indexPath, ScrollPosition position, bool animated)
{
    const Rect row = rectForRowAtIndexPath(indexPath);
    if (row.isNull())
        return;
    // A reload may not have been laid out yet, and the offset limits used below should reflect the
    // new content height.
    setContentSize({ bounds().width(), m_contentHeight });
    const EdgeInsets& inset = contentInset();
    // The height left between the insets, where the row should end up.
    const double visibleHeight = bounds().height() - inset.top - inset.bottom;
    double y = contentOffset().y;
    switch (position) {
    case ScrollPosition::Top:
        y = row.minY() - inset.top;
        break;
    case ScrollPosition::Middle:
        // For a row from 400 to 444, bounds 300 high and a top inset of 20, the visible height is
        // 280 and y = 422 - 20 - 140 = 262. The row's middle then shows at 160, the centre of the
        // area between the insets.
        y = row.midY() - inset.top - visibleHeight / 2;
        break;
    case ScrollPosition::Bottom:
        y = row.maxY() - inset.top - visibleHeight;
        break;
    case ScrollPosition::None:
        // Scrolls as little as possible: a row cut off above goes to the top edge, one cut off
        // below to the bottom edge, and one fully in view stays put.
        if (row.minY() < y + inset.top)
            y = row.minY() - inset.top;
        else if (row.maxY() > y + inset.top + visibleHeight)
            y = row.maxY() - inset.top - visibleHeight;
        break;
    }
    // Content shorter than the view can put the maximum offset below the minimum; raising it keeps
    // the clamp's bounds in order.
    y = std::clamp(y, minimumContentOffset().y, std::max(minimumContentOffset().y, maximumContentOffset().y));
    setContentOffset({ contentOffset().x, y }, animated);
}

// Touches.

void TableView::touchesBegan(const std::vector<std::shared_ptr<Touch>>& touches)
{
    m_touchedRow.reset();
    if (m_allowsSelection && touches.size() == 1) {
        auto row = indexPathForRowAtPoint(touches.front()->locationInView(this));
        auto delegate = m_delegate.lock();
        // Without a delegate any row may be highlighted. A row the delegate refuses is not
        // remembered, so lifting the finger will not select it.
        if (row && (!delegate || delegate->shouldHighlightRowAtIndexPath(*this, *row))) {
            m_touchedRow = row;
            if (auto cell = cellForRowAtIndexPath(*row))
                cell->setHighlighted(true);
        }
    }
    ScrollView::touchesBegan(touches);
}

void TableView::touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches)
{
    // Cleared before the delegate is called, so its callbacks find no touch pending.
    auto touched = std::exchange(m_touchedRow, std::nullopt);
    if (touched) {
        if (auto cell = cellForRowAtIndexPath(*touched))
            cell->setHighlighted(false);
    }
    // Counts as a tap if the finger lifts over the row it went down on; the highlight has been
    // removed either way.
    if (touched && touches.size() == 1 && indexPathForRowAtPoint(touches.front()->locationInView(this)) == touched) {
        auto keep = shared_from_this();
        auto delegate = m_delegate.lock();
        // With multiple selection a tap toggles the row.
        if (m_allowsMultipleSelection && m_selectedRows.contains(*touched)) {
            setRowSelected(*touched, false, false);
            if (delegate)
                delegate->didDeselectRowAtIndexPath(*this, *touched);
        } else {
            // Deselected rows are collected so that the delegate hears of them after the selection
            // has fully changed; a callback that reads it sees the new row.
            std::vector<IndexPath> deselected;
            if (!m_allowsMultipleSelection) {
                for (const IndexPath& other : indexPathsForSelectedRows()) {
                    // Tapping the row already selected does not deselect it, but
                    // `didSelectRowAtIndexPath` is sent again.
                    if (other == *touched)
                        continue;
                    setRowSelected(other, false, false);
                    deselected.push_back(other);
                }
            }
            setRowSelected(*touched, true, false);
            if (delegate) {
                for (const IndexPath& other : deselected)
                    delegate->didDeselectRowAtIndexPath(*this, other);
                delegate->didSelectRowAtIndexPath(*this, *touched);
            }
        }
    }
    ScrollView::touchesEnded(touches);
}

void TableView::touchesCancelled(const std::vector<std::shared_ptr<Touch>>& touches)
{
    // Removes the highlight and leaves the selection as it was, without telling the delegate.
    if (auto touched = std::exchange(m_touchedRow, std::nullopt)) {
        if (auto cell = cellForRowAtIndexPath(*touched))
            cell->setHighlighted(false);
    }
    ScrollView::touchesCancelled(touches);
}

}
