// The device start options (`--idiom`, `--orientation`, `--model`), the `rotate` and `tilt` script commands,
// and motion effects: what a tilt moves, and what it leaves alone.

#include "Platform/Graphics/Image.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Device.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/MotionEffect.h"
#include "Platform/UI/Presenter.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/ScriptRunner.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

// The page's parallax: the centre moves by (h × 10, v × 15).
class TiltParallax : public MotionEffect {
public:
    // Scales the centre by the tilt, so (0.5, -1) gives (5, -15). The alpha entry is the same for
    // any tilt and sits beside the centre as a second key path; the tests below read just the
    // motion offset.
    std::map<std::string, Point> keyPathsAndRelativeValuesForViewerOffset(Point offset) const override
    {
        return { { "center", { offset.x * 10, offset.y * 15 } }, { "alpha", { 1, 1 } } };
    }
};

// Writes down the rotation calls it hears.
class RotationRecorder : public ViewController {
public:
    // Kept in the order heard, so one comparison checks both the calls and their sequence.
    std::vector<std::string> calls;
    void willRotateToInterfaceOrientation(int orientation, TimeInterval) override { calls.push_back("will " + std::to_string(orientation)); }
    void didRotateFromInterfaceOrientation(int orientation) override { calls.push_back("did from " + std::to_string(orientation)); }
};

}

class PresenterDeviceOptionsTest : public veldrin::test::ManualClockTest {
protected:
    // Device and Application are shared by the tests in the process, so the idiom, the tilt and
    // the status bar orientation are put back before the base class tears down. Otherwise a tablet
    // set up here would be the next test's device.
    void TearDown() override
    {
        Device::configure(Device::Configuration::phone());
        Device::setViewerOffset({ 0, 0 });
        Application::shared().resetForTesting();
        ManualClockTest::TearDown();
    }
};

// Each row goes through the two stages of a start: parseArguments checks the options and takes
// them out of the list, then configureDevice applies them. A refused row must stop at the first
// stage with its exact message.
TEST_F(PresenterDeviceOptionsTest, IdiomOrientationAndModelConfigureTheDeviceOrAreRefused)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string error; // empty: accepted
        // The last three fields are compared for accepted rows only; refused rows leave them
        // blank. In the accepted rows orientation 1 goes with the portrait sizes and 3 with the
        // landscape ones.
        Size screen;
        int orientation;
        std::string model;
    };
    // The refusals of a malformed model share this beginning; each row adds the refused value in
    // quotes.
    const std::string badModel = "--model is a family, a generation, a comma and a number, such as iPhone3,1; not ";
    const Case cases[] = {
        { {}, "", { 320, 568 }, 1, "iPhone7,2" },
        { { "--idiom", "phone" }, "", { 320, 568 }, 1, "iPhone7,2" },
        { { "--idiom", "pad" }, "", { 1024, 768 }, 3, "iPad4,1" },
        { { "--idiom", "pad", "--orientation", "portrait" }, "", { 768, 1024 }, 1, "iPad4,1" },
        { { "--orientation", "landscape", "--idiom", "pad" }, "", { 1024, 768 }, 3, "iPad4,1" },
        { { "--orientation", "portrait" }, "", { 320, 568 }, 1, "iPhone7,2" },
        { { "--model", "iPhone3,1" }, "", { 320, 568 }, 1, "iPhone3,1" },
        { { "--model", "iPad1,1", "--idiom", "pad" }, "", { 1024, 768 }, 3, "iPad1,1" },
        { { "--idiom", "watch" }, "--idiom is phone or pad, not \"watch\"", {}, 0, "" },
        { { "--idiom" }, "--idiom needs a value", {}, 0, "" },
        { { "--idiom", "pad", "--orientation", "sideways" }, "--orientation is portrait or landscape, not \"sideways\"", {}, 0, "" },
        { { "--orientation", "landscape" }, "--orientation landscape needs --idiom pad: the phone interface is portrait only", {}, 0, "" },
        { { "--model", "iPhone" }, badModel + "\"iPhone\"", {}, 0, "" },
        { { "--model", "3,1" }, badModel + "\"3,1\"", {}, 0, "" },
        { { "--model", "iPhone3,1x" }, badModel + "\"iPhone3,1x\"", {}, 0, "" },
        { { "--model", "iPhone3," }, badModel + "\"iPhone3,\"", {}, 0, "" },
        { { "--model" }, "--model needs a value", {}, 0, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        // A mail account set up by the container's settings outlives the idiom's configuration.
        auto start = Device::Configuration::phone();
        // Set before configureDevice runs, so the last check of the loop shows that applying an
        // idiom carries the account over instead of starting from a fresh configuration.
        start.hasMailAccount = true;
        Device::configure(start);
        // Back to 1 for each row, so that a 3 must come from this row's options and not from an
        // earlier tablet row.
        Application::shared().setStatusBarOrientation(1);
        // An option that parseArguments does not take itself. It has to come out untouched and in
        // order, with the device options after it removed.
        std::vector<std::string> arguments { "--home", "h" };
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        std::string error;
        auto options = Presenter::parseArguments(arguments, &error);
        if (!c.error.empty()) {
            EXPECT_FALSE(options);
            EXPECT_EQ(error, c.error);
            continue;
        }
        ASSERT_TRUE(options) << error;
        EXPECT_EQ(arguments, (std::vector<std::string> { "--home", "h" })) << "the rest is left";
        Presenter::configureDevice(*options);
        EXPECT_EQ(plat::Screen::mainBounds().size, c.screen);
        EXPECT_EQ(plat::Screen::mainScale(), 2);
        EXPECT_EQ(Application::shared().statusBarOrientation(), c.orientation);
        // The phone is 320 wide and the narrowest tablet row 768, so the width alone tells which
        // idiom the row expects.
        EXPECT_EQ(Device::current().userInterfaceIdiom() == UserInterfaceIdiom::Pad, c.screen.width > 320);
        EXPECT_EQ(Device::current().model(), c.model);
        EXPECT_TRUE(Device::current().hasMailAccount());
    }
}

TEST_F(PresenterDeviceOptionsTest, RotateAndTiltAreCheckedWhenTheScriptIsReadAndPlayedOnTheApp)
{
    const std::pair<const char*, const char*> refused[] = {
        { "rotate sideways", "line 1: rotate is portrait, landscape-left, landscape-right or upside-down, not \"sideways\"" },
        { "rotate", "line 1: rotate needs an argument" },
        { "tilt 1.5 0", "line 1: a tilt is two numbers from -1 to 1" },
        { "tilt 0 -1.01", "line 1: a tilt is two numbers from -1 to 1" },
        { "tilt 0", "line 1: tilt needs 2 numbers" },
    };
    // The refusal comes from parse, before anything is played, and names the line of the script at
    // fault.
    for (const auto& [line, message] : refused) {
        Error error;
        EXPECT_FALSE(ScriptRunner::parse(line, &error)) << line;
        EXPECT_EQ(error.localizedDescription(), message);
    }

    // Starts as a tablet in orientation 3, so the script's first "rotate portrait" is a real
    // change, from 3 to 1.
    Device::configure(Device::Configuration::tablet());
    Application::shared().setStatusBarOrientation(3);
    auto window = Window::create(plat::Screen::mainBounds());
    auto screen = std::make_shared<RotationRecorder>();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    auto moving = View::create({ 100, 100, 50, 50 });
    window->addSubview(moving);
    moving->addMotionEffect(std::make_shared<TiltParallax>());

    // The third line repeats the first. The recorder must then hold one will and did pair, not
    // two.
    auto script = ScriptRunner::parse("rotate portrait\ntilt 0.5 -1\nrotate portrait\n");
    ASSERT_TRUE(script);
    bool finished = false;
    script->start([&] { finished = true; });
    // The checks below wait for the finish callback, so they see the state after all three lines.
    ASSERT_TRUE(runUntil([&] { return finished; }));
    EXPECT_EQ(Application::shared().statusBarOrientation(), 1);
    EXPECT_EQ(screen->calls, (std::vector<std::string> { "will 1", "did from 3" })) << "the second turn to the same side does nothing";
    EXPECT_EQ(Device::current().viewerOffset(), (Point { 0.5, -1 }));
    // The tilt of (0.5, -1) through the parallax: 0.5 × 10 = 5 and -1 × 15 = -15.
    EXPECT_EQ(moving->layer()->motionOffset(), (Point { 5, -15 }));
}

class MotionEffectTest : public veldrin::test::ManualClockTest {
protected:
    void TearDown() override
    {
        // The viewer offset is the only shared device state these tests change; left tilted, it
        // would shift views with motion effects in later tests.
        Device::setViewerOffset({ 0, 0 });
        ManualClockTest::TearDown();
    }
};

TEST_F(MotionEffectTest, TheTiltMovesWhatIsDrawnNotTheModel)
{
    auto root = View::create({ 0, 0, 200, 200 });
    root->setBackgroundColor(Color::white());
    auto card = View::create({ 50, 50, 40, 40 });
    card->setBackgroundColor(Color::black());
    root->addSubview(card);
    EXPECT_TRUE(card->motionEffects().empty());
    // Kept in a variable because the effect is removed at the end by passing the same object.
    auto effect = std::make_shared<TiltParallax>();
    card->addMotionEffect(effect);
    ASSERT_EQ(card->motionEffects().size(), 1u);
    EXPECT_EQ(card->layer()->motionOffset(), (Point {})) << "the device is held straight";

    // Each tilt with the offset it must give. The last row is held to the range of -1 to 1 before
    // scaling: (3, -2) counts as (1, -1) and gives (10, -15).
    const std::pair<Point, Point> tilts[] = {
        { { 0, 0 }, { 0, 0 } },
        { { 1, 0 }, { 10, 0 } },
        { { -1, 1 }, { -10, 15 } },
        { { 0.5, -0.5 }, { 5, -7.5 } },
        { { 3, -2 }, { 10, -15 } }, // beyond the sensor's range: as far as it goes
    };
    for (const auto& [tilt, offset] : tilts) {
        SCOPED_TRACE(testing::Message() << tilt.x << "," << tilt.y);
        Device::setViewerOffset(tilt);
        // Applies the new tilt to the card through its root, so the offset can be read at once
        // without drawing a frame.
        View::applyMotionEffectsInTree(*root);
        EXPECT_EQ(card->layer()->motionOffset(), offset);
        EXPECT_EQ(card->frame(), (Rect { 50, 50, 40, 40 })) << "the model stays";
        // The point is 2 points inside the model frame. Tilted by (1, 0) the card is drawn from x
        // 60, so a hit test that followed the picture would miss it here.
        EXPECT_EQ(root->hitTest({ 52, 52 }), card);
    }

    // Drawn: tilted right and down, the card's picture moves 10 right and 15 down.
    Device::setViewerOffset({ 1, 1 });
    View::applyMotionEffectsInTree(*root);
    LayerRenderer renderer({ 200, 200 }, 2);
    auto frame = renderer.render(*root->layer());
    ASSERT_TRUE(frame);
    // The card is drawn over x 60 to 100 and y 65 to 105. The first point lies in the model frame
    // but outside the picture, so the white root shows; the second lies outside the model frame,
    // which ends at 90, but inside the picture.
    EXPECT_EQ(frame->colorAt({ 55, 55 }), Color::white());
    EXPECT_EQ(frame->colorAt({ 95, 100 }), Color::black());

    // A layout pass follows the offset too; without the effect the picture comes home.
    Device::setViewerOffset({ -1, 0 });
    // The tilt is not applied by hand this time: the layout pass alone has to bring the offset to
    // -1 × 10 = -10.
    card->setNeedsLayout();
    card->layoutIfNeeded();
    EXPECT_EQ(card->layer()->motionOffset(), (Point { -10, 0 }));
    card->removeMotionEffect(*effect);
    EXPECT_EQ(card->layer()->motionOffset(), (Point {}));
}
