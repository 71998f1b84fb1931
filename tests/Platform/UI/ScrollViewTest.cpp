/*
 * Plays scripted touches into a ScrollView that fills a 320 by 568 window, on a clock moved by
 * hand, and checks where the content comes to rest. A test queues a drag, then calls advance to
 * move the finger and the glide or animation after it. The fixture's delegate logs the callbacks
 * in order, keeps the release velocity and can replace the resting point. A gesture starts from
 * the offset left by the one before, unless the test resets it.
 */
#include "Platform/UI/ScrollView.h"

#include "Platform/UI/Layer.h"
#include "Platform/UI/PanGestureRecognizer.h"
#include "Platform/UI/TouchScript.h"
#include "Platform/UI/Window.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

using namespace plat;

namespace {

struct ScrollRecordingDelegate : ScrollViewDelegate {
    std::vector<std::string> events;
    std::optional<Point> replaceTarget;
    Point velocity;
    // Merging neighbours lets the tests compare whole lists without knowing how many steps a
    // scroll took. A scroll that follows another event still gets its own entry.
    void record(std::string event)
    {
        // Runs of did-scroll count as one entry.
        if (event == "didScroll" && !events.empty() && events.back() == "didScroll")
            return;
        events.push_back(std::move(event));
    }
    void scrollViewDidScroll(ScrollView&) override { record("didScroll"); }
    void scrollViewWillBeginDragging(ScrollView&) override { record("willBeginDragging"); }
    // The target arrives as the chosen resting point and goes back by reference, so writing
    // replaceTarget into it redirects the deceleration. While replaceTarget is empty, the scroll
    // view's own choice stands.
    void scrollViewWillEndDragging(ScrollView&, Point v, Point& target) override
    {
        velocity = v;
        if (replaceTarget)
            target = *replaceTarget;
        record("willEndDragging");
    }
    void scrollViewDidEndDragging(ScrollView&, bool decelerate) override { record(decelerate ? "didEndDragging(decelerate)" : "didEndDragging"); }
    void scrollViewWillBeginDecelerating(ScrollView&) override { record("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(ScrollView&) override { record("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override { record("didEndScrollingAnimation"); }
};

class ScrollViewTest : public veldrin::test::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        window = Window::create({ 0, 0, 320, 568 });
        window->makeKeyAndVisible();
        scroll = ScrollView::create({ 0, 0, 320, 568 });
        scroll->setDelegate(delegate);
        window->addSubview(scroll);
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<ScrollView> scroll;
    std::shared_ptr<ScrollRecordingDelegate> delegate = std::make_shared<ScrollRecordingDelegate>();
};

TEST_F(ScrollViewTest, ScriptedFlickTurnsOnePageWithCallbacksInOrder)
{
    scroll->setContentSize({ 320 * 3, 568 });
    scroll->setPagingEnabled(true);

    // The 100 points take 0.2 seconds: after the first 0.1 the finger is halfway, at 50, and the
    // second 0.1 lifts it.
    TouchScript::drag(window, { 300, 300 }, { 200, 300 }, 0.2); // 500 pt/s to the left
    advance(0.1);
    EXPECT_TRUE(scroll->isDragging());
    EXPECT_NEAR(scroll->contentOffset().x, 50, 1e-6); // follows the finger
    advance(0.1);
    EXPECT_FALSE(scroll->isDragging());
    EXPECT_TRUE(scroll->isDecelerating());
    EXPECT_NEAR(delegate->velocity.x, 0.5, 0.01); // points per millisecond, the content's way
    advance(2);
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_EQ(scroll->contentOffset(), (Point { 320, 0 }));
    // The first didScroll stands for the drag, the second for the glide to the page. They stay
    // apart because the release callbacks come between them.
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "willBeginDragging", "didScroll", "willEndDragging", "didEndDragging(decelerate)",
                                    "willBeginDecelerating", "didScroll", "didEndDecelerating" }));

    // A slow drag less than half a page goes back; one past the last page stops at the last.
    TouchScript::drag(window, { 300, 300 }, { 200, 300 }, 2.0);
    advance(4);
    EXPECT_EQ(scroll->contentOffset(), (Point { 320, 0 }));
    // From 320 the first flick has one page left to turn. The second has none, since 960 of
    // content less 320 of view makes 640 the last offset.
    TouchScript::drag(window, { 300, 300 }, { 20, 300 }, 0.2);
    advance(2);
    TouchScript::drag(window, { 300, 300 }, { 20, 300 }, 0.2);
    advance(2);
    EXPECT_EQ(scroll->contentOffset(), (Point { 640, 0 }));
}

TEST_F(ScrollViewTest, FlingDeceleratesToAWritableTargetAndBouncesBack)
{
    scroll->setContentSize({ 320, 5000 });
    // The finger itself covers 200 points, so an offset above 300 needs at least 100 more from the
    // glide. The upper limit is 5000 - 568 = 4432.
    TouchScript::drag(window, { 100, 400 }, { 100, 200 }, 0.2); // 1000 pt/s upwards
    advance(5);
    // The content keeps moving after the finger lifts, within the content.
    EXPECT_GT(scroll->contentOffset().y, 300);
    EXPECT_LE(scroll->contentOffset().y, 5000 - 568);

    delegate->replaceTarget = Point { 0, 1234 };
    TouchScript::drag(window, { 100, 400 }, { 100, 200 }, 0.2);
    advance(5);
    EXPECT_EQ(scroll->contentOffset(), (Point { 0, 1234 }));

    // Dragged past the top with bouncing: rubber band, then back to the edge.
    delegate->replaceTarget.reset();
    scroll->setContentOffset({ 0, 0 });
    TouchScript::drag(window, { 100, 100 }, { 100, 300 }, 1.0);
    // Stops just short of the one-second drag's end, so the offset is read with the finger still
    // down, before the return to the edge begins.
    advance(0.99);
    EXPECT_LT(scroll->contentOffset().y, 0);
    EXPECT_GT(scroll->contentOffset().y, -200);
    advance(3);
    EXPECT_EQ(scroll->contentOffset(), (Point { 0, 0 }));

    scroll->setBounces(false);
    TouchScript::drag(window, { 100, 100 }, { 100, 300 }, 1.0);
    advance(0.99);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    advance(2);
}

TEST_F(ScrollViewTest, AnimatedOffsetsInsetsAndScrollToVisible)
{
    scroll->setContentSize({ 320, 2000 });
    // The top inset lowers the minimum to -64 and the bottom one raises the maximum to 1482. The
    // current offset stays at 0.
    scroll->setContentInset({ 64, 0, 50, 0 });
    EXPECT_EQ(scroll->minimumContentOffset(), (Point { 0, -64 }));
    EXPECT_EQ(scroll->maximumContentOffset(), (Point { 0, 2000 + 50 - 568 }));

    // Unlike an offset set in an animation block, this one still reads back as the old value until
    // the clock moves, then passes through the values between.
    scroll->setContentOffset({ 0, 300 }, true);
    EXPECT_EQ(scroll->contentOffset(), (Point { 0, 0 }));
    advance(0.15);
    EXPECT_NEAR(scroll->contentOffset().y, 150, 10);
    advance(0.2);
    EXPECT_EQ(scroll->contentOffset(), (Point { 0, 300 }));
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "didScroll", "didEndScrollingAnimation" }));

    // The offset moves just far enough to show the rect. At 300 the view shows 300 to 868, so a
    // rect ending at 1100 is brought to the bottom edge, giving 532 without the bottom inset. A
    // rect starting at 100 is then above the view and goes to the top edge.
    scroll->scrollRectToVisible({ 0, 1000, 320, 100 }, false);
    EXPECT_EQ(scroll->contentOffset(), (Point { 0, 1100 - 568 }));
    scroll->scrollRectToVisible({ 0, 100, 320, 100 }, false);
    EXPECT_EQ(scroll->contentOffset(), (Point { 0, 100 }));
    scroll->scrollRectToVisible({ 0, 150, 320, 100 }, false); // already visible
    EXPECT_EQ(scroll->contentOffset(), (Point { 0, 100 }));
}

// An offset set inside an animation block is part of the block: the offset reads back at once and
// the scroll is reported then, while the content glides there and the completion waits for it.
// Outside a block, or in one that animates nothing, it moves at once.
TEST_F(ScrollViewTest, AnOffsetSetInsideAnAnimationBlockGlidesThereAndTheBlockWaitsForIt)
{
    scroll->setContentSize({ 320, 2000 });
    // The presentation layer holds what is on screen during the glide, while contentOffset already
    // gives the final value.
    auto shownY = [&] { return scroll->layer()->presentationLayer()->bounds().origin.y; };
    // Empty means that the completion has not run, so the check halfway fails on a call with false
    // as well.
    std::optional<bool> finished;
    View::animate(0.5, [&] { scroll->setContentOffset({ 0, 400 }); }, [&](bool done) { finished = done; });
    EXPECT_EQ(scroll->contentOffset(), (Point { 0, 400 }));
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "didScroll" }));
    advance(0.25);
    EXPECT_FALSE(finished) << "the completion waits for the scroll";
    EXPECT_NEAR(shownY(), 200, 10);
    advance(0.26);
    EXPECT_EQ(finished, true);
    EXPECT_EQ(shownY(), 400);
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "didScroll" }));

    struct Case {
        const char* what;
        std::function<void(const std::function<void()>&)> around;
    };
    const Case atOnce[] = {
        { "outside a block", [](const std::function<void()>& set) { set(); } },
        { "without animation", [](const std::function<void()>& set) { View::performWithoutAnimation(set); } },
        { "in a block of no time", [](const std::function<void()>& set) { View::animate(0, set); } },
    };
    double y = 0;
    for (const auto& c : atOnce) {
        SCOPED_TRACE(c.what);
        // Gives 100, 200 and 300, each different from the offset before it, so a set without
        // effect would show.
        y += 100;
        c.around([&] { scroll->setContentOffset({ 0, y }); });
        EXPECT_EQ(scroll->contentOffset().y, y);
        EXPECT_EQ(shownY(), y);
        EXPECT_FALSE(scroll->layer()->animation("bounds"));
    }
}

TEST_F(ScrollViewTest, OneWayScrollViewLeavesCrossDragsToItsOuterScrollView)
{
    // This content is only taller than its view and the pager's only wider, so each drag has just
    // one view that can follow it.
    scroll->setContentSize({ 320, 3000 });
    auto pages = ScrollView::create({ 0, 0, 320, 568 });
    pages->setContentSize({ 960, 568 });
    pages->setPagingEnabled(true);
    scroll->addSubview(pages);

    TouchScript::drag(window, { 100, 400 }, { 100, 200 }, 0.5); // vertical: the outer one scrolls
    advance(0.49);
    EXPECT_GT(scroll->contentOffset().y, 100);
    EXPECT_EQ(pages->contentOffset().x, 0);
    advance(3);

    scroll->setContentOffset({ 0, 0 });
    Point outer = scroll->contentOffset();
    TouchScript::drag(window, { 300, 300 }, { 100, 300 }, 0.5); // horizontal: the inner one pages
    advance(3);
    EXPECT_EQ(pages->contentOffset(), (Point { 320, 0 }));
    EXPECT_EQ(scroll->contentOffset(), outer);

    // A directional lock keeps a diagonal drag on its main axis.
    auto both = ScrollView::create({ 0, 0, 320, 568 });
    // With room to scroll both ways, only the lock can hold y at 0 while the finger goes 100
    // points left and 20 up.
    both->setContentSize({ 2000, 2000 });
    both->setDirectionalLockEnabled(true);
    window->addSubview(both);
    TouchScript::drag(window, { 200, 300 }, { 100, 280 }, 1.0);
    advance(0.99);
    EXPECT_EQ(both->contentOffset().y, 0);
    EXPECT_GT(both->contentOffset().x, 90);
    advance(3);
}

}
