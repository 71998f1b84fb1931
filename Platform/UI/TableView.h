#pragma once

#include "Platform/UI/IndexPath.h"
#include "Platform/UI/ScrollView.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace plat {

class TableView;
class TableViewCell;

/// Where a table's rows come from. `cellForRowAtIndexPath` answers a cell dequeued from the table
/// (or a plain one it made), filled for the row.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual std::size_t numberOfSectionsInTableView(TableView&) { return 1; }
    virtual std::size_t numberOfRowsInSection(TableView&, std::size_t section) = 0;
    virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath&) = 0;
};

/// What a table tells about its rows, besides its scrolling (a table's delegate is its scroll
/// view's delegate too). Heights answered as none fall back to the table's own.
class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath&) { return std::nullopt; }
    virtual std::optional<double> heightForHeaderInSection(TableView&, std::size_t section) { (void)section; return std::nullopt; }
    virtual std::optional<double> heightForFooterInSection(TableView&, std::size_t section) { (void)section; return std::nullopt; }
    virtual std::shared_ptr<View> viewForHeaderInSection(TableView&, std::size_t section) { (void)section; return nullptr; }
    virtual std::shared_ptr<View> viewForFooterInSection(TableView&, std::size_t section) { (void)section; return nullptr; }
    /// A row is about to be shown by a cell that was not showing it.
    virtual void willDisplayCell(TableView&, TableViewCell&, const IndexPath&) { }
    /// Asked when a finger lands on a row; no means the row neither highlights nor is selected.
    virtual bool shouldHighlightRowAtIndexPath(TableView&, const IndexPath&) { return true; }
    /// A tap selected the row (not a selection made in code).
    virtual void didSelectRowAtIndexPath(TableView&, const IndexPath&) { }
    /// A tap took the selection from the row (not a deselection made in code).
    virtual void didDeselectRowAtIndexPath(TableView&, const IndexPath&) { }
};

/// A scroll view showing the rows of a data source in sections, one under the other: the table's
/// header view, then per section its header view, its rows and its footer view, then the table's
/// footer view, all as wide as the table.
///
/// Cells are reused: only the rows that intersect the visible rectangle have cells, whatever the
/// row count; a row that leaves it gives its cell back to its identifier's queue, and a row that
/// comes in takes one from there (after `prepareForReuse`) or from the registered builder.
///
/// Counts and heights are read from the data source and delegate on the first layout pass (or
/// query) after `reloadData`, and kept. `reloadSections` and `reloadRowsAtIndexPaths` ask again for
/// those parts only; with `RowAnimation::Automatic` their new cells fade in.
///
/// Selection follows taps: the finger's row highlights while it is down (when the delegate allows),
/// and selects when it lifts on the same row; a pan of the table cancels it. One row is selected
/// at a time unless `allowsMultipleSelection`, where a tap on a selected row deselects it. Rows
/// keep their selection when their cells are reused.
///
/// New cells go below the table's own views and above any view put behind them (a background
/// inserted at index 0 stays behind the rows).
///
/// The data source and the delegate are held weakly; either may be detached (none) and attached
/// again. Main thread only.
class TableView : public ScrollView {
public:
    using CellBuilder = std::function<std::shared_ptr<TableViewCell>()>;

    enum class RowAnimation { None, Automatic };
    enum class ScrollPosition { None, Top, Middle, Bottom };
    enum class SeparatorStyle { None, SingleLine };

    static constexpr double DefaultRowHeight = 44;

    static std::shared_ptr<TableView> create(const Rect& frame = {});
    explicit TableView(const Rect& frame = {});
    ~TableView() override;

    std::weak_ptr<TableViewDataSource> dataSource() const { return m_dataSource; }
    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    /// Also the scroll view's delegate; set it here rather than through the scroll view.
    std::weak_ptr<TableViewDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate);

    /// `builder` makes a new cell for `reuseIdentifier` (a nib or prototype); registering again
    /// replaces it.
    void registerCellBuilder(CellBuilder builder, const std::string& forCellReuseIdentifier);
    /// A recycled cell of the identifier, prepared for reuse, or a new one from its builder; none
    /// when neither exists (the caller then makes a plain cell).
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& reuseIdentifier);

    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double height);
    const std::shared_ptr<View>& tableHeaderView() const { return m_tableHeaderView; }
    void setTableHeaderView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& tableFooterView() const { return m_tableFooterView; }
    void setTableFooterView(std::shared_ptr<View> view);

    SeparatorStyle separatorStyle() const { return m_separatorStyle; }
    void setSeparatorStyle(SeparatorStyle style);
    /// Only the left and right insets count.
    const EdgeInsets& separatorInset() const { return m_separatorInset; }
    void setSeparatorInset(const EdgeInsets& inset);
    Color separatorColor() const { return m_separatorColor; }
    void setSeparatorColor(Color color);

    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool allows) { m_allowsSelection = allows; }
    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool allows) { m_allowsMultipleSelection = allows; }

    /// Forgets every cell, count, height and selection and asks again on the next layout pass
    /// (or query). The partial reloads keep the selections of rows that still exist.
    /// Virtual so a subclass that keeps per-section views hears every reload.
    virtual void reloadData();
    virtual void reloadSections(const std::vector<std::size_t>& sections, RowAnimation animation);
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, RowAnimation animation);

    std::size_t numberOfSections() const;
    std::size_t numberOfRowsInSection(std::size_t section) const;

    // Selection in code: the delegate hears nothing of it.
    std::optional<IndexPath> indexPathForSelectedRow() const;
    std::vector<IndexPath> indexPathsForSelectedRows() const;
    void selectRowAtIndexPath(const IndexPath& indexPath, bool animated, ScrollPosition scrollPosition);
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);

    // Queries, in the table's content coordinates.
    std::vector<std::shared_ptr<TableViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath) const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
    std::optional<IndexPath> indexPathForRowAtPoint(Point point) const;
    /// The null rect for a row or section that does not exist.
    Rect rectForRowAtIndexPath(const IndexPath& indexPath) const;
    /// The section's header, rows and footer.
    Rect rectForSection(std::size_t section) const;

    /// Scrolls so the row stands at the top or middle of the visible area (within the content),
    /// or as little as needed to show it (none, bottom).
    void scrollToRowAtIndexPath(const IndexPath& indexPath, ScrollPosition position, bool animated);

    void layoutSubviews() override;
    void touchesBegan(const std::vector<std::shared_ptr<Touch>>&) override;
    void touchesEnded(const std::vector<std::shared_ptr<Touch>>&) override;
    void touchesCancelled(const std::vector<std::shared_ptr<Touch>>&) override;

protected:
    void didScroll() override;

private:
    struct SectionGeometry {
        double top { 0 };
        double headerHeight { 0 };
        double footerHeight { 0 };
        std::vector<double> rowTops; // one more than rows: the last is the footer's top
        std::shared_ptr<View> headerView;
        std::shared_ptr<View> footerView;
    };

    void loadGeometryIfNeeded() const;
    void loadSection(std::size_t section, SectionGeometry& geometry) const;
    void restackSections() const;
    void layoutCells();
    void placeCell(TableViewCell& cell, const IndexPath& indexPath);
    std::size_t cellInsertionIndex() const;
    void enqueue(const std::shared_ptr<TableViewCell>& cell);
    void setRowSelected(const IndexPath& indexPath, bool selected, bool animated);
    void dropSelectionsOutside();

    std::weak_ptr<TableViewDataSource> m_dataSource;
    std::weak_ptr<TableViewDelegate> m_delegate;
    std::map<std::string, CellBuilder> m_builders;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> m_reuseQueues;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> m_visibleCells;
    std::set<IndexPath> m_selectedRows;
    std::set<IndexPath> m_fadingIn;

    double m_rowHeight { DefaultRowHeight };
    std::shared_ptr<View> m_tableHeaderView;
    std::shared_ptr<View> m_tableFooterView;
    SeparatorStyle m_separatorStyle { SeparatorStyle::SingleLine };
    EdgeInsets m_separatorInset { .top = 0, .left = 15, .bottom = 0, .right = 0 };
    Color m_separatorColor { Color::fromWhite(0.78) };
    bool m_allowsSelection { true };
    bool m_allowsMultipleSelection { false };

    // Counts, heights and section views, kept until a reload.
    mutable std::optional<std::vector<SectionGeometry>> m_sections;
    mutable double m_contentHeight { 0 };
    std::optional<IndexPath> m_touchedRow;
    bool m_layingOut { false };
};

}
