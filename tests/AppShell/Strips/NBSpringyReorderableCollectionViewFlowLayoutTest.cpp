/*
 * Checks a horizontal flow layout in which each item hangs on a spring from its slot, so that
 * scrolling makes the row stretch and settle. The layout keeps one attachment behaviour per item
 * in a dynamic animator, and the animator's items are the layout attributes that place the cells.
 * A scroll step under a finger displaces the items, and the springs then pull them back as the
 * manual clock advances. During a reorder press the layout hands out separate attributes that
 * stand in the slots.
 */
#include "AppShell/Strips/NBSpringyReorderableCollectionViewFlowLayout.h"

#include "Platform/UI/AttachmentBehavior.h"
#include "Platform/UI/CollectionViewCell.h"
#include "Platform/UI/CollectionViewLayoutAttributes.h"
#include "Platform/UI/DynamicAnimator.h"
#include "Platform/UI/LongPressGestureRecognizer.h"
#include "Platform/UI/Window.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

#include <map>

using namespace plat;

namespace {

// The count can be changed by a test, but the view learns of it only through reloadData.
struct Tiles : ReorderableCollectionViewDataSource {
    std::size_t count { 10 };
    std::size_t numberOfItemsInSection(CollectionView&, std::size_t) override { return count; }
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& view, const IndexPath& path) override
    {
        return view.dequeueReusableCellWithReuseIdentifier("tile", path);
    }
};

/// A row of 100-point tiles 25 points apart, their centres at x = 50 + 125·i, in a 320 × 100 view.
class NBSpringyReorderableCollectionViewFlowLayoutTest : public veldrin::test::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        window = Window::create({ 0, 0, 320, 568 });
        window->makeKeyAndVisible();
        layout->setItemSize({ 100, 100 });
        layout->setMinimumLineSpacing(25);
        view = CollectionView::create({ 0, 0, 320, 100 }, layout);
        view->registerClass([] { return CollectionViewCell::create(); }, "tile");
        view->setDataSource(tiles);
        window->addSubview(view);
        view->layoutIfNeeded();
    }

    // Finds the spring by the index path of the item it holds, not by its place in the list, so
    // the tests do not depend on the order of the behaviours. It expects each behaviour in the
    // animator to be an attachment on layout attributes, as the casts are not checked.
    std::shared_ptr<AttachmentBehavior> springOf(std::size_t item) const
    {
        for (auto& behavior : layout->dynamicAnimator()->behaviors()) {
            auto spring = std::dynamic_pointer_cast<AttachmentBehavior>(behavior);
            auto attributes = std::dynamic_pointer_cast<CollectionViewLayoutAttributes>(spring->items().front());
            if (attributes->indexPath().item == item)
                return spring;
        }
        return nullptr;
    }
    // Where the item is now, springs included; slotX gives where it belongs at rest.
    double itemX(std::size_t item) const { return springOf(item)->items().front()->center().x; }
    static double slotX(std::size_t item) { return 50 + 125.0 * double(item); }

    std::shared_ptr<Window> window;
    std::shared_ptr<Tiles> tiles = std::make_shared<Tiles>();
    std::shared_ptr<NBSpringyReorderableCollectionViewFlowLayout> layout = NBSpringyReorderableCollectionViewFlowLayout::create();
    std::shared_ptr<CollectionView> view;
};

TEST_F(NBSpringyReorderableCollectionViewFlowLayoutTest, EveryItemHangsOnASpringFromItsSlot)
{
    ASSERT_TRUE(layout->dynamicAnimator());
    EXPECT_EQ(layout->dynamicAnimator()->collectionViewLayout(), layout);
    EXPECT_EQ(layout->scrollDirection(), CollectionViewScrollDirection::Horizontal);
    ASSERT_EQ(layout->dynamicAnimator()->behaviors().size(), 10u);
    for (std::size_t item = 0; item < 10; ++item) {
        auto spring = springOf(item);
        ASSERT_TRUE(spring) << item;
        EXPECT_EQ(spring->anchorPoint(), (Point { slotX(item), 50 }));
        // With a length of zero the item rests exactly on its anchor, which is the centre of its
        // slot.
        EXPECT_EQ(spring->length(), 0);
        EXPECT_EQ(spring->damping(), 0.7);
        EXPECT_EQ(spring->frequency(), 1.0);
    }

    // The same count keeps the springs; another count makes new ones.
    auto first = layout->dynamicAnimator()->behaviors().front();
    layout->invalidateLayout();
    view->layoutIfNeeded();
    EXPECT_EQ(layout->dynamicAnimator()->behaviors().front(), first);
    tiles->count = 12;
    view->reloadData();
    view->layoutIfNeeded();
    EXPECT_EQ(layout->dynamicAnimator()->behaviors().size(), 12u);
    EXPECT_NE(layout->dynamicAnimator()->behaviors().front(), first);
}

TEST_F(NBSpringyReorderableCollectionViewFlowLayoutTest, AScrollStepMovesItemsByTheirDistanceFromTheFinger)
{
    struct Case {
        double startOffset;
        double dx;
    };
    // Both directions are tried. The backward case starts at 100 so that there is room to scroll
    // back.
    for (auto c : { Case { 0, 10 }, Case { 100, -10 } }) {
        SCOPED_TRACE(c.dx);
        view->setContentOffset({ c.startOffset, 0 });
        // Setting the start offset may move the items as well, so the springs get time to settle
        // before the step is measured.
        advance(10);
        ASSERT_FALSE(layout->dynamicAnimator()->isRunning());
        // The finger on item 1 (x = 175 in the content); item 4 is 375 points away, item 9 1,000.
        window->touchDown({ 175 - c.startOffset, 50 });
        // Asked with the bounds the view already has, and before the positions are recorded, so
        // the call cannot add to the movement measured below.
        EXPECT_FALSE(layout->shouldInvalidateLayoutForBoundsChange(view->bounds()));
        std::map<std::size_t, double> before;
        for (std::size_t item : { 0u, 1u, 2u, 4u, 9u })
            before[item] = itemX(item);
        // Each item moves by dx times its distance from the finger divided by 750, with the factor
        // held to 1. For a step of 10, item 0 at 125 points moves 10/6, item 4 at 375 points moves
        // 5, and item 9 at 1,000 points moves the full 10.
        view->setContentOffset({ c.startOffset + c.dx, 0 });
        EXPECT_DOUBLE_EQ(itemX(1), before[1]);
        EXPECT_DOUBLE_EQ(itemX(0), before[0] + c.dx / 6);
        EXPECT_DOUBLE_EQ(itemX(4), before[4] + c.dx / 2);
        EXPECT_DOUBLE_EQ(itemX(9), before[9] + c.dx); // 1.33 steps, held to one
        window->touchUp({ 175 - c.startOffset, 50 });

        // The cells follow the items, and the springs pull them back to their slots.
        auto cell = view->cellForItemAtIndexPath({ .item = 2 });
        ASSERT_TRUE(cell);
        EXPECT_DOUBLE_EQ(cell->center().x, before[2] + c.dx / 6);
        EXPECT_TRUE(layout->dynamicAnimator()->isRunning());
        advance(10);
        view->layoutIfNeeded();
        EXPECT_FALSE(layout->dynamicAnimator()->isRunning());
        // The springs come to rest close to the slot but not exactly on it, hence the tolerance.
        for (std::size_t item : { 0u, 4u, 9u })
            EXPECT_NEAR(itemX(item), slotX(item), 0.05) << item;
        EXPECT_NEAR(cell->center().x, slotX(2), 0.05);
    }
}

TEST_F(NBSpringyReorderableCollectionViewFlowLayoutTest, DuringAReorderPressItemsStandInTheirSlots)
{
    // The 320-point view shows items 0 to 2; item 3 starts at 375. At rest the layout must return
    // the animator's own objects, not copies, so the loop compares pointers.
    auto springItems = layout->dynamicAnimator()->itemsInRect(view->bounds());
    auto idle = layout->layoutAttributesForElementsInRect(view->bounds());
    ASSERT_EQ(idle.size(), 3u);
    for (std::size_t i = 0; i < idle.size(); ++i)
        EXPECT_EQ(std::static_pointer_cast<DynamicItem>(idle[i]), springItems[i]);

    window->touchDown({ 50, 50 });
    // Long enough for the long press to begin, which is what makes the layout change over to plain
    // slot attributes.
    advance(0.6);
    ASSERT_EQ(layout->longPressGestureRecognizer()->state(), GestureRecognizer::State::Began);
    auto pressed = layout->layoutAttributesForElementsInRect(view->bounds());
    ASSERT_EQ(pressed.size(), 3u);
    EXPECT_NE(std::static_pointer_cast<DynamicItem>(pressed[0]), springItems[0]);
    EXPECT_TRUE(pressed[0]->isHidden()); // the lifted item's slot
    EXPECT_EQ(pressed[1]->center(), (Point { slotX(1), 50 }));

    window->touchUp({ 50, 50 });
    // Gives the drop time to finish. Once the recognizer is back in Possible, the animator's items
    // are returned again.
    advance(1);
    EXPECT_EQ(layout->longPressGestureRecognizer()->state(), GestureRecognizer::State::Possible);
    EXPECT_EQ(std::static_pointer_cast<DynamicItem>(layout->layoutAttributesForElementsInRect(view->bounds()).front()), springItems[0]);
}

}
