/*
 * Checks the add cell, made from its nib and placed in a window: its look, the single delegate
 * call that a tap causes, and a separator that follows the right edge when the width changes.
 */
#include "Locations/LocationList/NBAddLocationCell.h"

#include "Platform/UI/Button.h"
#include "Platform/UI/TouchScript.h"
#include "Platform/UI/Window.h"
#include "UIToolkit/NBSeparatorView.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

struct Presses : NBAddLocationCellDelegate {
    int count { 0 };
    void addLocationCellAddLocationPressed(NBAddLocationCell&) override { ++count; }
};

using NBAddLocationCellTest = veldrin::test::ManualClockTest;

TEST_F(NBAddLocationCellTest, ItsButtonAsksForANewLocationAndItsSeparatorKeepsToTheRightEdge)
{
    auto window = Window::create({ 0, 0, 320, 568 });
    window->makeKeyAndVisible();
    auto cell = NBAddLocationCell::createFromNib();
    ASSERT_TRUE(cell);
    auto presses = std::make_shared<Presses>();
    cell->setDelegate(presses);
    cell->setFrame({ 0, 0, 100, 140 });
    window->addSubview(cell);
    window->layoutIfNeeded();

    ASSERT_TRUE(cell->separatorView());
    EXPECT_EQ(cell->separatorView()->frame(), Rect(99, 30, 1, 82));
    EXPECT_EQ(cell->separatorView()->color(), Color::white());
    EXPECT_TRUE(cell->addButton()->isExclusiveTouch());
    EXPECT_TRUE(cell->addButton()->imageForState(ControlStateNormal));

    // The cell's origin is the window's, so (50, 70) is the middle of the 100 × 140 cell.
    TouchScript::tap(window, { 50, 70 });
    advance(0.1);
    EXPECT_EQ(presses->count, 1);

    // The one-point line starts at the width less 1: 99 before, 129 now. No layout call follows,
    // so the new frame must be in place by the time it is read.
    cell->setFrame({ 0, 0, 130, 140 });
    EXPECT_EQ(cell->separatorView()->frame(), Rect(129, 30, 1, 82));
}

}
