/*
 * Drives alerts in a real window, once by a tap on the button found on screen and once by
 * dismissal in code. A recorder turns the delegate's calls into a list of strings, so each test
 * can compare the calls, their order and the button index in one step. Showing an alert puts it in
 * the window and in the list of visible alerts, and dismissing it takes it out of both. The clock
 * is moved by hand, so the tap's effects are looked at after an explicit advance.
 */
#include "Platform/UI/AlertView.h"

#include "Platform/UI/Button.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/TouchScript.h"
#include "Platform/UI/Window.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

// Writes each call with its index, so the lists show both the order and that the same index runs
// through all three calls.
struct AlertRecorder : AlertViewDelegate {
    std::vector<std::string> events;
    void clickedButtonAtIndex(AlertView&, long index) override { events.push_back("clicked " + std::to_string(index)); }
    void willDismissWithButtonIndex(AlertView&, long index) override { events.push_back("willDismiss " + std::to_string(index)); }
    void didDismissWithButtonIndex(AlertView&, long index) override { events.push_back("didDismiss " + std::to_string(index)); }
};

// The key window has to exist before show(), as the alert becomes its subview.
class AlertViewTest : public veldrin::test::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        window = Window::create({ 0, 0, 320, 568 });
        window->makeKeyAndVisible();
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<AlertRecorder> recorder = std::make_shared<AlertRecorder>();
};

TEST_F(AlertViewTest, ButtonsAreIndexedCancelFirstAndTapsReachTheDelegate)
{
    auto alert = AlertView::create("SevereWeatherWarning", "Storm", recorder, "Dismiss", { "MoreInfo_Abbr14" });
    EXPECT_EQ(alert->numberOfButtons(), 2);
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "MoreInfo_Abbr14");
    // Valid indexes are 0 and 1 here; one past the end gives no title instead of failing.
    EXPECT_EQ(alert->buttonTitleAtIndex(2), std::nullopt);
    // Creating an alert does not present it.
    EXPECT_TRUE(AlertView::visibleAlerts().empty());

    alert->show();
    ASSERT_EQ(AlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(AlertView::visibleAlerts().front()->title(), "SevereWeatherWarning");
    EXPECT_EQ(alert->superview(), window);

    // Tap the real button on screen.
    std::shared_ptr<View> found;
    // A std::function because the lambda calls itself by name. It walks the whole tree, so with
    // several matches the last one visited would win.
    std::function<void(const std::shared_ptr<View>&)> search = [&](const std::shared_ptr<View>& view) {
        if (view->accessibilityLabel() == "MoreInfo_Abbr14")
            found = view;
        for (auto& sub : view->subviews())
            search(sub);
    };
    search(alert);
    ASSERT_TRUE(found);
    // The tap takes window coordinates, so the button's centre is converted out of its own.
    Point center = found->convertPointTo({ found->bounds().midX(), found->bounds().midY() }, nullptr);
    TouchScript::tap(window, center);
    advance(0.1);
    EXPECT_EQ(recorder->events, (std::vector<std::string> { "clicked 1", "willDismiss 1", "didDismiss 1" }));
    EXPECT_FALSE(alert->isVisible());
    EXPECT_TRUE(AlertView::visibleAlerts().empty());
    EXPECT_EQ(alert->superview(), nullptr);
}

// Covers text input, showing twice, and dismissal without a button.
TEST_F(AlertViewTest, DismissByCodeAndTextInput)
{
    auto alert = AlertView::create("Auto Refresh", "Enter refresh interval in seconds:", recorder, "Cancel", { "Ok" });
    alert->setAlertViewStyle(AlertView::Style::PlainTextInput);
    alert->setTag(9999);
    alert->show();
    // A second show() of a visible alert must not list it twice.
    alert->show();
    EXPECT_EQ(AlertView::visibleAlerts().size(), 1u);
    ASSERT_TRUE(alert->textFieldAtIndex(0));
    EXPECT_EQ(alert->textFieldAtIndex(1), nullptr);
    alert->textFieldAtIndex(0)->setText("300");

    // The backdrop takes touches meant for what lies under it.
    EXPECT_EQ(window->hitTest({ 5, 5 }), alert);

    // With -1 no button was pressed, so the dismissal calls pass the index on but no click is
    // reported.
    alert->dismissWithClickedButtonIndex(-1, false);
    EXPECT_EQ(recorder->events, (std::vector<std::string> { "willDismiss -1", "didDismiss -1" }));
    alert->pressButtonAtIndex(1); // gone: nothing more
    EXPECT_EQ(recorder->events.size(), 2u);

    auto noCancel = AlertView::create(std::nullopt, "NoLocationFoundTryAgain", {}, std::nullopt, { "OK" });
    EXPECT_EQ(noCancel->cancelButtonIndex(), std::nullopt);
    // Without a cancel button the other buttons start at 0, where cancel would otherwise stand.
    EXPECT_EQ(noCancel->firstOtherButtonIndex(), 0);
}

}
