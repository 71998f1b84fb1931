/*
 * Checks how a table view turns index paths into cells, rectangles and scroll offsets, and how
 * taps, reloads and selection reach its cells and its delegate. The data source and the delegate
 * answer from plain containers that a test edits, and log what the table asks or tells them. The
 * fixture's show() hands both to the table and forces a layout, after which the tests compare
 * frames, cell values and logs. Touches and animations progress through advance(), so a check
 * placed between two advances sees a state halfway. Rows are 44 points high unless the delegate
 * says otherwise, so the 440-point table holds ten.
 */
#include "Platform/UI/TableView.h"

#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/TouchScript.h"
#include "Platform/UI/Window.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace plat;

namespace {

// The value goes back to -1 on reuse, so a recycled cell that the data source failed to fill would
// show up as -1 in a comparison instead of passing with an old number.
struct TableNumberCell : TableViewCell {
    using TableViewCell::TableViewCell;
    int value { -1 };
    int reuses { 0 };
    void prepareForReuse() override
    {
        ++reuses;
        value = -1;
    }
};

// Writes the section first, although IndexPath's braces take the row first: IndexPath { 3, 0 }
// becomes "0.3".
std::string describe(const IndexPath& path) { return std::to_string(path.section) + "." + std::to_string(path.row()); }

/// Sections of numbers, each row a "number" cell showing its number; records what it is asked.
struct TableNumbers : TableViewDataSource {
    // Outer index is the section, inner the row. Tests edit this in place and then call a reload,
    // because the table learns of a change only by asking again.
    std::vector<std::vector<int>> sections;
    std::vector<std::string> asked;
    std::size_t numberOfSectionsInTableView(TableView&) override { return sections.size(); }
    std::size_t numberOfRowsInSection(TableView&, std::size_t section) override { return sections[section].size(); }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override
    {
        asked.push_back(describe(path));
        // The cast is unchecked and the result is used at once, so a builder for "number" must be
        // registered before the first layout and must make a TableNumberCell or a type derived
        // from it.
        auto cell = std::static_pointer_cast<TableNumberCell>(table.dequeueReusableCellWithIdentifier("number"));
        cell->value = sections[path.section][path.row()];
        return cell;
    }
};

struct TableRecorder : TableViewDelegate {
    // A path missing here leaves the row at the table's own height; an entry of 0 is a real answer
    // and makes a row of no height.
    std::map<IndexPath, double> heights;
    // While this is empty, each path compares unequal to it and may highlight.
    std::optional<IndexPath> unhighlightable;
    // Selections and displays share one log in the order they happen, so a test that scrolls or
    // lays out must clear the log or filter out the "display" entries before comparing.
    std::vector<std::string> events;
    std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath& path) override
    {
        auto it = heights.find(path);
        return it == heights.end() ? std::nullopt : std::optional(it->second);
    }
    bool shouldHighlightRowAtIndexPath(TableView&, const IndexPath& path) override { return path != unhighlightable; }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& path) override { events.push_back("select " + describe(path)); }
    void didDeselectRowAtIndexPath(TableView&, const IndexPath& path) override { events.push_back("deselect " + describe(path)); }
    void willDisplayCell(TableView&, TableViewCell&, const IndexPath& path) override { events.push_back("display " + describe(path)); }
};

// The range excludes its end: tableRange(10, 13) gives 10, 11, 12, and equal bounds give an empty
// section.
std::vector<int> tableRange(int from, int to)
{
    std::vector<int> values;
    for (int i = from; i < to; ++i)
        values.push_back(i);
    return values;
}

class TableViewTest : public veldrin::test::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        window = Window::create({ 0, 0, 320, 568 });
        window->makeKeyAndVisible();
        table = TableView::create({ 0, 0, 320, 440 });
        window->addSubview(table);
        // Registered before any data source is set, since cellForRowAtIndexPath counts on
        // dequeuing a cell. The count rises only when a cell is made, not when one is reused.
        table->registerCellBuilder([this] {
            ++built;
            return std::make_shared<TableNumberCell>();
        },
            "number");
    }

    // The sections are filled before the table gets its data source, and the delegate is in place
    // before the layout that needs its heights. The forced layout creates the cells now, so a test
    // can read them on the next line. A test that wants another recorder must replace it before
    // calling this.
    void show(std::vector<std::vector<int>> sections)
    {
        numbers->sections = std::move(sections);
        table->setDataSource(numbers);
        table->setDelegate(recorder);
        table->layoutIfNeeded();
    }

    /// The numbers the cells on screen show, in row order.
    std::vector<int> shown()
    {
        std::vector<int> values;
        for (auto& cell : table->visibleCells())
            values.push_back(std::static_pointer_cast<TableNumberCell>(cell)->value);
        return values;
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<TableView> table;
    // The fixture owns the data source and the delegate, so both last as long as the test,
    // whatever kind of reference the table keeps.
    std::shared_ptr<TableNumbers> numbers = std::make_shared<TableNumbers>();
    std::shared_ptr<TableRecorder> recorder = std::make_shared<TableRecorder>();
    int built { 0 };
};

TEST_F(TableViewTest, OnlyTheRowsOnScreenHaveCellsWhateverTheRowCount)
{
    show({ tableRange(0, 10000) });
    EXPECT_EQ(table->contentSize(), (Size { 320, 10000 * 44.0 }));
    EXPECT_EQ(shown(), tableRange(0, 10)); // 440 points of 44-point rows
    EXPECT_EQ(built, 10);

    // Half a row further: the row coming in at the bottom gets a cell, the top one keeps its own.
    table->setContentOffset({ 0, 22 });
    // The view now spans 22 to 462: row 0 still shows its lower half and row 10, from 440 to 484,
    // its upper half, so eleven cells are needed.
    EXPECT_EQ(shown(), tableRange(0, 11));
    // A jump with no row in common: all eleven cells leave and ten come back for rows 5000 to
    // 5009. The count stays at 11 only if the old cells are given up before new ones are asked
    // for.
    table->setContentOffset({ 0, 44 * 5000 });
    EXPECT_EQ(shown(), tableRange(5000, 5010));
    EXPECT_EQ(built, 11) << "the cells of the rows that left are reused";
    for (auto& cell : table->visibleCells()) {
        EXPECT_EQ(cell->frame().height(), 44);
        EXPECT_EQ(cell->superview(), table);
        EXPECT_EQ(std::static_pointer_cast<TableNumberCell>(cell)->reuses, 1);
    }
    EXPECT_EQ(table->indexPathsForVisibleRows().front(), (IndexPath { 5000, 0 }));
    // The table may hold subviews other than cells, so only those that cast to a cell count.
    // Eleven were built, and the spare one must not be among them.
    std::size_t cellsInTable = 0;
    for (auto& subview : table->subviews())
        cellsInTable += std::dynamic_pointer_cast<TableViewCell>(subview) != nullptr;
    EXPECT_EQ(cellsInTable, 10u) << "reused cells leave the table";
}

TEST_F(TableViewTest, PlacesHeadersRowsAndFootersOneUnderTheOther)
{
    // Section 1 has a header view and no stated height, so its 30 points come from the view's
    // frame; section 0 has a footer height of 12 and no view, which still takes up space.
    struct Sections : TableRecorder {
        std::shared_ptr<View> viewForHeaderInSection(TableView&, std::size_t section) override
        {
            return section == 1 ? View::create({ 0, 0, 10, 30 }) : nullptr;
        }
        std::optional<double> heightForFooterInSection(TableView&, std::size_t section) override
        {
            return section == 0 ? std::optional(12.0) : std::nullopt;
        }
    };
    recorder = std::make_shared<Sections>();
    // Row 1 of section 0 is 100 high, and row 0 of section 1 has no height.
    recorder->heights = { { { 1, 0 }, 100 }, { { 0, 1 }, 0 } };
    table->setTableHeaderView(View::create({ 0, 0, 50, 60 }));
    table->setTableFooterView(View::create({ 0, 0, 50, 8 }));
    show({ tableRange(0, 3), tableRange(10, 12) });

    // Header 60; section 0: rows 44, 100, 44, footer 12; section 1: header 30, row 0 (empty), row 44; footer 8.
    struct Case {
        IndexPath path;
        Rect rect;
    };
    for (auto [path, rect] : { Case { { 0, 0 }, { 0, 60, 320, 44 } }, Case { { 1, 0 }, { 0, 104, 320, 100 } },
             Case { { 2, 0 }, { 0, 204, 320, 44 } }, Case { { 0, 1 }, { 0, 290, 320, 0 } }, Case { { 1, 1 }, { 0, 290, 320, 44 } },
             Case { { 2, 1 }, Rect::null() }, Case { { 0, 2 }, Rect::null() } }) {
        SCOPED_TRACE(describe(path));
        EXPECT_EQ(table->rectForRowAtIndexPath(path), rect);
    }
    // A section's rectangle includes its header and footer: 44 + 100 + 44 + 12 = 200 from y 60,
    // then 30 + 0 + 44 = 74 from y 260. The table's footer follows at 334 and ends the content at
    // 342.
    EXPECT_EQ(table->rectForSection(0), (Rect { 0, 60, 320, 200 }));
    EXPECT_EQ(table->rectForSection(1), (Rect { 0, 260, 320, 74 }));
    EXPECT_EQ(table->contentSize().height, 342);
    // The footer was created 50 wide; the table stretches it to its own width and keeps its
    // height.
    EXPECT_EQ(table->tableFooterView()->frame(), (Rect { 0, 334, 320, 8 }));
    EXPECT_EQ(table->indexPathForRowAtPoint({ 10, 150 }), (IndexPath { 1, 0 }));
    EXPECT_EQ(table->indexPathForRowAtPoint({ 10, 250 }), std::nullopt) << "a footer is no row";
    EXPECT_EQ(table->indexPathForRowAtPoint({ 10, 300 }), (IndexPath { 1, 1 })) << "a row of no height is never hit";
    // The whole content, 342 points, fits in 440, so the number 10 is absent because its row is
    // empty, not because it is off screen.
    EXPECT_EQ(shown(), (std::vector<int> { 0, 1, 2, 11 })) << "a row of no height gets no cell";
}

TEST_F(TableViewTest, ScrollsARowToTheTopOrMiddleWithinTheContentAndInsets)
{
    show({ tableRange(0, 100) });
    table->setContentInset({ .top = 20, .left = 0, .bottom = 216, .right = 0 });
    struct Case {
        std::size_t row;
        TableView::ScrollPosition position;
        // Top puts the row's start below the top inset: 440 - 20 = 420. Middle centres it in the
        // 204 visible points: 462 - 20 - 102 = 340. Row 0 would give 22 - 122 = -100 and stops at
        // -20; row 99 would give 4336 and stops at 4176. None moves just far enough to show row
        // 50, whose bottom is at 2244: 2020.
        double offset;
    };
    // Visible height 440 - 20 - 216 = 204.
    for (auto [row, position, offset] : { Case { 10, TableView::ScrollPosition::Top, 440 - 20 },
             Case { 10, TableView::ScrollPosition::Middle, 462 - 20 - 102 }, Case { 0, TableView::ScrollPosition::Middle, -20 },
             Case { 99, TableView::ScrollPosition::Top, 4400 + 216 - 440 }, Case { 50, TableView::ScrollPosition::None, 2244 - 20 - 204 } }) {
        SCOPED_TRACE(row);
        // Each case starts from the same place, because the result for None depends on where the
        // table was.
        table->setContentOffset({ 0, 0 });
        table->scrollToRowAtIndexPath({ row, 0 }, position, false);
        EXPECT_EQ(table->contentOffset().y, offset);
    }
    // The last case left the offset at 2020, so the animation has a real distance to cover.
    table->scrollToRowAtIndexPath({ 0, 0 }, TableView::ScrollPosition::Top, true);
    EXPECT_NE(table->contentOffset().y, -20) << "animated";
    advance(0.5);
    EXPECT_EQ(table->contentOffset().y, -20);
    EXPECT_EQ(table->indexPathsForVisibleRows().front(), (IndexPath { 0, 0 }));
}

TEST_F(TableViewTest, ATapHighlightsThenSelectsAndTellsTheDelegate)
{
    show({ tableRange(0, 30) });
    // The first layout logged a "display" for the rows it showed.
    recorder->events.clear();
    recorder->unhighlightable = IndexPath { 3, 0 };

    // The finger stays down for 0.2 seconds on row 1 (44 to 88), so the check at 0.1 falls while
    // it is pressed and the one at 0.3 after it has lifted.
    TouchScript::tap(window, { 160, 50 }, 0.2);
    advance(0.1);
    EXPECT_TRUE(table->cellForRowAtIndexPath({ 1, 0 })->isHighlighted());
    advance(0.2);
    EXPECT_FALSE(table->cellForRowAtIndexPath({ 1, 0 })->isHighlighted());
    EXPECT_TRUE(table->cellForRowAtIndexPath({ 1, 0 })->isSelected());

    TouchScript::tap(window, { 160, 100 });
    advance(0.1);
    TouchScript::tap(window, { 160, 140 }); // row 3 may not highlight: no selection either
    advance(0.1);
    // With single selection the old row is deselected before the new one is reported, and the
    // refused tap on row 3 leaves row 2 selected.
    EXPECT_EQ(recorder->events, (std::vector<std::string> { "select 0.1", "deselect 0.1", "select 0.2" }));
    EXPECT_EQ(table->indexPathsForSelectedRows(), (std::vector<IndexPath> { { 2, 0 } }));
    EXPECT_FALSE(table->cellForRowAtIndexPath({ 1, 0 })->isSelected());

    // A drag scrolls and selects nothing; the selection outlives its cell's reuse.
    TouchScript::drag(window, { 160, 300 }, { 160, 100 }, 0.3);
    // Long enough for the scrolling to run out; a table still decelerating could move the offsets
    // set below.
    advance(10);
    EXPECT_GT(table->contentOffset().y, 150);
    ASSERT_FALSE(table->isDecelerating());
    // At 880 rows 20 to 29 fill the view, so row 2 loses its cell. Coming back, the selection must
    // be restored from the index path, and must not cling to a recycled cell that now shows row 5.
    table->setContentOffset({ 0, 44 * 20 });
    table->setContentOffset({ 0, 0 });
    EXPECT_TRUE(table->cellForRowAtIndexPath({ 2, 0 })->isSelected());
    EXPECT_FALSE(table->cellForRowAtIndexPath({ 5, 0 })->isSelected());
    std::erase_if(recorder->events, [](const std::string& event) { return event.starts_with("display"); });
    EXPECT_EQ(recorder->events.size(), 3u) << "the drag selected nothing";

    // Selection in code tells nobody; deselecting animated fades the background out.
    recorder->events.clear();
    table->selectRowAtIndexPath({ 4, 0 }, false, TableView::ScrollPosition::None);
    // Row 2 was still selected and gives way here without a delegate call, as the empty log at the
    // end confirms.
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath { 4, 0 }));
    auto cell = table->cellForRowAtIndexPath({ 4, 0 });
    // Held here so that its superview can still be checked once the cell has let it go.
    auto background = cell->selectedBackgroundView();
    EXPECT_EQ(background->superview(), cell);
    table->deselectRowAtIndexPath({ 4, 0 }, true);
    EXPECT_FALSE(cell->isSelected());
    EXPECT_EQ(background->superview(), cell) << "still fading";
    advance(0.3);
    EXPECT_EQ(background->superview(), nullptr);
    EXPECT_TRUE(recorder->events.empty()) << ::testing::PrintToString(recorder->events);
}

TEST_F(TableViewTest, MultipleSelectionTogglesRows)
{
    show({ tableRange(0, 30) });
    table->setAllowsMultipleSelection(true);
    recorder->events.clear();
    // The taps fall on rows 0, 1 and 0 again; the second tap on row 0 takes it out of the
    // selection while row 1 stays in.
    for (double y : { 20.0, 60.0, 20.0 }) {
        TouchScript::tap(window, { 160, y });
        advance(0.1);
    }
    EXPECT_EQ(recorder->events, (std::vector<std::string> { "select 0.0", "select 0.1", "deselect 0.0" }));
    EXPECT_EQ(table->indexPathsForSelectedRows(), (std::vector<IndexPath> { { 1, 0 } }));
    table->reloadData();
    EXPECT_TRUE(table->indexPathsForSelectedRows().empty());
}

TEST_F(TableViewTest, ReloadsAskOnlyForWhatChangedAndFadeInWhenAutomatic)
{
    show({ tableRange(0, 5), tableRange(10, 13) });
    // All eight rows fit on screen (352 points), so the first layout asked for each of them.
    numbers->asked.clear();
    recorder->events.clear();

    // The numbers and the height change before the call, since the reload reads both while it
    // runs; no layout is forced before the checks.
    numbers->sections[0][2] = 42;
    recorder->heights[{ 2, 0 }] = 88;
    table->reloadRowsAtIndexPaths({ { 2, 0 } }, TableView::RowAnimation::Automatic);
    EXPECT_EQ(numbers->asked, std::vector<std::string> { "0.2" });
    auto cell = table->cellForRowAtIndexPath({ 2, 0 });
    EXPECT_EQ(std::static_pointer_cast<TableNumberCell>(cell)->value, 42);
    EXPECT_EQ(cell->frame(), (Rect { 0, 88, 320, 88 }));
    // Section 0 has four rows of 44 and one of 88, so section 1 starts at 264 instead of 220.
    EXPECT_EQ(table->rectForRowAtIndexPath({ 0, 1 }).y(), 5 * 44 + 44) << "the rows below moved down";
    // The presentation layer holds the value on screen during the animation.
    EXPECT_EQ(cell->layer()->presentationLayer()->opacity(), 0) << "fading in";
    advance(0.3);
    EXPECT_EQ(cell->layer()->presentationLayer()->opacity(), 1);

    numbers->asked.clear();
    numbers->sections[1] = { 20 };
    table->reloadSections({ 1 }, TableView::RowAnimation::None);
    EXPECT_EQ(numbers->asked, std::vector<std::string> { "1.0" });
    EXPECT_EQ(table->numberOfRowsInSection(1), 1u);
    EXPECT_EQ(table->cellForRowAtIndexPath({ 0, 1 })->alpha(), 1);
    EXPECT_EQ(table->cellForRowAtIndexPath({ 1, 1 }), nullptr);
    EXPECT_EQ(shown(), (std::vector<int> { 0, 1, 42, 3, 4, 20 }));
}

TEST_F(TableViewTest, PlainCellsSeparatorsAndADelegateDetachedAndBack)
{
    EXPECT_EQ(table->dequeueReusableCellWithIdentifier("plain"), nullptr) << "nothing registered: the caller makes a plain cell";
    auto plain = TableViewCell::create(TableViewCell::Style::Default, "plain");
    plain->textLabel()->setText("Hello");
    auto accessory = View::create({ 0, 0, 20, 20 });
    plain->setAccessoryView(accessory);
    plain->setFrame({ 0, 0, 320, 44 });
    plain->layoutIfNeeded();
    // The accessory ends 15 points from the right edge, 320 - 15 - 20 = 285, and is centred in the
    // height, (44 - 20) / 2 = 12. The content view stops where it begins.
    EXPECT_EQ(accessory->frame(), (Rect { 285, 12, 20, 20 }));
    EXPECT_EQ(plain->contentView()->frame().width(), 285);
    EXPECT_EQ(plain->textLabel()->frame().x(), 15);

    recorder->heights = { { { 0, 0 }, 80 } };
    show({ tableRange(0, 3) });
    // Without an inset the line runs the full width; half a point thick, it sits at 80 - 0.5 =
    // 79.5.
    table->setSeparatorInset({});
    auto separator = table->cellForRowAtIndexPath({ 0, 0 })->separatorView();
    EXPECT_EQ(separator->frame(), (Rect { 0, 79.5, 320, 0.5 }));
    table->setSeparatorStyle(TableView::SeparatorStyle::None);
    EXPECT_TRUE(separator->isHidden());

    // Detached, the rows keep their cells but take the table's own height and tell no one.
    table->setDelegate({});
    table->layoutIfNeeded();
    EXPECT_EQ(table->rectForRowAtIndexPath({ 0, 0 }).height(), 44);
    recorder->events.clear();
    // Selects row 0 with nobody listening; the table still remembers it for the check after the
    // delegate returns.
    TouchScript::tap(window, { 160, 20 });
    advance(0.1);
    EXPECT_TRUE(recorder->events.empty());
    table->setDelegate(recorder);
    table->layoutIfNeeded();
    EXPECT_EQ(table->rectForRowAtIndexPath({ 0, 0 }).height(), 80);
    // Row 0 is 80 high again, so y 100 is in row 1 (80 to 124); at the plain height it would be in
    // row 2.
    TouchScript::tap(window, { 160, 100 });
    advance(0.1);
    EXPECT_EQ(recorder->events, (std::vector<std::string> { "deselect 0.0", "select 0.1" })) << "the row selected meanwhile gives way";
}

}

namespace {

/// A cell that restyles itself on every highlight and selection, as the app's cells do.
struct StatefulCell : TableNumberCell {
    // One entry for each call, in order, so a repeated or needless state change shows up too.
    std::vector<std::string> states;
    void setHighlighted(bool highlighted, bool animated = false) override
    {
        TableViewCell::setHighlighted(highlighted, animated);
        states.push_back(std::string(highlighted ? "highlighted" : "unhighlighted") + (animated ? " animated" : ""));
    }
    void setSelected(bool selected, bool animated = false) override
    {
        TableViewCell::setSelected(selected, animated);
        states.push_back(std::string(selected ? "selected" : "deselected") + (animated ? " animated" : ""));
    }
};

}

TEST_F(TableViewTest, CellsRestyleOnEveryStateChangeAndMayMoveTheirOwnSeparator)
{
    // Replaces the fixture's builder and must come before show(), which makes the cells.
    // StatefulCell derives from TableNumberCell, so the data source's cast still holds.
    table->registerCellBuilder([] { return std::make_shared<StatefulCell>(); }, "number");
    show({ tableRange(0, 30) });
    table->setAllowsMultipleSelection(true);
    auto cell = std::static_pointer_cast<StatefulCell>(table->cellForRowAtIndexPath({ 1, 0 }));
    ASSERT_TRUE(cell);
    cell->states.clear();
    TouchScript::tap(window, { 160, 60 });
    advance(0.1);
    EXPECT_EQ(cell->states, (std::vector<std::string> { "highlighted", "unhighlighted", "selected" }));

    // In code: selected without animation or scrolling, deselected with animation.
    cell->states.clear();
    // Row 20 starts at y 880, off screen: a row can be selected without having a cell. As several
    // rows may be selected, row 1 stays selected until the next call.
    table->selectRowAtIndexPath({ 20, 0 }, false, TableView::ScrollPosition::None);
    EXPECT_EQ(table->contentOffset().y, 0) << "no scrolling";
    table->deselectRowAtIndexPath({ 1, 0 }, true);
    EXPECT_EQ(cell->states, (std::vector<std::string> { "deselected animated" }));
    EXPECT_EQ(table->indexPathsForSelectedRows(), (std::vector<IndexPath> { { 20, 0 } }));

    // The cell's own inset wins over the table's; one as wide as the row hides the line.
    cell->setSeparatorInset(EdgeInsets { .left = 320 });
    table->layoutIfNeeded();
    EXPECT_EQ(cell->separatorView()->frame().width(), 0);
    EXPECT_EQ(table->cellForRowAtIndexPath({ 2, 0 })->separatorView()->frame().x(), 15) << "the table's inset";
}

TEST_F(TableViewTest, AViewInsertedRearmostStaysBehindRowsThatComeLater)
{
    show({ tableRange(0, 40) });
    auto backdrop = View::create({ 0, 0, 320, 2000 });
    table->insertSubview(backdrop, 0);
    // True only if the backdrop is in the table and no cell comes before it in the subviews, which
    // run from rear to front. With the backdrop gone, its position is the end, so it fails with or
    // without cells.
    auto behindEveryCell = [&] {
        const auto& views = table->subviews();
        auto backdropAt = std::find(views.begin(), views.end(), backdrop);
        for (auto it = views.begin(); it != views.end(); ++it) {
            if (std::dynamic_pointer_cast<TableViewCell>(*it) && it < backdropAt)
                return false;
        }
        return backdropAt != views.end();
    };
    EXPECT_TRUE(behindEveryCell());
    // Rows 20 to 30 show at this offset, eleven where there were ten, so a newly built cell joins
    // the reused ones and must also land in front of the backdrop.
    table->setContentOffset({ 0, 900 }, false);
    table->layoutIfNeeded();
    EXPECT_TRUE(behindEveryCell()) << "cells that came in by scrolling";
    table->reloadSections({ 0 }, TableView::RowAnimation::Automatic);
    EXPECT_TRUE(behindEveryCell()) << "cells of a reload";
    table->reloadData();
    table->layoutIfNeeded();
    EXPECT_TRUE(behindEveryCell()) << "cells of a full reload";
}
