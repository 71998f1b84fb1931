/*
 * Checks that a nested scroll view can switch off scrolling in one enclosing scroll view and later
 * switch it on again. The search goes up through the superviews, passing plain views and scroll
 * views of another direction. The disabler remembers the view it switched off, and both its reset
 * and its destruction restore that view alone.
 */
#include "AppShell/Strips/NBScrollDisabler.h"

#include "Platform/UI/ScrollView.h"

#include <gtest/gtest.h>

namespace {

// The values are bits, so Both is Horizontal | Vertical and a test with & finds either direction
// in it.
enum Direction { None = 0, Horizontal = 1, Vertical = 2, Both = 3 };

// A 100 × 100 scroll view whose content scrolls the given way.
std::shared_ptr<plat::ScrollView> scrollView(Direction direction)
{
    auto view = plat::ScrollView::create({ 0, 0, 100, 100 });
    // Content of 300 points in a 100-point frame can scroll along that axis; content of 100 points
    // just fits and cannot.
    view->setContentSize({ direction & Horizontal ? 300.0 : 100.0, direction & Vertical ? 300.0 : 100.0 });
    return view;
}

}

TEST(NBScrollDisablerTest, DisablesTheNearestEnclosingScrollViewOfTheSameDirectionUntilReset)
{
    struct Case {
        Direction nested;
        const char* disabled; // "outer", "inner" or none
    };
    // The nesting is outer (horizontal), inner (vertical), a plain view, then the nested view. A
    // nested view that scrolls both ways or not at all has no single direction to match, so it
    // takes the nearest scroll view.
    const Case cases[] = {
        { Horizontal, "outer" }, // the horizontal pager, past the vertical strip
        { Vertical, "inner" },
        { Both, "inner" }, // any direction: the nearest
        { None, "inner" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nested);
        auto outer = scrollView(Horizontal);
        auto inner = scrollView(Vertical);
        auto plain = plat::View::create({ 0, 0, 100, 100 });
        auto nested = scrollView(c.nested);
        outer->addSubview(inner);
        inner->addSubview(plain);
        plain->addSubview(nested);

        auto disabler = NBScrollDisabler::create(nested);
        disabler->disableParentScrolling();
        // The conversion to std::string makes this compare the text; two const char pointers would
        // be compared by address.
        auto expected = std::string(c.disabled) == "outer" ? outer : inner;
        auto other = expected == outer ? inner : outer;
        EXPECT_FALSE(expected->isScrollEnabled());
        EXPECT_TRUE(other->isScrollEnabled());
        EXPECT_EQ(disabler->disabledScrollView(), expected);

        disabler->reset();
        EXPECT_TRUE(expected->isScrollEnabled());
        EXPECT_FALSE(disabler->disabledScrollView());
    }
}

TEST(NBScrollDisablerTest, AParentFoundDisabledStaysDisabledAndDroppingTheDisablerResetsIt)
{
    auto outer = scrollView(Vertical);
    auto nested = scrollView(Vertical);
    outer->addSubview(nested);

    outer->setScrollEnabled(false);
    auto disabler = NBScrollDisabler::create(nested);
    disabler->disableParentScrolling();
    // Nothing is recorded for a parent that was already off, and so the reset below has nothing to
    // switch back on.
    EXPECT_FALSE(disabler->disabledScrollView());
    disabler->reset();
    EXPECT_FALSE(outer->isScrollEnabled()) << "someone else switched it off";

    outer->setScrollEnabled(true);
    disabler->disableParentScrolling();
    disabler->disableParentScrolling();
    EXPECT_EQ(disabler->disabledScrollView(), outer) << "a second call keeps what the first switched off";
    // This drops the shared pointer, unlike the arrow call to the disabler's own reset above, so
    // it is the destructor that restores the parent.
    disabler.reset();
    EXPECT_TRUE(outer->isScrollEnabled());

    // No enclosing scroll view of that direction: nothing happens.
    auto lone = scrollView(Horizontal);
    auto wrapper = plat::View::create();
    wrapper->addSubview(lone);
    auto loneDisabler = NBScrollDisabler::create(lone);
    loneDisabler->disableParentScrolling();
    EXPECT_FALSE(loneDisabler->disabledScrollView());
}
