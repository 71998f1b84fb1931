/*
 * Checks that the window announces a tap by notification while the touched view still receives the
 * touch, and that a drag announces nothing. Scripted touches go into the window, the observer
 * collects the view from each notification, and the button counts its own taps, so both paths can
 * be checked after a single touch.
 */
#include "AppShell/Navigation/NBTapDetectingWindow.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Control.h"
#include "Platform/UI/TouchScript.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

using namespace veldrin::test;

class NBTapDetectingWindowTest : public ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        window = NBTapDetectingWindow::create({ 0, 0, 320, 568 });
        window->makeKeyAndVisible();
        button = plat::Button::create();
        button->setFrame({ 20, 100, 200, 60 });
        window->addSubview(button);
        button->addTarget([this](plat::Control&) { ++buttonTaps; }, plat::ControlEventTouchUpInside);
        observation = plat::NotificationCenter::defaultCenter().addObserver(NBTapDetectingWindow::DidDetectTapNotification,
            window.get(), [this](const plat::Notification& notification) {
                // A notification without a view is recorded as null, so it still counts towards
                // the number of taps reported.
                auto* view = notification.value<std::shared_ptr<plat::View>>(NBTapDetectingWindow::TappedViewKey);
                tappedViews.push_back(view ? *view : nullptr);
            });
    }

    std::shared_ptr<NBTapDetectingWindow> window;
    std::shared_ptr<plat::Button> button;
    plat::ObserverToken observation;
    std::vector<std::shared_ptr<plat::View>> tappedViews;
    int buttonTaps { 0 };
};

TEST_F(NBTapDetectingWindowTest, ATapIsReportedWithTheTouchedViewAndTheViewStillGetsIt)
{
    // The point lies inside the button, which covers x 20 to 220 and y 100 to 160.
    plat::TouchScript::tap(window, { 50, 120 });
    advance(0.1);

    ASSERT_EQ(tappedViews.size(), 1u);
    EXPECT_EQ(tappedViews.front(), button);
    EXPECT_EQ(window->tappedView(), button);
    EXPECT_EQ(buttonTaps, 1);
}

TEST_F(NBTapDetectingWindowTest, ADragIsNoTap)
{
    // Starts below the button and travels 200 points across and 100 down.
    plat::TouchScript::drag(window, { 50, 300 }, { 250, 400 }, 0.3);
    advance(0.5);
    EXPECT_TRUE(tappedViews.empty());
}
