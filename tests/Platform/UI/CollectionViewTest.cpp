/*
 * Tests the collection view together with its flow layouts, from data source to cells on screen.
 * The data source holds sections of numbers and each cell shows its number, so comparing the
 * visible numbers shows whether layout, reuse and updates agree with the data. Touches sent
 * through the window drive selection, scrolling and the dragging of items, while recorders list
 * the questions and events in order. Most expected frames follow from square items of 100 points
 * with gaps of 10, so a line or column begins every 110 points. Time moves only by explicit
 * advances, which the long press, the scrolling and the animations depend on.
 */
#include "Platform/UI/CollectionView.h"

#include "Platform/UI/CollectionViewCell.h"
#include "Platform/UI/CollectionViewFlowLayout.h"
#include "Platform/UI/CollectionViewLayoutAttributes.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/LongPressGestureRecognizer.h"
#include "Platform/UI/ReorderableCollectionViewFlowLayout.h"
#include "Platform/UI/TouchScript.h"
#include "Platform/UI/Window.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace plat;

namespace {

// Shows one number and keeps count of its own history. A value of -1 means that the cell has not
// been filled since it was built or last reused.
struct NumberCell : CollectionViewCell {
    int value { -1 };
    int reuses { 0 };
    std::vector<std::string> states;
    // Passes the call on first, so the cell's real state changes too, then notes it. The list is
    // not cleared on reuse and covers the cell's whole life.
    void setHighlighted(bool highlighted) override
    {
        CollectionViewCell::setHighlighted(highlighted);
        states.push_back(highlighted ? "highlighted" : "unhighlighted");
    }
    void prepareForReuse() override
    {
        ++reuses;
        value = -1;
    }
};

/// Sections of numbers; every cell shows its number. Records the reorder questions it is asked.
struct Numbers : ReorderableCollectionViewDataSource {
    // Tests change this directly. The view learns of it only through a reload or an update.
    std::vector<std::vector<int>> sections;
    std::vector<std::string> calls;
    // Left empty, it equals no path, so every item may move; the same goes for the refused
    // destination.
    std::optional<IndexPath> unmovable;
    std::optional<IndexPath> refusedDestination;

    std::size_t numberOfSections(CollectionView&) override { return sections.size(); }
    std::size_t numberOfItemsInSection(CollectionView&, std::size_t section) override { return sections[section].size(); }
    // The cast relies on "number" being registered with a builder of NumberCell, which show()
    // does. The path is used unchecked and has to lie within the counts given above.
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& view, const IndexPath& path) override
    {
        auto cell = std::static_pointer_cast<NumberCell>(view.dequeueReusableCellWithReuseIdentifier("number", path));
        cell->value = sections[path.section][path.item];
        return cell;
    }
    // Writes the section first, so "0.2" is item 2 of section 0. Braced index paths in these tests
    // have the order the other way round, item before section.
    static std::string describe(const IndexPath& path) { return std::to_string(path.section) + "." + std::to_string(path.item); }
    // The question is noted before it is answered, so refused items appear in the list as well.
    bool canMoveItemAtIndexPath(CollectionView&, const IndexPath& path) override
    {
        calls.push_back("canMove " + describe(path));
        return path != unmovable;
    }
    bool canMoveItemAtIndexPathToIndexPath(CollectionView&, const IndexPath& from, const IndexPath& to) override
    {
        calls.push_back("canMoveTo " + describe(from) + ">" + describe(to));
        return to != refusedDestination;
    }
    // Changes the data before the view carries out the move. Removal comes before insertion, so
    // the destination counts positions in the list without the item: moving 0 to 2 in {0, 1, 2}
    // leaves {1, 2}, then gives {1, 2, 0}.
    void willMoveItemAtIndexPath(CollectionView&, const IndexPath& from, const IndexPath& to) override
    {
        calls.push_back("willMove " + describe(from) + ">" + describe(to));
        int value = sections[from.section][from.item];
        sections[from.section].erase(sections[from.section].begin() + long(from.item));
        sections[to.section].insert(sections[to.section].begin() + long(to.item), value);
    }
    void didMoveItemAtIndexPath(CollectionView&, const IndexPath& from, const IndexPath& to) override
    {
        calls.push_back("didMove " + describe(from) + ">" + describe(to));
    }
};

// Lists selection and dragging events. The two questions about highlighting and selecting are
// answered but not listed, and while the optional paths are empty every item is allowed.
struct CollectionRecorder : ReorderableCollectionViewDelegate {
    std::vector<std::string> events;
    std::optional<IndexPath> unhighlightable;
    std::optional<IndexPath> unselectable;
    bool shouldHighlightItemAtIndexPath(CollectionView&, const IndexPath& path) override { return path != unhighlightable; }
    bool shouldSelectItemAtIndexPath(CollectionView&, const IndexPath& path) override { return path != unselectable; }
    void didSelectItemAtIndexPath(CollectionView&, const IndexPath& path) override { events.push_back("select " + Numbers::describe(path)); }
    void didDeselectItemAtIndexPath(CollectionView&, const IndexPath& path) override { events.push_back("deselect " + Numbers::describe(path)); }
    void willBeginDraggingItemAtIndexPath(CollectionView&, CollectionViewLayout&, const IndexPath& path) override
    {
        events.push_back("willBegin " + Numbers::describe(path));
    }
    void didBeginDraggingItemAtIndexPath(CollectionView&, CollectionViewLayout&, const IndexPath& path) override
    {
        events.push_back("didBegin " + Numbers::describe(path));
    }
    void willEndDraggingItemAtIndexPath(CollectionView&, CollectionViewLayout&, const IndexPath& path) override
    {
        events.push_back("willEnd " + Numbers::describe(path));
    }
    void didEndDraggingItemAtIndexPath(CollectionView&, CollectionViewLayout&, const IndexPath& path) override
    {
        events.push_back("didEnd " + Numbers::describe(path));
    }
};

// Counts from the first number up to but not including the second, so range(0, 3) is {0, 1, 2} and
// equal bounds give an empty list.
std::vector<int> range(int from, int to)
{
    std::vector<int> values;
    for (int i = from; i < to; ++i)
        values.push_back(i);
    return values;
}

/// A 320 × 568 window filled by a collection view of 100-point square items, 10 points apart:
/// three to a line when scrolling vertically.
class CollectionViewTest : public veldrin::test::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        window = Window::create({ 0, 0, 320, 568 });
        window->makeKeyAndVisible();
    }

    template<typename Layout>
    void show(std::shared_ptr<Layout> layout, std::vector<std::vector<int>> sections)
    {
        // Sizes, data, cell builder, data source and delegate are all in place before the layout
        // pass at the end, which is the point where cells are asked for. A second call makes a new
        // view, while the counter of built cells runs on.
        layout->setItemSize({ 100, 100 });
        layout->setMinimumLineSpacing(10);
        layout->setMinimumInteritemSpacing(10);
        numbers->sections = std::move(sections);
        view = CollectionView::create({ 0, 0, 320, 568 }, layout);
        view->registerClass([this] {
            ++built;
            return std::make_shared<NumberCell>();
        },
            "number");
        view->setDataSource(numbers);
        view->setDelegate(recorder);
        window->addSubview(view);
        // Lays out at once, so the visible cells can be read as soon as this returns.
        view->layoutIfNeeded();
    }

    /// The numbers the visible cells show, in index-path order.
    std::vector<int> shown() const
    {
        // Reads the numbers from the cells and not from the data, so a stale or wrongly reused
        // cell shows up as a wrong number.
        std::vector<int> values;
        for (auto& cell : view->visibleCells())
            values.push_back(std::static_pointer_cast<NumberCell>(cell)->value);
        return values;
    }

    /// Holds a finger on `from` long enough to lift the item, then moves it to `to` in steps.
    void pressAndDrag(Point from, Point to, int steps = 12)
    {
        window->touchDown(from);
        // Longer than the half second the long press asks for by default, so the item is lifted
        // before the finger moves.
        advance(0.6);
        // Goes in equal parts, with the last step at t = 1 landing exactly on the target. From x
        // 50 to 270 in 12 steps that is about 18 points a step, so the finger passes over the
        // items between and does not jump past them.
        for (int i = 1; i <= steps; ++i) {
            double t = double(i) / steps;
            window->touchMove({ from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t });
            // Time passes between moves, so that work driven by the clock runs along with the
            // drag.
            advance(TouchScript::moveInterval);
        }
    }

    // Lets go and waits half a second, so that the dropped item has settled and the last events
    // have come in.
    void lift(Point at)
    {
        window->touchUp(at);
        advance(0.5);
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<CollectionView> view;
    std::shared_ptr<Numbers> numbers = std::make_shared<Numbers>();
    std::shared_ptr<CollectionRecorder> recorder = std::make_shared<CollectionRecorder>();
    // Counts builder calls. It stands still whenever reuse covers the demand.
    int built { 0 };
};

// Scrolls far enough that no item stays visible, then a little further so that one line leaves.
TEST_F(CollectionViewTest, CellsScrolledOutAreReusedForTheItemsScrolledIn)
{
    show(CollectionViewFlowLayout::create(), { range(0, 50) });
    // Lines every 110 points: six of them reach into 568 points.
    EXPECT_EQ(shown(), range(0, 18));
    EXPECT_EQ(built, 18);
    // 50 items make 17 lines, the last one with two items. There is no gap after the last line, so
    // the height is 1860.
    EXPECT_EQ(view->contentSize(), (Size { 320, 17 * 110 - 10 }));

    view->setContentOffset({ 0, 1100 }); // lines 10 to 15
    EXPECT_EQ(shown(), range(30, 48));
    EXPECT_EQ(built, 18);
    int reuses = 0;
    for (auto& cell : view->visibleCells()) {
        reuses += std::static_pointer_cast<NumberCell>(cell)->reuses;
        EXPECT_EQ(cell->reuseIdentifier(), "number");
        EXPECT_EQ(cell->superview(), view);
    }
    // All 18 cells changed their item, once each, and none was built.
    EXPECT_EQ(reuses, 18);

    // Half a line further: the first line scrolls out only once it is wholly out of sight.
    view->setContentOffset({ 0, 1100 + 105 });
    EXPECT_EQ(shown(), range(33, 50));
    auto cell = view->cellForItemAtIndexPath({ .item = 33 });
    ASSERT_TRUE(cell);
    EXPECT_EQ(view->indexPathForCell(*cell), (IndexPath { .item = 33 }));
    EXPECT_EQ(cell->frame(), Rect(0, 1210, 100, 100));
    // A cell that the view does not show has no index path.
    EXPECT_FALSE(view->indexPathForCell(*std::make_shared<NumberCell>()));
}

// Looks items up by points inside them, in gaps and beyond the content.
TEST_F(CollectionViewTest, IndexPathAtPointFollowsTheLayout)
{
    // Section 0 takes two lines and ends at 210. Section 1 follows directly, as line spacing
    // applies within a section and not between two.
    show(CollectionViewFlowLayout::create(), { range(0, 4), range(10, 12) });
    struct Case {
        Point point;
        std::optional<IndexPath> expected;
    };
    const Case cases[] = {
        { { 50, 50 }, IndexPath { .item = 0, .section = 0 } },
        { { 160, 99 }, IndexPath { .item = 1, .section = 0 } },
        { { 105, 50 }, std::nullopt }, // between two items
        { { 50, 160 }, IndexPath { .item = 3, .section = 0 } },
        { { 160, 160 }, std::nullopt }, // after the last item of the line
        { { 160, 230 }, IndexPath { .item = 1, .section = 1 } }, // the next section starts a new line
        { { 50, 400 }, std::nullopt },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.point.x << ", " << c.point.y << ")");
        EXPECT_EQ(view->indexPathForItemAtPoint(c.point), c.expected);
    }
    auto attributes = view->layoutAttributesForItemAtIndexPath({ .item = 1, .section = 1 });
    ASSERT_TRUE(attributes);
    EXPECT_EQ(attributes->frame(), Rect(110, 210, 100, 100));
    EXPECT_EQ(attributes->center(), (Point { 160, 260 }));
    // Section 1 has items 0 and 1, so item 2 gives null.
    EXPECT_FALSE(view->layoutAttributesForItemAtIndexPath({ .item = 2, .section = 1 }));
}

// Replaces nine items by three sections, one of them empty.
TEST_F(CollectionViewTest, ReloadAsksTheDataSourceAgain)
{
    show(CollectionViewFlowLayout::create(), { range(0, 9) });
    EXPECT_EQ(shown(), range(0, 9));

    numbers->sections = { { 7, 8 }, {}, { 9 } };
    view->reloadData();
    // The new count is known right after the reload, before any layout.
    EXPECT_EQ(view->numberOfSections(), 3u);
    view->layoutIfNeeded();
    EXPECT_EQ(shown(), (std::vector<int> { 7, 8, 9 }));
    // Three of the old cells serve the new items, so nothing is built.
    EXPECT_EQ(built, 9);
    // Item comes first in these braces: the last entry is item 0 of section 2. The empty section
    // has no entry.
    EXPECT_EQ(view->indexPathsForVisibleItems(), (std::vector<IndexPath> { { 0, 0 }, { 1, 0 }, { 0, 2 } }));
    // Two sections of one line each; the empty one adds no height.
    EXPECT_EQ(view->contentSize(), (Size { 320, 100 + 100 }));
}

// The same finger can select or scroll, and must not do both.
TEST_F(CollectionViewTest, TapSelectsButADragScrollsInstead)
{
    show(CollectionViewFlowLayout::create(), { range(0, 30) });
    TouchScript::tap(window, { 160, 50 });
    advance(0.1);
    EXPECT_EQ(recorder->events, (std::vector<std::string> { "select 0.1" }));

    TouchScript::drag(window, { 160, 300 }, { 160, 100 }, 0.3);
    // Gives the scrolling time to come to rest before the offset is read.
    advance(3);
    EXPECT_GT(view->contentOffset().y, 150);
    // Still the single event of the tap, so the drag selected nothing.
    EXPECT_EQ(recorder->events.size(), 1u);
}

// Compares the layout's frames and content size with numbers worked out by hand, one table entry
// for each arrangement.
TEST(CollectionViewFlowLayoutTest, PlacesItemsInLinesAlongTheScrollDirection)
{
    struct Case {
        const char* name;
        CollectionViewScrollDirection direction;
        Size bounds;
        Size itemSize;
        double lineSpacing;
        double interitemSpacing;
        EdgeInsets inset;
        std::vector<std::size_t> counts;
        // Only some items are listed, enough to show where lines, columns and sections start.
        std::vector<std::pair<IndexPath, Rect>> frames;
        Size contentSize;
    };
    // In the first case 300 points are left between the insets, and three items would need 320, so
    // two go on a line. They keep their gap of 10 and are not spread out, which puts the second at
    // 10 + 100 + 10 = 120. Section 0 is 5 + 50 + 10 + 50 + 5 = 120 high, so section 1 starts its
    // items at 125.
    const Case cases[] = {
        { "vertical, two to a line", CollectionViewScrollDirection::Vertical, { 320, 480 }, { 100, 50 }, 10, 10, { 5, 10, 5, 10 }, { 4, 2 },
            { { { 0, 0 }, { 10, 5, 100, 50 } }, { { 1, 0 }, { 120, 5, 100, 50 } }, { { 3, 0 }, { 120, 65, 100, 50 } },
                { { 0, 1 }, { 10, 125, 100, 50 } }, { { 1, 1 }, { 120, 125, 100, 50 } } },
            { 320, 180 } },
        { "horizontal, two to a column", CollectionViewScrollDirection::Horizontal, { 320, 250 }, { 80, 100 }, 20, 10, { 10, 5, 10, 5 }, { 3 },
            { { { 0, 0 }, { 5, 10, 80, 100 } }, { { 1, 0 }, { 5, 120, 80, 100 } }, { { 2, 0 }, { 105, 10, 80, 100 } } },
            { 190, 250 } },
        { "horizontal, one row of tiles", CollectionViewScrollDirection::Horizontal, { 320, 100 }, { 100, 100 }, 25, 10, {}, { 10 },
            { { { 0, 0 }, { 0, 0, 100, 100 } }, { { 3, 0 }, { 375, 0, 100, 100 } }, { { 9, 0 }, { 1125, 0, 100, 100 } } },
            { 1225, 100 } },
        { "an item wider than a line gets one of its own", CollectionViewScrollDirection::Vertical, { 100, 480 }, { 150, 50 }, 0, 10, {}, { 2 },
            { { { 0, 0 }, { 0, 0, 150, 50 } }, { { 1, 0 }, { 0, 50, 150, 50 } } },
            { 100, 100 } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Supplies counts alone. The checks look at attributes and sizes, so no cells are made.
        struct Counts : CollectionViewDataSource {
            std::vector<std::size_t> counts;
            std::size_t numberOfSections(CollectionView&) override { return counts.size(); }
            std::size_t numberOfItemsInSection(CollectionView&, std::size_t section) override { return counts[section]; }
            std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView&, const IndexPath&) override { return nullptr; }
        };
        auto counts = std::make_shared<Counts>();
        counts->counts = c.counts;
        auto layout = CollectionViewFlowLayout::create();
        layout->setScrollDirection(c.direction);
        layout->setItemSize(c.itemSize);
        layout->setMinimumLineSpacing(c.lineSpacing);
        layout->setMinimumInteritemSpacing(c.interitemSpacing);
        layout->setSectionInset(c.inset);
        auto view = CollectionView::create({ {}, c.bounds }, layout);
        view->setDataSource(counts);
        view->layoutIfNeeded();
        for (auto& [path, frame] : c.frames) {
            auto attributes = layout->layoutAttributesForItemAtIndexPath(path);
            ASSERT_TRUE(attributes);
            EXPECT_EQ(attributes->frame(), frame) << Numbers::describe(path);
        }
        EXPECT_EQ(layout->collectionViewContentSize(), c.contentSize);
        // The view has to take over the size its layout reports.
        EXPECT_EQ(view->contentSize(), c.contentSize);
    }
}

// A line is as high as its tallest item, and smaller items sit in its middle.
TEST(CollectionViewFlowLayoutTest, ItemsOfALineAreCentredAcrossIt)
{
    struct Two : CollectionViewDataSource {
        std::size_t numberOfItemsInSection(CollectionView&, std::size_t) override { return 2; }
        std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView&, const IndexPath&) override { return nullptr; }
    };
    auto two = std::make_shared<Two>();
    auto layout = CollectionViewFlowLayout::create();
    // Sizes by item override the common item size: 40 high for the first, 80 for the second.
    layout->setSizeForItemAtIndexPath([](const IndexPath& path) { return path.item == 0 ? Size { 100, 40 } : Size { 100, 80 }; });
    auto view = CollectionView::create({ 0, 0, 320, 480 }, layout);
    view->setDataSource(two);
    view->layoutIfNeeded();
    // The line is 80 high, so the item of 40 starts at (80 - 40) / 2 = 20.
    EXPECT_EQ(layout->layoutAttributesForItemAtIndexPath({ 0, 0 })->frame(), Rect(0, 20, 100, 40));
    EXPECT_EQ(layout->layoutAttributesForItemAtIndexPath({ 1, 0 })->frame(), Rect(110, 0, 100, 80));
    // Handed-out attributes are copies.
    layout->layoutAttributesForItemAtIndexPath({ 0, 0 })->setCenter({ 500, 500 });
    // Still 20 + 40 / 2 = 40, although the copy handed out above was moved to 500.
    EXPECT_EQ(layout->layoutAttributesForElementsInRect({ 0, 0, 320, 480 }).front()->center(), (Point { 50, 40 }));
}

// Follows one drag through the data, the cells, the floating view and the events.
TEST_F(CollectionViewTest, DraggingAnItemMovesTheOthersAside)
{
    auto layout = ReorderableCollectionViewFlowLayout::create();
    show(layout, { range(0, 9) });
    EXPECT_EQ(layout->longPressGestureRecognizer()->minimumPressDuration(), 0.5);
    ASSERT_EQ(layout->longPressGestureRecognizer()->view(), view);

    // Held on item 0, then carried over item 1 onto item 2.
    pressAndDrag({ 50, 50 }, { 270, 50 });
    // The path follows the item while it is dragged, so it already names the new place before the
    // finger lifts.
    EXPECT_EQ(layout->draggedItemIndexPath(), (IndexPath { .item = 2 }));
    ASSERT_TRUE(layout->draggedView());
    // The floating view is centred on the finger. The cell in the item's place is hidden, so the
    // item is not seen twice.
    EXPECT_EQ(layout->draggedView()->center(), (Point { 270, 50 }));
    EXPECT_TRUE(view->cellForItemAtIndexPath({ .item = 2 })->isHidden()); // its slot
    EXPECT_FALSE(view->cellForItemAtIndexPath({ .item = 0 })->isHidden());

    lift({ 270, 50 });
    // The item went one place at a time, first past 1 and then past 2, and the data was changed at
    // each step.
    EXPECT_EQ(numbers->sections[0], (std::vector<int> { 1, 2, 0, 3, 4, 5, 6, 7, 8 }));
    EXPECT_EQ(shown(), numbers->sections[0]);
    EXPECT_EQ(view->cellForItemAtIndexPath({ .item = 0 })->frame(), Rect(0, 0, 100, 100));
    EXPECT_FALSE(view->cellForItemAtIndexPath({ .item = 2 })->isHidden());
    EXPECT_FALSE(layout->draggedView());
    EXPECT_FALSE(layout->draggedItemIndexPath());
    // Whether the item may move at all is asked once. Each step is then asked and carried out by
    // itself, and the second starts from 0.1, where the first one ended.
    EXPECT_EQ(numbers->calls, (std::vector<std::string> { "canMove 0.0", "canMoveTo 0.0>0.1", "willMove 0.0>0.1", "didMove 0.0>0.1",
                                  "canMoveTo 0.1>0.2", "willMove 0.1>0.2", "didMove 0.1>0.2" }));
    // The ending events name the final place, not the one where the drag began.
    EXPECT_EQ(recorder->events, (std::vector<std::string> { "willBegin 0.0", "didBegin 0.0", "willEnd 0.2", "didEnd 0.2" }));
}

// The data source can say no at two points: to a destination during the drag, and to lifting the
// item at all.
TEST_F(CollectionViewTest, RefusedMovesAndUnmovableItemsStayPut)
{
    auto layout = ReorderableCollectionViewFlowLayout::create();
    show(layout, { range(0, 9) });
    // Set after show(), which is early enough because the questions come only with a drag.
    numbers->refusedDestination = IndexPath { .item = 1 };
    numbers->unmovable = IndexPath { .item = 4 };

    pressAndDrag({ 50, 50 }, { 160, 50 });
    lift({ 160, 50 });
    EXPECT_EQ(numbers->sections[0], range(0, 9));
    // The drag itself ran its course and ended where it began, since the move was refused.
    EXPECT_EQ(recorder->events, (std::vector<std::string> { "willBegin 0.0", "didBegin 0.0", "willEnd 0.0", "didEnd 0.0" }));

    // A press on an item that may not move lifts nothing.
    recorder->events.clear();
    numbers->calls.clear();
    pressAndDrag({ 160, 160 }, { 270, 160 });
    lift({ 270, 160 });
    // After the first refusal no destination is asked for and no dragging event is sent.
    EXPECT_EQ(numbers->calls, (std::vector<std::string> { "canMove 0.4" }));
    EXPECT_TRUE(recorder->events.empty());
    EXPECT_FALSE(layout->draggedView());
}

// The finger stays put near the bottom edge, and the content scrolls on under it with time alone.
TEST_F(CollectionViewTest, DraggingNearTheEdgeScrollsStepByStep)
{
    auto layout = ReorderableCollectionViewFlowLayout::create();
    show(layout, { range(0, 30) }); // ten lines, 1090 points
    layout->setScrollingSpeed(300);

    pressAndDrag({ 50, 50 }, { 50, 540 }); // within 50 points of the bottom
    // Taken after the drag, because scrolling may already have begun in its last steps.
    double before = view->contentOffset().y;
    advance(0.5);
    // 300 points a second for half a second make 150. The tolerance allows for movement in steps.
    EXPECT_NEAR(view->contentOffset().y - before, 150, 5.1);
    // The lifted item stays under the finger as the content moves.
    EXPECT_NEAR(layout->draggedView()->center().y, view->contentOffset().y + 540, 1e-6);

    // More than enough: the whole way is 1090 - 568 = 522 points, under two seconds at this speed.
    advance(5);
    EXPECT_EQ(view->contentOffset().y, view->maximumContentOffset().y);
    // At the end the finger is at 522 + 540 = 1062 in the content, within the last line at 990 to
    // 1090. With x at 50 that is its first item, 27.
    lift({ 50, 540 });
    // Dropped on the first item of the last line.
    EXPECT_EQ(numbers->sections[0][27], 0);
    EXPECT_EQ(recorder->events.back(), "didEnd 0.27");
}


// Goes through single selection, multiple selection and selection in code on one view, so each
// part starts from what the one before it left selected.
TEST_F(CollectionViewTest, ATapHighlightsWhileDownThenSelectsAsTheModeSays)
{
    show(CollectionViewFlowLayout::create(), { range(0, 30) });
    // Looks the cell up anew at each call, as another cell may stand for the item after scrolling.
    // The item has to be visible.
    auto cellAt = [&](std::size_t item) { return std::static_pointer_cast<NumberCell>(view->cellForItemAtIndexPath({ .item = item })); };

    window->touchDown({ 50, 50 });
    EXPECT_TRUE(cellAt(0)->isHighlighted());
    // Selection comes with lifting the finger; pressing only highlights.
    window->touchUp({ 50, 50 });
    EXPECT_FALSE(cellAt(0)->isHighlighted());
    EXPECT_TRUE(cellAt(0)->isSelected());
    EXPECT_EQ(cellAt(0)->states, (std::vector<std::string> { "highlighted", "unhighlighted" }));

    // Single selection: the next tap moves it; a refused item neither highlights nor selects.
    auto tap = [&](Point at) {
        TouchScript::tap(window, at);
        advance(0.1);
    };
    tap({ 160, 50 });
    // Item 2 may not be highlighted and item 3 may not be selected. Neither tap may disturb the
    // selection of item 1.
    recorder->unhighlightable = IndexPath { .item = 2 };
    recorder->unselectable = IndexPath { .item = 3 };
    tap({ 270, 50 });
    tap({ 50, 160 });
    EXPECT_TRUE(cellAt(2)->states.empty());
    EXPECT_EQ(view->indexPathsForSelectedItems(), (std::vector<IndexPath> { { .item = 1 } }));
    EXPECT_FALSE(cellAt(0)->isSelected());
    EXPECT_TRUE(cellAt(1)->isSelected());
    // The old item is deselected before the new one is selected, and the two refused taps leave no
    // event.
    EXPECT_EQ(recorder->events, (std::vector<std::string> { "select 0.0", "deselect 0.0", "select 0.1" }));

    // Multiple selection: taps add, a tap on a selected item takes it away.
    recorder->events.clear();
    view->setAllowsMultipleSelection(true);
    tap({ 160, 160 });
    tap({ 160, 50 });
    EXPECT_EQ(view->indexPathsForSelectedItems(), (std::vector<IndexPath> { { .item = 4 } }));
    // The first tap adds item 4 to item 1, and the second takes item 1 away without touching item
    // 4.
    EXPECT_EQ(recorder->events, (std::vector<std::string> { "select 0.4", "deselect 0.1" }));

    // Selection in code tells the delegate nothing and follows the item through reuse.
    recorder->events.clear();
    // Item 27 is out of sight here, and the scroll position brings it into view so that its cell
    // can be checked. Item 4 stays selected beside it.
    view->selectItemAtIndexPath({ .item = 27 }, false, CollectionViewScrollPosition::CenteredVertically);
    EXPECT_TRUE(recorder->events.empty());
    EXPECT_TRUE(cellAt(27)->isSelected());
    // Back at the top, cells are in use for other items than before. The selected look has to
    // follow the index path, or the cell that showed 27 would carry it along.
    view->setContentOffset({ 0, 0 });
    for (auto& cell : view->visibleCells())
        EXPECT_EQ(cell->isSelected(), view->indexPathForCell(*cell) == IndexPath { .item = 4 }) << std::static_pointer_cast<NumberCell>(cell)->value;
    view->deselectItemAtIndexPath({ .item = 4 }, false);
    // Item 27 is still selected at this point, so it is the reload that empties the selection.
    view->reloadData();
    EXPECT_TRUE(view->indexPathsForSelectedItems().empty());
}

// Puts all four kinds of change into one batch, then tries a change that does not add up.
TEST_F(CollectionViewTest, BatchUpdatesKeepTheCellsOfTheItemsThatStay)
{
    show(CollectionViewFlowLayout::create(), { range(0, 6), range(10, 12) });
    // Finds a cell by the number it shows, whatever its path. The return type is spelled out
    // because the two returns would otherwise deduce different types.
    auto cellOf = [&](int value) -> std::shared_ptr<CollectionViewCell> {
        for (auto& cell : view->visibleCells()) {
            if (std::static_pointer_cast<NumberCell>(cell)->value == value)
                return cell;
        }
        return nullptr;
    };
    auto three = cellOf(3), five = cellOf(5), eleven = cellOf(11);
    // Selected to see whether the selection stays with this item through the batch.
    view->selectItemAtIndexPath({ .item = 3 }, false, CollectionViewScrollPosition::None);
    int builtBefore = built;

    // Delete 1, insert 100 at the front, reload 4, move 5 into the second section.
    bool completed = false;
    view->performBatchUpdates([&] {
        // The data is put into its final state inside the block, and its counts have to match the
        // changes announced: section 0 goes from 6 to 6 - 1 + 1 - 1 = 5, and section 1 from 2 to
        // 3.
        auto& first = numbers->sections[0];
        first = { 100, 0, 2, 3, 40 };
        numbers->sections[1] = { 5, 10, 11 };
        // Deletions, reloads and the start of a move name places in the old arrangement, while
        // insertions and the end of a move name places in the new one. The order of these calls
        // therefore does not shift the numbers.
        view->deleteItemsAtIndexPaths({ { .item = 1 } });
        view->insertItemsAtIndexPaths({ { .item = 0 } });
        view->reloadItemsAtIndexPaths({ { .item = 4 } });
        view->moveItemAtIndexPath({ .item = 5 }, { .item = 0, .section = 1 });
    },
        [&](bool finished) { completed = finished; });

    EXPECT_EQ(view->numberOfItemsInSection(0), 5u);
    EXPECT_EQ(view->numberOfItemsInSection(1), 3u);
    // 40 in place of 4 shows that the reloaded item asked the data source again.
    EXPECT_EQ(shown(), (std::vector<int> { 100, 0, 2, 3, 40, 5, 10, 11 }));
    // Item 3 keeps its number, as one item before it went and one came. The same cell object must
    // still stand for it.
    EXPECT_EQ(view->cellForItemAtIndexPath({ .item = 3 }), three);
    EXPECT_EQ(view->cellForItemAtIndexPath({ .item = 0, .section = 1 }), five);
    EXPECT_EQ(view->cellForItemAtIndexPath({ .item = 2, .section = 1 }), eleven);
    EXPECT_EQ(view->indexPathsForSelectedItems(), (std::vector<IndexPath> { { .item = 3 } }));
    EXPECT_TRUE(three->isSelected());
    EXPECT_EQ(built, builtBefore); // the deleted and reloaded items' cells serve the new ones
    EXPECT_EQ(view->lastUpdateItems().size(), 4u);

    // The cells slide to their places, and the completion runs once they are there.
    EXPECT_FALSE(completed);
    advance(CollectionView::updateAnimationDuration + 0.05);
    EXPECT_TRUE(completed);
    // Five items fill two lines in section 0, so section 1 starts at 210.
    EXPECT_EQ(five->frame(), Rect(0, 210, 100, 100));

    // A batch the data source's counts contradict reloads everything rather than guessing.
    numbers->sections[0].push_back(7);
    // The data has grown to six items, while one deletion from five should leave four.
    view->deleteItemsAtIndexPaths({ { .item = 0 } });
    view->layoutIfNeeded();
    EXPECT_EQ(shown(), (std::vector<int> { 100, 0, 2, 3, 40, 7, 5, 10, 11 }));
    // Nothing was removed, and the empty selection shows that a full reload took place.
    EXPECT_TRUE(view->indexPathsForSelectedItems().empty());
}

namespace {

/// A flow layout that puts one decoration view under the selected item, and snaps a drag's
/// resting place to whole lines.
struct IndicatorLayout : CollectionViewFlowLayout {
    // Setting this does not cause a layout by itself. The tests have to invalidate the layout or
    // run a batch afterwards.
    std::optional<IndexPath> selected;
    std::vector<std::shared_ptr<CollectionViewLayoutAttributes>> layoutAttributesForElementsInRect(const Rect& rect) override
    {
        // The indicator is added whatever the rect asked for, as long as an item is selected and
        // exists.
        auto all = CollectionViewFlowLayout::layoutAttributesForElementsInRect(rect);
        if (auto indicator = selected ? layoutAttributesForDecorationViewOfKind("indicator", *selected) : nullptr)
            all.push_back(indicator);
        return all;
    }
    // Works the indicator out from the item's own attributes: negative insets make it 5 points
    // larger on each side, and the z index of -1 puts it below the cells. Without such an item
    // there is no indicator.
    std::shared_ptr<CollectionViewLayoutAttributes> layoutAttributesForDecorationViewOfKind(const std::string& kind, const IndexPath& path) override
    {
        auto item = layoutAttributesForItemAtIndexPath(path);
        if (!item)
            return nullptr;
        auto indicator = CollectionViewLayoutAttributes::createForDecorationViewOfKind(kind, path);
        indicator->setFrame(item->frame().insetBy(-5, -5));
        indicator->setZIndex(-1);
        return indicator;
    }
    // Starts at the final frame with no opacity, so the indicator fades in where it stands. The
    // path has to name an existing item.
    std::shared_ptr<CollectionViewLayoutAttributes> initialLayoutAttributesForAppearingDecorationElementOfKind(const std::string& kind, const IndexPath& path) override
    {
        auto initial = layoutAttributesForDecorationViewOfKind(kind, path);
        initial->setAlpha(0);
        return initial;
    }
    // Rounds to the nearest line, 100 points of item and 10 of gap: a proposed 400 is 3.64 lines
    // and becomes 440. The second argument is not used.
    Point targetContentOffsetForProposedContentOffset(Point proposed, Point) override { return { proposed.x, std::round(proposed.y / 110) * 110 }; }
};

struct Header : CollectionReusableView { };

// Derives from the number source, so it can take its place in the fixture and add headers to the
// same data.
struct Headers : Numbers {
    std::shared_ptr<CollectionReusableView> viewForSupplementaryElementOfKind(CollectionView& view, const std::string& kind, const IndexPath& path) override
    {
        return view.dequeueReusableSupplementaryViewOfKind(kind, "header", path);
    }
};

// Each method answers for one item or section and returns nothing for the rest, which leaves the
// layout's own values in force there.
struct SizingDelegate : CollectionViewDelegateFlowLayout {
    std::optional<Size> sizeForItemAtIndexPath(CollectionView&, CollectionViewLayout&, const IndexPath& path) override
    {
        return path.item == 0 ? std::optional(Size { 60, 60 }) : std::nullopt;
    }
    std::optional<double> minimumLineSpacingForSectionAtIndex(CollectionView&, CollectionViewLayout&, std::size_t section) override
    {
        return section == 1 ? std::optional(30.0) : std::nullopt;
    }
    std::optional<EdgeInsets> insetForSectionAtIndex(CollectionView&, CollectionViewLayout&, std::size_t section) override
    {
        return section == 0 ? std::optional(EdgeInsets { 0, 10, 0, 0 }) : std::nullopt;
    }
    std::optional<Size> referenceSizeForHeaderInSection(CollectionView&, CollectionViewLayout&, std::size_t section) override
    {
        return section == 1 ? std::optional(Size { 0, 40 }) : std::nullopt;
    }
};

}

// Cells, headers and decoration views are set up in three different ways: the first two register
// with the view, the decoration with the layout.
TEST_F(CollectionViewTest, SupplementaryAndDecorationViewsComeFromTheirOwnBuilders)
{
    auto layout = std::make_shared<IndicatorLayout>();
    int decorations = 0;
    layout->registerClassForDecorationViewOfKind([&] {
        ++decorations;
        return std::make_shared<CollectionReusableView>();
    },
        "indicator");
    auto headers = std::make_shared<Headers>();
    // Has to happen before show(), which fills and attaches whatever the fixture holds.
    numbers = headers;
    auto sizing = std::make_shared<SizingDelegate>();
    show(layout, { range(0, 3), range(10, 16) });
    view->registerClassForSupplementaryViewOfKind([] { return std::make_shared<Header>(); }, CollectionView::elementKindSectionHeader, "header");
    // Takes the recorder's place and gives section 1 a header size. The header builder is
    // registered just before, so it is there when the next layout asks for a header.
    view->setDelegate(sizing);
    layout->invalidateLayout();
    view->layoutIfNeeded();

    // The delegate's sizes: a 60-point first item, a left inset in section 0, a header and wider
    // line spacing in section 1.
    struct Case {
        IndexPath path;
        Rect frame;
    };
    // Section 0: the small item starts at the inset of 10, centred in a line of 100 at y 20, and
    // the next begins at 10 + 60 + 10 = 80. Section 1: the header fills 100 to 140, the items
    // start there, and the second line comes at 140 + 100 + 30 = 270.
    const Case cases[] = {
        { { 0, 0 }, { 10, 20, 60, 60 } },
        { { 1, 0 }, { 80, 0, 100, 100 } },
        { { 2, 0 }, { 190, 0, 100, 100 } },
        { { 0, 1 }, { 0, 160, 60, 60 } },
        { { 2, 1 }, { 180, 140, 100, 100 } },
        { { 3, 1 }, { 0, 270, 100, 100 } },
    };
    for (auto& c : cases)
        EXPECT_EQ(view->layoutAttributesForItemAtIndexPath(c.path)->frame(), c.frame) << Numbers::describe(c.path);
    auto header = view->supplementaryViewForElementKind(CollectionView::elementKindSectionHeader, { .item = 0, .section = 1 });
    ASSERT_TRUE(header);
    // The delegate gave a width of 0 and a height of 40. In a vertical layout the height counts,
    // and the header spans the full width.
    EXPECT_EQ(header->frame(), Rect(0, 100, 320, 40));
    EXPECT_EQ(header->reuseIdentifier(), "header");
    EXPECT_FALSE(view->supplementaryViewForElementKind(CollectionView::elementKindSectionHeader, { .item = 0, .section = 0 }));

    // The indicator appears under the selected item, from its initial look, and lies below the cells.
    layout->selected = IndexPath { .item = 1, .section = 0 };
    // Goes through a batch update so that the new indicator takes its initial attributes and is
    // animated in.
    view->performBatchUpdates([&] { view->reloadItemsAtIndexPaths({ { .item = 1 } }); });
    ASSERT_EQ(view->visibleDecorationViews().size(), 1u);
    auto indicator = view->visibleDecorationViews().front();
    // Item 1 at (80, 0) with 5 points more on each side.
    EXPECT_EQ(indicator->frame(), Rect(75, -5, 110, 110));
    // The presentation layer shows the value on screen during the animation, which has hardly
    // begun.
    EXPECT_LT(indicator->layer()->presentationLayer()->opacity(), 0.5);
    advance(CollectionView::updateAnimationDuration);
    EXPECT_EQ(indicator->layer()->presentationLayer()->opacity(), 1);
    auto& subviews = view->subviews();
    // The place among the subviews is the drawing order, so a smaller number lies further back.
    auto position = [&](const std::shared_ptr<View>& v) { return std::find(subviews.begin(), subviews.end(), v) - subviews.begin(); };
    for (auto& cell : view->visibleCells())
        EXPECT_LT(position(indicator), position(cell));

    // Moved to another item it is the same view; gone, it waits for reuse.
    layout->selected = IndexPath { .item = 2, .section = 1 };
    layout->invalidateLayout();
    view->layoutIfNeeded();
    EXPECT_EQ(view->visibleDecorationViews(), (std::vector { indicator }));
    layout->selected.reset();
    layout->invalidateLayout();
    view->layoutIfNeeded();
    EXPECT_TRUE(view->visibleDecorationViews().empty());
    EXPECT_FALSE(indicator->superview());
    // One build served the indicator's whole life, including its move to another section.
    EXPECT_EQ(decorations, 1);
}

// Scrolls to items without animation and compares the offsets, then checks that the layout has its
// say in where a drag stops.
TEST_F(CollectionViewTest, ScrollingToAnItemCentresItWithinTheContent)
{
    auto layout = CollectionViewFlowLayout::create();
    layout->setScrollDirection(CollectionViewScrollDirection::Horizontal);
    show(layout, { range(0, 40) }); // five to a column, 110 points a column: 8 columns, 870 points
    struct Case {
        std::size_t item;
        CollectionViewScrollPosition position;
        Point offset;
    };
    // Item 20 opens column 4 at 440, and its centre at 490 less half the width of 320 gives 330.
    // For item 0 the same sum is negative and for item 39 it is 660, beyond the maximum of 550, so
    // both are held at the ends. Item 12 is in column 2, which starts at 220.
    const Case cases[] = {
        { 20, CollectionViewScrollPosition::CenteredHorizontally, { 440 + 50 - 160, 0 } },
        { 0, CollectionViewScrollPosition::CenteredHorizontally, { 0, 0 } }, // not before the start
        { 39, CollectionViewScrollPosition::CenteredHorizontally, { 870 - 320, 0 } }, // nor past the end
        { 12, CollectionViewScrollPosition::Left, { 220, 0 } },
    };
    for (auto& c : cases) {
        view->scrollToItemAtIndexPath({ .item = c.item }, c.position, false);
        EXPECT_EQ(view->contentOffset(), c.offset) << c.item;
        EXPECT_TRUE(view->cellForItemAtIndexPath({ .item = c.item })) << c.item;
    }

    // Used here for its rounding of the resting place. No item is selected, so there is no
    // indicator.
    auto vertical = std::make_shared<IndicatorLayout>();
    show(vertical, { range(0, 60) });
    view->scrollToItemAtIndexPath({ .item = 30 }, CollectionViewScrollPosition::CenteredVertically, false);
    EXPECT_EQ(view->contentOffset(), (Point { 0, 1100 + 50 - 284 }));
    // A released drag comes to rest where the layout says: on a whole line.
    TouchScript::drag(window, { 160, 400 }, { 160, 250 }, 0.2);
    // Long enough for the scrolling to end, which the next line confirms.
    advance(8);
    EXPECT_FALSE(view->isDecelerating());
    EXPECT_EQ(std::fmod(view->contentOffset().y, 110), 0);
    // The drag went on from 866, so stopping on a line must not have thrown the content back to
    // the start.
    EXPECT_GT(view->contentOffset().y, 866);
}

// The same press of 0.3 seconds is tried against both durations.
TEST_F(CollectionViewTest, AShorterPressLiftsOnceTheDurationIsShortened)
{
    auto layout = ReorderableCollectionViewFlowLayout::create();
    show(layout, { range(0, 9) });
    window->touchDown({ 50, 50 });
    advance(0.3);
    EXPECT_FALSE(layout->draggedItemIndexPath());
    // Too short to lift the item, so letting go counts as a tap and gives the first event, "select
    // 0.0".
    window->touchUp({ 50, 50 });
    advance(0.1);

    layout->longPressGestureRecognizer()->setMinimumPressDuration(0.2);
    window->touchDown({ 50, 50 });
    advance(0.3);
    EXPECT_EQ(layout->draggedItemIndexPath(), (IndexPath { .item = 0 }));
    lift({ 50, 50 });
    // The second press lifted the item without moving it. It ends where it began and does not
    // select as well.
    EXPECT_EQ(recorder->events, (std::vector<std::string> { "select 0.0", "willBegin 0.0", "didBegin 0.0", "willEnd 0.0", "didEnd 0.0" }));
}

}
