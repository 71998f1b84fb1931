/*
 * Presents form sheets over a window with a red root view and steps a manual clock through fades,
 * taps and dismissals. The fixture builds the window for a tablet and clears the shared
 * background; a test then presents a sheet, advances the clock so that the animation or scripted
 * touch happens, and looks at windows, frames and callbacks. The presented sheet, the shared
 * background and the device configuration are reached through static calls, so TearDown must put
 * them back before the next test.
 */
#include "Platform/UI/FormSheetController.h"

#include "Platform/Graphics/Image.h"
#include "Platform/UI/Device.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/TouchScript.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

// Keeps the order and number of the two appearance callbacks, so comparing the whole list fails on
// a repeated call as well as on a missing one.
class FormSheetAppearanceRecorder final : public ViewController {
public:
    std::vector<std::string> events;
    void viewWillAppear(bool) override { events.push_back("willAppear"); }
    void viewDidDisappear(bool) override { events.push_back("didDisappear"); }
};

}

class FormSheetTest : public veldrin::test::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        // Configured before the window is made: the frames expected below are worked out for a
        // tablet screen of 1024 x 768.
        Device::configure(Device::Configuration::tablet());
        app = ViewController::create();
        app->view()->setBackgroundColor(Color::fromRGB(1, 0, 0));
        window = Window::create();
        window->setRootViewController(app);
        window->makeKeyAndVisible();
        advance(0.01);
        FormSheetController::sharedBackground() = {};
    }
    void TearDown() override
    {
        // A test that stopped at a failed assertion may leave its sheet up, and that sheet would
        // make the next test's present() return false.
        if (auto sheet = FormSheetController::presentedFormSheet())
            sheet->dismiss(false);
        advance(0.01);
        FormSheetController::sharedBackground() = {};
        window.reset();
        Device::configure(Device::Configuration::phone());
        ManualClockTest::TearDown();
    }

    std::shared_ptr<ViewController> app;
    std::shared_ptr<Window> window;
};

TEST_F(FormSheetTest, FadesInCentredAndATapOutsideDismissesIt)
{
    auto content = std::make_shared<FormSheetAppearanceRecorder>();
    auto sheet = FormSheetController::create(content, { 600, 600 });
    int presented = 0;
    int dismissed = 0;
    ASSERT_TRUE(sheet->present(true, [&] { ++presented; }));
    sheet.reset(); // the presented sheet keeps itself

    auto shown = FormSheetController::presentedFormSheet();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->window(), Window::keyWindow()) << "touches go to the sheet";
    EXPECT_GT(shown->window()->windowLevel(), window->windowLevel());
    // (1024 - 600) / 2 = 212 and (768 - 600) / 2 = 84.
    EXPECT_EQ(content->view()->frame(), (Rect { 212, 84, 600, 600 })) << "centred on 1024 x 768";
    EXPECT_EQ(content->parentViewController(), shown->window()->rootViewController());

    // Halfway through the fade, then done: the completion runs once, at the end.
    auto rootView = shown->window()->rootViewController()->view();
    advance(0.15);
    EXPECT_NEAR(rootView->layer()->presentationLayer()->opacity(), 0.5, 0.05);
    EXPECT_EQ(presented, 0);
    advance(0.2);
    EXPECT_EQ(presented, 1);
    EXPECT_DOUBLE_EQ(rootView->alpha(), 1);
    EXPECT_EQ(content->events, (std::vector<std::string> { "willAppear" }));

    // A second sheet is refused while this one is up.
    EXPECT_FALSE(FormSheetController::create(ViewController::create(), { 100, 100 })->present(false, [&] { ADD_FAILURE(); }));

    // A tap on the sheet is the sheet's; one outside it closes the sheet.
    TouchScript::tap(shown->window(), { 512, 384 });
    advance(0.5);
    EXPECT_TRUE(shown->isPresented());
    // The sheet spans x from 212 to 812, so 100 lies to its left, on the background.
    TouchScript::tap(shown->window(), { 100, 384 });
    advance(0.1);
    EXPECT_TRUE(shown->isPresented()) << "it fades out first";
    advance(0.3);
    EXPECT_FALSE(shown->isPresented());
    EXPECT_FALSE(FormSheetController::presentedFormSheet());
    EXPECT_EQ(Window::keyWindow(), window) << "the key status goes back";
    // The test still holds the controller through shown, so the sheet's window has to go when the
    // dismissal ends, without waiting for the controller's destruction.
    EXPECT_EQ(Window::windows().size(), 1u);
    EXPECT_FALSE(content->parentViewController());
    EXPECT_EQ(content->events, (std::vector<std::string> { "willAppear", "didDisappear" }));

    // Dismissing by code: once, with its completion; a second dismissal does nothing.
    auto again = FormSheetController::create(content, { 600, 600 });
    again->setDismissesOnBackgroundTap(false);
    ASSERT_TRUE(again->present(false));
    advance(0.01);
    TouchScript::tap(again->window(), { 100, 384 });
    advance(0.5);
    EXPECT_TRUE(again->isPresented()) << "background taps are off";
    again->dismiss(true, [&] { ++dismissed; });
    // Called while the first fade is still running: this completion is dropped, so dismissed ends
    // at 1 rather than 2.
    again->dismiss(true, [&] { ++dismissed; });
    advance(0.5);
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(again->isPresented());
}

TEST_F(FormSheetTest, TheSharedBackgroundIsABlurredPictureOfTheScreenWhenAsked)
{
    struct Case {
        bool blurred;
        Color colour;
    };
    for (const Case& c : { Case { true, Color::clear() }, Case { false, Color::fromWhite(0, 0.3) } }) {
        SCOPED_TRACE(c.blurred);
        FormSheetController::sharedBackground() = { .blurred = c.blurred, .blurRadius = 5.0, .backgroundColor = c.colour };
        auto sheet = FormSheetController::create(ViewController::create(), { 600, 600 });
        ASSERT_TRUE(sheet->present(false));
        advance(0.01);
        EXPECT_EQ(sheet->backgroundView()->backgroundColor(), c.colour);
        auto picture = sheet->blurredBackgroundView();
        ASSERT_TRUE(picture);
        // The picture view exists in both cases; only its visibility follows the blurred setting.
        EXPECT_EQ(picture->isHidden(), !c.blurred);
        if (c.blurred) {
            ASSERT_TRUE(picture->image());
            EXPECT_EQ(picture->image()->size(), (Size { 1024, 768 }));
            // The app's red screen lies beneath, softened but still red.
            auto pixel = picture->image()->colorAt({ 50, 50 });
            EXPECT_NEAR(pixel.red, 1, 0.05);
            EXPECT_NEAR(pixel.green, 0, 0.05);
        }
        // Each round has to take its sheet down, since the next round's present() is refused while
        // one is up.
        sheet->dismiss(false);
        advance(0.01);
    }
}
