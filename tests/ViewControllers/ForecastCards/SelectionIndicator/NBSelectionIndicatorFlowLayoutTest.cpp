/*
 * Checks a horizontal collection layout that keeps a selection indicator behind a strip of items
 * and selects the item lying over it. The tests build a layout and view over plain item counts,
 * move the content or the indicator, and compare the selection, the offsets and insets, and what
 * the delegate heard. The expected positions follow from one sum: the indicator's place in the
 * view plus the content offset, divided into 60-point slots. Scrolling selects in the layout pass,
 * while moving the indicator selects after a glide, so those tests also advance the clock.
 */
#include "ViewControllers/ForecastCards/SelectionIndicator/NBSelectionIndicatorFlowLayout.h"

#include "Platform/UI/CollectionView.h"
#include "Platform/UI/CollectionViewCell.h"
#include "Platform/UI/CollectionViewLayoutAttributes.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/Window.h"
#include "ViewControllers/ForecastCards/SelectionIndicator/NBCollectionSelectionIndicatorView.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plat;

namespace {

struct SectionCounts : CollectionViewDataSource {
    std::vector<std::size_t> sections;
    std::size_t numberOfSections(CollectionView&) override { return sections.size(); }
    std::size_t numberOfItemsInSection(CollectionView&, std::size_t section) override { return sections[section]; }
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& view, const IndexPath& path) override
    {
        return view.dequeueReusableCellWithReuseIdentifier("cell", path);
    }
};

struct Heard : NBSelectionIndicatorFlowLayoutDelegate {
    std::vector<std::optional<IndexPath>> items;
    void didScrollSelectionToItemAtIndexPath(CollectionView&, NBSelectionIndicatorFlowLayout&, const std::optional<IndexPath>& path) override
    {
        items.push_back(path);
    }
};

// Returns an empty builder, which tells the layout that there is no indicator view to make.
struct NoIndicatorLayout : NBSelectionIndicatorFlowLayout {
    DecorationViewBuilder decorationViewClass() const override { return {}; }
};

// Optional so that it compares directly with what the layout and the delegate hand out; the tests
// dereference it where a plain path is needed.
std::optional<IndexPath> item(std::size_t number, std::size_t section = 0) { return IndexPath { .item = number, .section = section }; }

/// A 300 × 60 picker of 50-point items 10 apart: a slot is 60 points, the middle is at 150.
class NBSelectionIndicatorFlowLayoutTest : public veldrin::test::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        window = Window::create({ 0, 0, 300, 100 });
        window->makeKeyAndVisible();
    }

    // The counts go in before the view is laid out, as the first layout already selects an item
    // and tells `heard`. Layout and view are new on each call but `heard` is not, so its list runs
    // on until a test clears it.
    void show(std::vector<std::size_t> sections, std::shared_ptr<NBSelectionIndicatorFlowLayout> made = nullptr)
    {
        layout = made ? made : NBSelectionIndicatorFlowLayout::create();
        layout->setItemSize({ 50, 50 });
        layout->setMinimumLineSpacing(10);
        counts->sections = std::move(sections);
        view = CollectionView::create({ 0, 0, 300, 60 }, layout);
        view->registerClass([] { return std::make_shared<CollectionViewCell>(); }, "cell");
        view->setDataSource(counts);
        // The layout is given no delegate itself; it reaches `heard` through the view's delegate.
        view->setDelegate(heard);
        window->addSubview(view);
        view->layoutIfNeeded();
    }

    void scrollTo(double x)
    {
        view->setContentOffset({ x, 0 });
        view->layoutIfNeeded();
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<SectionCounts> counts { std::make_shared<SectionCounts>() };
    std::shared_ptr<Heard> heard { std::make_shared<Heard>() };
    std::shared_ptr<NBSelectionIndicatorFlowLayout> layout;
    std::shared_ptr<CollectionView> view;
};

// The position divided by 60 and rounded down is a flat item number, held to the first and last
// item and then counted off through the sections: 200 gives 3, and with sections of 3 and 4 the
// first three are used up, so it is item 0 of section 1.
TEST_F(NBSelectionIndicatorFlowLayoutTest, TheItemNearestAPositionIsTheOneWhoseSlotHoldsIt)
{
    struct Case {
        std::vector<std::size_t> sections;
        double x;
        std::optional<IndexPath> expected;
    };
    const Case cases[] = {
        { {}, 100, std::nullopt },
        { { 0, 0 }, 100, std::nullopt },
        { { 10 }, -80, item(0) },
        { { 10 }, 0, item(0) },
        { { 10 }, 59.9, item(0) },
        { { 10 }, 60, item(1) }, // a slot boundary belongs to the right-hand item
        { { 10 }, 545, item(9) },
        { { 10 }, 5000, item(9) },
        { { 3, 4 }, 200, item(0, 1) }, // flat item 3
        { { 3, 4, 0 }, 5000, item(3, 1) }, // an empty last section names no item
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sections.size() << " sections, x " << c.x);
        show(c.sections);
        EXPECT_EQ(layout->indexPathOfItemNearestXPosition(c.x), c.expected);
    }
}

// The left inset is the indicator's place less half an item, 150 - 25 = 125, and the right one is
// what the last item needs to get there, 300 - 150 - 25 = 125. With the indicator at 30 these
// become 5 and 245. At rest each is one point more.
TEST_F(NBSelectionIndicatorFlowLayoutTest, InsetsLetTheEndItemsReachTheIndicatorAndGrowAPointAtRest)
{
    struct Case {
        std::int64_t offset;
        bool dragging;
        EdgeInsets expected;
    };
    // The first item's centre is at 25; the indicator at 150, or 30 two slots to the left.
    const Case cases[] = {
        { NBSelectionIndicatorFlowLayout::fixedSelectorPosition, false, { .left = 126, .right = 126 } },
        { NBSelectionIndicatorFlowLayout::fixedSelectorPosition, true, { .left = 125, .right = 125 } },
        { -2, false, { .left = 6, .right = 246 } },
        { -2, true, { .left = 5, .right = 245 } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << (c.dragging ? " dragging" : " at rest"));
        show({ 10 });
        layout->setSelectionIndexOffset(c.offset);
        view->setDragging(c.dragging);
        // The one-point move brings on a layout pass after the dragging flag has changed.
        scrollTo(view->contentOffset().x + 1);
        EXPECT_EQ(view->contentInset(), c.expected);
        EXPECT_EQ(view->decelerationRate(), ScrollView::decelerationRateFast);
        EXPECT_FALSE(view->scrollsToTop());
    }

    // Turning edge scrolling off clears the insets at once, with no layout pass in between.
    layout->setAllowsScrollingToEdgeOfContent(false);
    EXPECT_EQ(view->contentInset(), EdgeInsets {});
}

TEST_F(NBSelectionIndicatorFlowLayoutTest, ScrollingSelectsTheItemUnderTheIndicatorAndTellsOnlyOnChange)
{
    show({ 10 });
    // At offset 0 the indicator's 150 lies in slot 2.
    EXPECT_EQ(view->indexPathsForSelectedItems(), std::vector { *item(2) });
    EXPECT_EQ(heard->items, std::vector { item(2) });

    scrollTo(20); // 170: still item 2
    scrollTo(30); // 180: item 3
    scrollTo(35);
    EXPECT_EQ(view->indexPathsForSelectedItems(), std::vector { *item(3) });
    EXPECT_EQ(heard->items, (std::vector { item(2), item(3) }));

    layout->setDelaySelectionFromScrolling(true);
    // 100 + 150 = 250 lies over item 4, but with the delay on the selection stays at item 3.
    scrollTo(100);
    EXPECT_EQ(view->indexPathsForSelectedItems(), std::vector { *item(3) });
}

TEST_F(NBSelectionIndicatorFlowLayoutTest, AViewWithNoItemsHasNoSelectionNoIndicatorAndTellsNone)
{
    show({ 10 });
    heard->items.clear();
    counts->sections = {};
    view->reloadData();
    view->layoutIfNeeded();
    // This second pass over the empty view must stay silent: the list below holds a single
    // std::nullopt, told when the selection was lost.
    layout->invalidateLayout();
    view->layoutIfNeeded();

    EXPECT_TRUE(view->indexPathsForSelectedItems().empty());
    EXPECT_EQ(heard->items, std::vector<std::optional<IndexPath>> { std::nullopt });
    EXPECT_TRUE(view->visibleDecorationViews().empty());
    EXPECT_EQ(layout->indexPathOfFirstItemInCollectionView(), std::nullopt);
}

// The proposed offset plus the indicator's place finds the slot, and the result is the offset that
// brings that slot's item centre there: 100 + 150 = 250 is slot 4, its centre is 4 * 60 + 25 =
// 265, so 265 - 150 = 115. The y of 3 passes through unchanged, and the velocity of 5 adds
// nothing.
TEST_F(NBSelectionIndicatorFlowLayoutTest, AFlickComesToRestWithAnItemCentredUnderTheIndicator)
{
    struct Case {
        std::int64_t offset;
        double proposed;
        double expected;
    };
    const Case cases[] = {
        { NBSelectionIndicatorFlowLayout::fixedSelectorPosition, 100, 115 }, // 250 in slot 4, centre 265
        { NBSelectionIndicatorFlowLayout::fixedSelectorPosition, 149, 115 }, // 299 still slot 4
        { NBSelectionIndicatorFlowLayout::fixedSelectorPosition, 150, 175 }, // 300: slot 5
        { -1, 100, 115 }, // indicator at 90: 190 in slot 3, centre 205
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << ", proposed " << c.proposed);
        show({ 10 });
        layout->setSelectionIndexOffset(c.offset);
        EXPECT_EQ(layout->targetContentOffsetForProposedContentOffset({ c.proposed, 3 }, { 5, 0 }), Point(c.expected, 3));
    }
}

TEST_F(NBSelectionIndicatorFlowLayoutTest, MovingTheIndicatorTellsAtOnceThenSelectsAfterTheGlide)
{
    show({ 10 });
    heard->items.clear();

    layout->setSelectionIndexOffset(NBSelectionIndicatorFlowLayout::fixedSelectorPosition);
    EXPECT_TRUE(heard->items.empty());

    layout->setSelectionIndexOffset(-1); // 90: item 1
    advance(0.2);
    // Item 1 is heard twice: once when the offset is set, and again when the glide ends and the
    // selection follows.
    EXPECT_EQ(heard->items, (std::vector { item(1), item(1) }));
    EXPECT_EQ(view->indexPathsForSelectedItems(), std::vector { *item(1) });

    heard->items.clear();
    // At offset -1 the indicator stands over item 1, so item 3 makes it -1 + 2 = 1, which is 210
    // and lies in slot 3.
    layout->updateSelectionIndexOffsetForIndexPath(*item(3)); // two slots to the right
    advance(0.2);
    EXPECT_EQ(layout->selectionIndexOffset(), 1);
    EXPECT_EQ(view->indexPathsForSelectedItems(), std::vector { *item(3) });
}

// Item 5 has its centre at 325, so the content goes to 325 - 150 = 175. Without edge insets item 9
// would need 565 - 150 = 415, but the content stops at 290, where 440 lies over item 7; the
// indicator makes up the missing two slots. At the fixed position the indicator stays put, even
// though item 0 then cannot reach it.
TEST_F(NBSelectionIndicatorFlowLayoutTest, SelectingAnItemScrollsItUnderTheIndicatorOrMovesTheIndicatorAtAnEnd)
{
    struct Case {
        std::int64_t offset;
        bool edgeInsets;
        std::size_t item;
        double expectedX;
        std::int64_t expectedOffset;
    };
    // Without edge insets the content runs 0...590 in a 300-point view: offsets 0...290.
    const Case cases[] = {
        { NBSelectionIndicatorFlowLayout::fixedSelectorPosition, true, 0, -125, NBSelectionIndicatorFlowLayout::fixedSelectorPosition },
        { 0, true, 5, 175, 0 },
        { 0, false, 5, 175, 0 },
        { 0, false, 0, 0, -2 }, // held at the start: the indicator moves from item 2 to item 0
        { 0, false, 9, 290, 2 }, // held at the end: 290 + 150 is item 7
        { NBSelectionIndicatorFlowLayout::fixedSelectorPosition, false, 0, 0, NBSelectionIndicatorFlowLayout::fixedSelectorPosition },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << (c.edgeInsets ? " with" : " without") << " insets, item " << c.item);
        show({ 10 });
        layout->setAllowsScrollingToEdgeOfContent(c.edgeInsets);
        layout->setSelectionIndexOffset(c.offset);
        advance(0.2);
        auto selected = view->indexPathsForSelectedItems();
        // A value no case expects, which shows that the call writes the offset even when it stays
        // the same.
        std::int64_t offset = 12345;
        EXPECT_EQ(layout->contentOffsetForSelectingItemAtIndexPath(*item(c.item), &offset), Point(c.expectedX, 0));
        EXPECT_EQ(offset, c.expectedOffset);
        // The call only works out an answer and must not select anything; a null pointer for the
        // new offset is allowed too.
        EXPECT_EQ(view->indexPathsForSelectedItems(), selected);
        EXPECT_EQ(layout->contentOffsetForSelectingItemAtIndexPath(*item(c.item), nullptr), Point(c.expectedX, 0));
    }
}

// The centre is the scroll plus the indicator's place, held between the first item's centre, 25,
// and the last one's, 9 * 60 + 25 = 565: -126 + 150 = 24 becomes 25, and 420 + 150 = 570 becomes
// 565. The zIndex of -1 puts it behind the items.
TEST_F(NBSelectionIndicatorFlowLayoutTest, TheIndicatorFollowsTheMiddleBehindTheItemsButStaysBetweenTheEndItems)
{
    struct Case {
        std::int64_t offset;
        double scroll;
        double expectedX;
    };
    const Case cases[] = {
        { NBSelectionIndicatorFlowLayout::fixedSelectorPosition, 0, 150 },
        { NBSelectionIndicatorFlowLayout::fixedSelectorPosition, -126, 25 },
        { NBSelectionIndicatorFlowLayout::fixedSelectorPosition, 420, 565 },
        { -2, 0, 30 },
        { -2, -6, 25 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << ", scroll " << c.scroll);
        show({ 10 });
        layout->setSelectionIndexOffset(c.offset);
        advance(0.2);
        scrollTo(c.scroll);
        auto attributes = layout->layoutAttributesForDecorationViewOfKind(NBSelectionIndicatorFlowLayout::decorationViewKind, {});
        ASSERT_TRUE(attributes);
        EXPECT_EQ(attributes->center(), Point(c.expectedX, 30));
        EXPECT_EQ(attributes->size(), Size(50, 50));
        EXPECT_EQ(attributes->zIndex(), -1);
        // One object, updated in place; appearing and disappearing it stays where it is.
        EXPECT_EQ(layout->initialLayoutAttributesForAppearingDecorationElementOfKind(NBSelectionIndicatorFlowLayout::decorationViewKind, {}), attributes);
        EXPECT_EQ(layout->finalLayoutAttributesForDisappearingDecorationElementOfKind(NBSelectionIndicatorFlowLayout::decorationViewKind, {}), attributes);
    }

    auto decorations = view->visibleDecorationViews();
    ASSERT_EQ(decorations.size(), 1u);
    auto indicator = std::dynamic_pointer_cast<NBCollectionSelectionIndicatorView>(decorations.front());
    ASSERT_TRUE(indicator);
    // Half of the 50-point size, which makes the indicator a circle.
    EXPECT_EQ(indicator->layer()->cornerRadius(), 25);
    EXPECT_TRUE(indicator->layer()->masksToBounds());
    indicator->setTintColor(Color::fromRGB(1, 0, 0));
    EXPECT_EQ(indicator->backgroundColor(), Color::fromRGB(1, 0, 0));
}

// 60 + 150 = 210 is over item 3, so the selection does not depend on there being an indicator
// view.
TEST_F(NBSelectionIndicatorFlowLayoutTest, ALayoutWithoutAnIndicatorViewStillSelects)
{
    show({ 10 }, std::make_shared<NoIndicatorLayout>());
    scrollTo(60);
    EXPECT_TRUE(view->visibleDecorationViews().empty());
    EXPECT_EQ(view->indexPathsForSelectedItems(), std::vector { *item(3) });
}

// The 40-point circle is centred in the view: (56 - 40) / 2 = 8 and (106 - 40) / 2 = 33. Applying
// the attributes again must reuse the circle, or repeated passes would pile up sublayers.
TEST(NBCollectionSelectionHourlyIndicatorViewTest, ACircleTakesTheTintAndTheViewStaysClear)
{
    auto view = NBCollectionSelectionHourlyIndicatorView::create();
    view->setFrame({ 0, 0, 56, 106 });
    auto attributes = CollectionViewLayoutAttributes::createForDecorationViewOfKind(NBSelectionIndicatorFlowLayout::decorationViewKind, {});
    view->applyLayoutAttributes(*attributes);
    auto circle = view->circleLayer();
    ASSERT_TRUE(circle);
    view->applyLayoutAttributes(*attributes);
    EXPECT_EQ(view->circleLayer(), circle);
    EXPECT_EQ(view->layer()->sublayers().size(), 1u);
    EXPECT_EQ(circle->frame(), Rect(8, 33, 40, 40));
    EXPECT_EQ(circle->cornerRadius(), 20);

    view->setTintColor(Color::fromRGB(0, 1, 0));
    EXPECT_EQ(circle->backgroundColor(), Color::fromRGB(0, 1, 0));
    // Unlike the plain indicator view, which takes the tint as its own background.
    EXPECT_EQ(view->backgroundColor(), std::nullopt);
}

}
