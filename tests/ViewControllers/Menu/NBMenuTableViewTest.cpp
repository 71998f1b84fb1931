/*
 * Checks that the table keeps a background view behind the rows of each shaded section while it is
 * laid out and reloaded. show() fills the source, connects it as data source and menu delegate and
 * lays the table out; a test then edits the source, reloads and compares table and source again.
 * The source is shared with the table, so it has to be edited before the reload that should pick
 * up the change. Background moves run on the fixture's clock.
 */
#include "ViewControllers/Menu/NBMenuTableView.h"

#include "Platform/UI/Layer.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/Window.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace veldrin::test;

namespace {

/// Sections of plain rows; the shaded ones get a numbered background view each time they are asked.
struct MenuTableSource : plat::TableViewDataSource
    , NBMenuTableViewDelegate {
    // The row count of each section; its length is the number of sections.
    std::vector<std::size_t> rows;
    std::set<std::size_t> shaded;
    // Counts the views handed out and numbers them through their tags, so a needless request by
    // the table shows up as a higher count.
    int made { 0 };
    std::size_t numberOfSectionsInTableView(plat::TableView&) override { return rows.size(); }
    std::size_t numberOfRowsInSection(plat::TableView&, std::size_t section) override { return rows[section]; }
    std::shared_ptr<plat::TableViewCell> cellForRowAtIndexPath(plat::TableView& table, const plat::IndexPath&) override
    {
        auto cell = table.dequeueReusableCellWithIdentifier("row");
        return cell ? cell : plat::TableViewCell::create(plat::TableViewCell::Style::Default, "row");
    }
    std::shared_ptr<plat::View> backgroundViewForSection(NBMenuTableView&, std::size_t section) override
    {
        if (!shaded.contains(section))
            return nullptr;
        // A new view for each request, so a replaced background can be told from the old one by
        // its pointer.
        auto view = plat::View::create();
        view->setTag(++made);
        return view;
    }
};

class NBMenuTableViewTest : public ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        window = plat::Window::create({ 0, 0, 270, 568 });
        window->makeKeyAndVisible();
        table = NBMenuTableView::create({ 0, 0, 270, 568 });
        window->addSubview(table);
    }
    // The source is filled before it is connected, so the table never asks a half-filled one. The
    // layout at the end is what creates the backgrounds.
    void show(std::vector<std::size_t> rows, std::set<std::size_t> shaded)
    {
        source->rows = std::move(rows);
        source->shaded = std::move(shaded);
        table->setDataSource(source);
        table->setMenuDelegate(source);
        table->layoutIfNeeded();
    }
    /// Every background lies behind every row and covers its section's rectangle.
    void expectBackgroundsInPlace()
    {
        const auto& views = table->subviews();
        // Subviews are ordered from back to front, so a background that comes before the first
        // cell lies behind all the cells. One missing from the list is found at end(), which is
        // not less than firstCell, and so fails.
        auto firstCell = std::find_if(views.begin(), views.end(), [](const auto& view) { return std::dynamic_pointer_cast<plat::TableViewCell>(view) != nullptr; });
        for (std::size_t section = 0; section < table->numberOfSections(); ++section) {
            auto background = table->backgroundViewForSection(section);
            SCOPED_TRACE("section " + std::to_string(section));
            // Checked both ways: a shaded section must have a view and an unshaded one must have
            // none.
            EXPECT_EQ(background != nullptr, source->shaded.contains(section));
            if (!background)
                continue;
            EXPECT_EQ(background->superview(), table);
            EXPECT_EQ(background->frame(), table->rectForSection(section));
            EXPECT_LT(std::find(views.begin(), views.end(), background), firstCell);
        }
    }

    std::shared_ptr<plat::Window> window;
    std::shared_ptr<NBMenuTableView> table;
    std::shared_ptr<MenuTableSource> source = std::make_shared<MenuTableSource>();
};

TEST_F(NBMenuTableViewTest, BackgroundsAreMadeAtLayoutBehindTheRowsAndAFullReloadDropsThem)
{
    show({ 2, 3, 1 }, { 0, 2 });
    // Three entries for two shaded sections: section 1 holds a null, so an index in the list is
    // also the section's number.
    ASSERT_EQ(table->sectionBackgroundViews().size(), 3u);
    EXPECT_EQ(source->made, 2);
    expectBackgroundsInPlace();

    // Holding the pointer keeps the view alive after the table lets go of it, so its superview can
    // still be read.
    auto old = table->backgroundViewForSection(0);
    table->reloadData();
    EXPECT_TRUE(table->sectionBackgroundViews().empty());
    EXPECT_EQ(old->superview(), nullptr);
    table->layoutIfNeeded();
    EXPECT_EQ(source->made, 4) << "made again at the next layout";
    expectBackgroundsInPlace();
}

TEST_F(NBMenuTableViewTest, ASectionReloadReplacesItsBackgroundAndMovesEveryOneWithTheReloadsAnimation)
{
    show({ 2, 2, 2 }, { 0, 1, 2 });
    auto old = table->backgroundViewForSection(0);
    const auto& views = table->subviews();
    // Kept as a number because an iterator may not survive the changes that the reload makes to
    // the list.
    const auto oldPosition = std::find(views.begin(), views.end(), old) - views.begin();
    auto last = table->backgroundViewForSection(2);
    const plat::Rect lastBefore = last->frame();

    // Going from 2 rows to 5 pushes the later sections down, so the background of section 2 has to
    // move although only section 0 is reloaded.
    source->rows[0] = 5;
    table->reloadSections({ 0 }, plat::TableView::RowAnimation::Automatic);
    auto fresh = table->backgroundViewForSection(0);
    EXPECT_NE(fresh, old);
    EXPECT_EQ(old->superview(), nullptr);
    EXPECT_EQ(std::find(views.begin(), views.end(), fresh) - views.begin(), oldPosition) << "where the old one stood";
    EXPECT_EQ(table->backgroundViewForSection(2), last) << "the others stay";
    // Frames already hold their final values while the animation runs, so this passes before the
    // clock is advanced.
    expectBackgroundsInPlace();
    EXPECT_NE(last->frame(), lastBefore);
    EXPECT_TRUE(last->layer()->hasAnimations()) << "moving";
    advance(NBMenuTableView::BackgroundMoveDuration / 2);
    EXPECT_TRUE(last->layer()->hasAnimations());
    advance(NBMenuTableView::BackgroundMoveDuration);
    EXPECT_FALSE(last->layer()->hasAnimations());

    source->rows[0] = 1;
    table->reloadSections({ 0 }, plat::TableView::RowAnimation::None);
    expectBackgroundsInPlace();
    EXPECT_FALSE(last->layer()->hasAnimations()) << "moved at once";
}

TEST_F(NBMenuTableViewTest, ASectionThatGainsOrLosesItsBackgroundOnReloadKeepsTheListWhole)
{
    show({ 1, 1 }, { 1 });
    // The shading swaps sides: section 0 gains a background and section 1 loses its own in one
    // reload. The list must keep two entries, with a null left for section 1.
    source->shaded = { 0 };
    table->reloadSections({ 0, 1 }, plat::TableView::RowAnimation::None);
    ASSERT_EQ(table->sectionBackgroundViews().size(), 2u);
    expectBackgroundsInPlace();
    // A section number past the end gives null instead of reading outside the list.
    EXPECT_EQ(table->backgroundViewForSection(5), nullptr);
}

}
