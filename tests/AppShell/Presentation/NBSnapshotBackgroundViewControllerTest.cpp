/*
 * Checks a controller that lays content over a processed picture of another view, and then the
 * full-screen dialog with its one button. The picture tests share a small two-coloured source that
 * is in no window; its sharp edge lets single pixels tell scale, position and blur. The dialog's
 * test needs a real window, laid out before the frames are read, because it drives the button with
 * scripted taps.
 */
#include "AppShell/Presentation/NBSnapshotBackgroundViewController.h"

#include "AppShell/Presentation/NBFullscreenDialogViewController.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TouchScript.h"
#include "Platform/UI/Window.h"
#include "tests/AppShell/AppShellTest.h"

using namespace veldrin::test;

namespace {

/// A source to take a picture of: white on the left half, red on the right.
std::shared_ptr<plat::View> twoToneSource()
{
    // 100 × 60 points with the edge at x = 50, so a point's x alone tells which colour belongs
    // there.
    auto source = plat::View::create({ 0, 0, 100, 60 });
    source->setBackgroundColor(plat::Color::white());
    auto right = plat::View::create({ 50, 0, 50, 60 });
    right->setBackgroundColor(plat::Color::fromRGB(1, 0, 0));
    source->addSubview(right);
    return source;
}

}

class NBSnapshotBackgroundViewControllerTest : public AppShellTest { };

TEST_F(NBSnapshotBackgroundViewControllerTest, AdoptsTheContentAtOnceAndLetsItDecideAboutTheStatusBar)
{
    auto content = std::make_shared<plat::ViewController>();
    auto background = NBSnapshotBackgroundViewController::create(content, twoToneSource());
    EXPECT_EQ(content->parentViewController(), background);
    // Creating the background must link the two controllers without loading a view. Asking for
    // view() before this line would load it and spoil the check.
    EXPECT_FALSE(background->isViewLoaded());
    EXPECT_EQ(background->childViewControllerForStatusBarHidden(), content);
}

TEST_F(NBSnapshotBackgroundViewControllerTest, ThePictureIsTheSourceAtScreenScaleThroughTheProcessing)
{
    // The source is in no window: the screen's scale still applies.
    auto source = twoToneSource();
    std::shared_ptr<const plat::Image> handed;
    // A single pixel, so it cannot be mistaken for the captured picture; below, it is the pointer
    // that is compared.
    auto processed = plat::Image::fromPixels(1, 1, std::vector<std::uint32_t> { 0xff00ff00 });
    auto background = NBSnapshotBackgroundViewController::create(std::make_shared<plat::ViewController>(), source,
        [&](const std::shared_ptr<const plat::Image>& picture) {
            // Kept through a reference so the test can look at what the processing was given as
            // well as at what it returned.
            handed = picture;
            return processed;
        });
    EXPECT_EQ(background->processedSnapshotImage(), processed);
    ASSERT_TRUE(handed);
    // Two pixels to a point: 100 × 60 points give 200 × 120 pixels.
    EXPECT_EQ(handed->pixelWidth(), 200);
    EXPECT_EQ(handed->pixelHeight(), 120);
    EXPECT_EQ(handed->colorAt({ 20, 30 }), plat::Color::white());
    // colorAt() counts in points: x = 80 is right of the edge at 50. Counted in pixels, 80 would
    // still fall in the white half, which reaches to 100.
    EXPECT_EQ(handed->colorAt({ 80, 30 }), plat::Color::fromRGB(1, 0, 0));

    // Without processing, the dark blur: both halves darkened, the edge between them blurred.
    auto dark = NBSnapshotBackgroundViewController::create(std::make_shared<plat::ViewController>(), source)->processedSnapshotImage();
    ASSERT_TRUE(dark);
    // 45 points away from the edge, so this pixel tells about the darkening, while the next one,
    // on the edge, tells about the blur.
    auto left = dark->colorAt({ 5, 30 });
    auto middle = dark->colorAt({ 50, 30 });
    EXPECT_LT(left.red, 0.5);
    EXPECT_LT(left.green, 0.5);
    // Both halves carry red but only the white one carries green, so a mix of the two has more red
    // than green and still some green.
    EXPECT_GT(middle.red, middle.green) << "red has bled into the middle";
    EXPECT_GT(middle.green, 0.01) << "and white into the red";
}

TEST_F(NBSnapshotBackgroundViewControllerTest, TheContentLiesOverThePictureAtFullSize)
{
    auto content = std::make_shared<plat::ViewController>();
    auto background = NBSnapshotBackgroundViewController::create(content, twoToneSource());
    // Asking for the view loads it; the subviews are listed from back to front, so the picture
    // comes first.
    auto& subviews = background->view()->subviews();
    ASSERT_EQ(subviews.size(), 2u);
    auto picture = std::dynamic_pointer_cast<plat::ImageView>(subviews[0]);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->frame(), plat::Rect(0, 0, 100, 60)) << "at its natural size, top left";
    EXPECT_EQ(subviews[1], content->view());
    EXPECT_EQ(content->view()->frame(), background->view()->bounds());
    // Must be clear, or the content would hide the picture behind it.
    EXPECT_EQ(content->view()->backgroundColor(), plat::Color::clear());
    EXPECT_EQ(content->view()->autoresizingMask(), unsigned(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight));
}

class NBFullscreenDialogViewControllerTest : public AppShellTest { };

TEST_F(NBFullscreenDialogViewControllerTest, ALongMessageWrapsAboveTheButtonAndTheCompletionRunsOnce)
{
    int completions = 0;
    auto dialog = NBFullscreenDialogViewController::create(
        "Your locations are being moved to the new version of the app; this takes a moment.", [&] { ++completions; });
    auto window = plat::Window::create({ 0, 0, 320, 568 });
    window->setRootViewController(dialog);
    window->makeKeyAndVisible();
    plat::Window::layoutVisibleWindows();
    EXPECT_TRUE(dialog->prefersStatusBarHidden());

    auto label = dialog->messageLabel();
    // At most 195 points wide, which forces this message onto several lines.
    EXPECT_LE(label->frame().width(), 320 - 125);
    EXPECT_GT(label->frame().height(), 60) << "several lines";
    EXPECT_DOUBLE_EQ(label->center().x, 160);
    EXPECT_DOUBLE_EQ(label->center().y, 148);
    auto button = dialog->button();
    // Centred: (320 - 150) / 2 = 85. The button's top overlaps the label's bottom by 15 points.
    EXPECT_EQ(button->frame(), plat::Rect(85, label->frame().maxY() - 15, 150, 150));
    EXPECT_EQ(button->titleForState(plat::ControlStateNormal), "OK");
    EXPECT_TRUE(button->isExclusiveTouch());

    // 30 points above the button's lower edge, far below the strip it shares with the label.
    const plat::Point inButton { 160, button->frame().maxY() - 30 };
    plat::TouchScript::tap(window, inButton);
    advance(0.2);
    // A second tap on the same spot, after the first has been handled, must not run the completion
    // again.
    plat::TouchScript::tap(window, inButton);
    advance(0.2);
    EXPECT_EQ(completions, 1);
    window->setRootViewController(nullptr);
}
