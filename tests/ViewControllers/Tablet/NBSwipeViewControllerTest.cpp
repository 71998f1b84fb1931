// The early swipe container (made through the app's definition, with the app's tablet
// storyboard behind its pages), its map pull-out and the side-swipe controller. Nothing in the
// app shows them; these pin them as written.

#include "ViewControllers/Tablet/NBMapPulloutViewController.h"
#include "ViewControllers/Tablet/NBSideSwipeGestureController.h"
#include "ViewControllers/Tablet/NBSwipeViewController.h"

#include "AppShell/Launch/NBControllerAssembly.h"
#include "AppShell/Launch/NBViewControllerAssembly.h"
#include "AppShell/Strips/NBStripViewCellViewController.h"
#include "AppShell/Strips/NBStripViewController.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "ViewControllers/MapOverlay/NBMapOverlayViewController.h"
#include "ViewControllers/NBViewControllersInstallation.h"
#include "ViewControllers/Tablet/NBHourlyForecastGraphViewController.h"
#include "ViewControllers/Tablet/NBNowViewController.h"

#include "Platform/Graphics/Image.h"
#include "Platform/UI/Device.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/Touch.h"
#include "Platform/UI/TouchScript.h"
#include "Platform/UI/Window.h"
#include "tests/AppShell/AppShellTest.h"

#include <gtest/gtest.h>

using namespace veldrin::test;
using SwipeState = plat::GestureRecognizer::State;

// Builds the app's own assemblies, so the swipe container arrives with its real pages. Two
// locations are saved and the second one is made active, which lets the tests tell a view that
// follows the active location from one that shows Zurich.
class NBSwipeViewControllerTest : public AppCompositionTest {
protected:
    void SetUp() override
    {
        AppCompositionTest::SetUp();
        plat::Device::configure(plat::Device::Configuration::tablet());
        // In these tests orientation 3 goes with the 1024 by 768 screen and 1 with the 768 by 1024
        // screen.
        plat::Application::shared().setStatusBarOrientation(3);
        installViewControllers(*factory);
        locations = factory->assembly<NBControllerAssembly>().userLocationsController();
        zurich = locations->saveLocationWithLocation(makeLocation("315078", 47.37, 8.54, "CH", std::nullopt, "Zurich"), std::nullopt);
        bern = locations->saveLocationWithLocation(makeLocation("312122", 46.95, 7.45, "CH", std::nullopt, "Bern"), std::nullopt);
        locations->setActiveUserLocation(bern);
    }
    // The window goes first, while the tablet configuration still holds; the phone configuration
    // is then put back for the tests that follow.
    void TearDown() override
    {
        window.reset();
        plat::Device::configure(plat::Device::Configuration::phone());
        AppCompositionTest::TearDown();
    }
    // The screen size is configured before the container is asked for, so the container and its
    // window are made for the same size. The short advance and the layout pass settle offsets and
    // frames, which the callers read at once.
    std::shared_ptr<NBSwipeViewController> show(plat::Size screen)
    {
        auto device = plat::Device::Configuration::tablet();
        device.screenSize = screen;
        plat::Device::configure(device);
        auto swipe = factory->assembly<NBViewControllerAssembly>().swipeViewController();
        window = plat::Window::create({ { 0, 0 }, screen });
        window->setRootViewController(swipe);
        window->makeKeyAndVisible();
        advance(0.01);
        window->layoutIfNeeded();
        return swipe;
    }

    std::shared_ptr<NBUserLocationsController> locations;
    std::shared_ptr<NBUserLocation> zurich;
    std::shared_ptr<NBUserLocation> bern;
    std::shared_ptr<plat::Window> window;
};

// Checks the starting state as a whole: scroll position, picture, nesting of the pages, and which
// location each part shows.
TEST_F(NBSwipeViewControllerTest, StartsOnTheSecondPageOverTheSharpPictureInEitherOrientation)
{
    struct Case {
        int orientation;
        plat::Size screen;
        double offset;
    };
    // The expected offset is one screen width, since the second page begins where the first ends:
    // 1024 in landscape and 768 in portrait.
    for (const Case& c : { Case { 3, { 1024, 768 }, 1024 }, Case { 1, { 768, 1024 }, 768 } }) {
        SCOPED_TRACE(c.orientation);
        plat::Application::shared().setStatusBarOrientation(c.orientation);
        auto swipe = show(c.screen);
        ASSERT_TRUE(swipe);
        auto across = swipe->horizontalStripViewController();
        auto down = swipe->verticalStripViewController();
        ASSERT_TRUE(across && down);
        EXPECT_EQ(swipe->userLocationsController(), locations);
        EXPECT_TRUE(across->isHorizontal());
        EXPECT_FALSE(down->isHorizontal());
        EXPECT_DOUBLE_EQ(across->scrollView()->contentOffset().x, c.offset);
        EXPECT_FALSE(across->scrollView()->bounces());
        EXPECT_FALSE(down->scrollView()->bounces());
        EXPECT_TRUE(down->scrollView()->isPagingEnabled());
        EXPECT_NEAR(swipe->imageView()->alpha(), 1, 1e-9) << "the sharp picture shows on the second page";
        EXPECT_NEAR(swipe->blurredImageView()->alpha(), 0, 1e-9);
        ASSERT_TRUE(swipe->imageView()->image());

        // The pages: the hourly graph, then the strip down (the now screen over the daily card).
        const auto& pages = across->viewControllersInStrip();
        ASSERT_EQ(pages.size(), 2u);
        EXPECT_TRUE(std::dynamic_pointer_cast<NBHourlyForecastGraphViewController>(pages[0]));
        // The vertical strip is itself the second page of the horizontal one, so the container
        // starts on the vertical strip's first row.
        EXPECT_EQ(pages[1], down);
        const auto& rows = down->viewControllersInStrip();
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_TRUE(std::dynamic_pointer_cast<NBNowViewController>(rows[0]));
        auto daily = swipe->dailyForecastViewController();
        ASSERT_TRUE(daily);
        EXPECT_EQ(rows[1], daily);
        EXPECT_EQ(swipe->dailyForecastViewController(), daily) << "made once";
        // Bern is the active location, so Zurich here shows that the daily card does not follow
        // the active one.
        EXPECT_EQ(daily->userLocation(), zurich);
        EXPECT_FALSE(daily->presentationController());

        // The docked map of the favourite just off the right edge, the pull-out at the edge.
        ASSERT_TRUE(swipe->mapOverlayController());
        EXPECT_EQ(swipe->mapOverlayController()->userLocation(), zurich);
        // The left edge equals the screen's width, so none of its 100 points is visible: in
        // landscape it runs from 1024 to 1124.
        EXPECT_EQ(swipe->mapOverlayController()->view()->frame(), (plat::Rect { c.screen.width, 0, 100, c.screen.height }));
        EXPECT_EQ(swipe->pulloutController()->mapOverlayController()->userLocation(), bern) << "the pull-out's map: the active location";
        auto pullout = swipe->pulloutController()->view();
        EXPECT_DOUBLE_EQ(pullout->frame().maxX(), c.screen.width);
        // The top edge, not the centre, lies at half the height: in landscape the pull-out covers
        // 384 to 434.
        EXPECT_DOUBLE_EQ(pullout->frame().origin.y, c.screen.height / 2);
        EXPECT_DOUBLE_EQ(pullout->frame().height(), 50);
        // Lets go of this round's window before the next round changes the orientation and the
        // screen size.
        window.reset();
    }
}

// Across, the sharp picture's alpha is the offset divided by the width; down, it is 1 minus the
// offset divided by the height. Both are held between 0 and 1: 1400 / 1024 is about 1.37 and gives
// 1, while 1 - 900 / 768 is about -0.17 and gives 0.
TEST_F(NBSwipeViewControllerTest, TheCrossFadeFollowsEitherStrip)
{
    struct Case {
        bool horizontal;
        double offset;
        double sharp;
    };
    const Case cases[] = {
        { true, 0, 0 },      // the hourly graph: blurred
        { true, 512, 0.5 },
        { true, 1024, 1 },   // the strip down: sharp
        { true, 1400, 1 },   // at most 1
        { false, 0, 1 },     // the now screen: sharp
        { false, 384, 0.5 },
        { false, 768, 0 },   // the daily card: blurred
        { false, 900, 0 },   // at least 0
    };
    // One container serves all the cases, so each call has to set both alphas afresh whatever the
    // last one left.
    auto swipe = show({ 1024, 768 });
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.horizontal << " " << c.offset);
        const plat::Point offset = c.horizontal ? plat::Point { c.offset, 0 } : plat::Point { 0, c.offset };
        EXPECT_DOUBLE_EQ(NBSwipeViewController::sharpAlpha(c.horizontal, offset, { 1024, 768 }), c.sharp);
        auto& strip = c.horizontal ? *swipe->horizontalStripViewController() : *swipe->verticalStripViewController();
        // Calls the scroll callback directly, without moving the strip. Which strip is passed
        // decides whether the fade follows x or y.
        swipe->didScrollToContentOffset(strip, offset, NBStripScrollDirection::None);
        EXPECT_DOUBLE_EQ(swipe->imageView()->alpha(), c.sharp);
        // The two pictures always add up to 1, so one fades in exactly as the other fades out.
        EXPECT_DOUBLE_EQ(swipe->blurredImageView()->alpha(), 1 - c.sharp);
    }
}

// Shows the pull-out by itself as the root of a window, so its view is 1024 wide and positions in
// the window can be compared with its constraints directly.
class NBMapPulloutViewControllerTest : public AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        plat::Device::configure(plat::Device::Configuration::tablet());
        locations = NBUserLocationsController::create();
        auto zurich = locations->saveLocationWithLocation(makeLocation("315078"), std::nullopt);
        locations->setActiveUserLocation(zurich);
        pullout = NBMapPulloutViewController::create();
        // The active location is set and the controller handed over before the pull-out enters the
        // window, so its map can show that location from the start.
        pullout->setUserLocationsController(locations);
        window = plat::Window::create({ 0, 0, 1024, 768 });
        window->setRootViewController(pullout);
        window->makeKeyAndVisible();
        advance(0.01);
        window->layoutIfNeeded();
    }
    void TearDown() override
    {
        window.reset();
        pullout.reset();
        plat::Device::configure(plat::Device::Configuration::phone());
        AppShellTest::TearDown();
    }
    // Reads the width from the tab's image, so the expectations follow the artwork. The image must
    // exist, which is why the test asserts it before the first call.
    double tabWidth() const { return pullout->pulloutTab()->image()->size().width; }

    std::shared_ptr<NBUserLocationsController> locations;
    std::shared_ptr<NBMapPulloutViewController> pullout;
    std::shared_ptr<plat::Window> window;
};

// With W the view's width and T the tab's, the closed zone begins at W - 2T = 964 and rests at W -
// T = 994. The half-open zone lies between W/2 - 2T = 452 and W/2 = 512 and rests at W/2 - T =
// 482, which puts the tab's right edge on the middle. Below T the tab rests at 0, flipped.
TEST_F(NBMapPulloutViewControllerTest, AReleasedTabSnapsClosedHalfOrFullyOpen)
{
    // W 1024, T 30: closed above 964, half open between 452 and 512 (exclusive), open below 30.
    struct Case {
        double x;
        double rest;
        bool flipped;
    };
    // The limits 964, 452, 512 and 30 belong to no zone: a tab released exactly there, or anywhere
    // between zones such as 700, stays where it is.
    const Case cases[] = {
        { 1000, 994, false }, { 965, 994, false }, { 964, 964, false }, { 700, 700, false },
        { 511, 482, false }, { 453, 482, false }, { 452, 452, false }, { 512, 512, false },
        { 29, 0, true }, { 30, 30, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const auto snap = NBMapPulloutViewController::snappedPosition(c.x, 1024, 30);
        EXPECT_DOUBLE_EQ(snap.x, c.rest);
        EXPECT_EQ(snap.flipped, c.flipped);
    }
}

// Follows one tab through its states: at rest, carried, released, fully open and closed again. The
// first part uses scripted touches to prove that the gesture is connected; the second calls
// moveTab directly to set state and position exactly.
TEST_F(NBMapPulloutViewControllerTest, TheTabCarriesTheMapAndFlipsWhenFullyOpen)
{
    ASSERT_TRUE(pullout->pulloutTab()->image()) << "MapTab is drawn by the asset tool";
    const double t = tabWidth();
    EXPECT_EQ(pullout->mapOverlayController()->userLocation(), locations->activeUserLocation()) << "the map shows the active location";
    EXPECT_DOUBLE_EQ(pullout->pulloutTab()->frame().origin.x, 1024 - t) << "at rest at the right edge";
    EXPECT_DOUBLE_EQ(pullout->pulloutTab()->center().y, 384);

    // A drag that starts outside the tab does not move it.
    plat::TouchScript::drag(window, { 500, 384 }, { 300, 384 }, 0.2);
    advance(0.5);
    // The sliding constraint does not exist until a drag has moved the tab, so its absence shows
    // that this one was ignored.
    EXPECT_FALSE(pullout->slidingConstraint());

    // One on the tab carries it, the map right behind it at the view's width. (Slowly: the pan
    // begins 10 points on, which must still be on the tab.)
    plat::TouchScript::drag(window, { 1024 - t / 2, 384 }, { 700, 384 }, 1.0, 0, false);
    advance(1.1);
    ASSERT_TRUE(pullout->slidingConstraint());
    // The constant is counted from the right edge and grows more negative to the left: a tab at
    // 700 has 700 - 1024 = -324.
    EXPECT_NEAR(pullout->slidingConstraint()->constant(), 700 - 1024, 1);
    EXPECT_DOUBLE_EQ(pullout->mapSizeConstraints().front()->constant(), 1024);
    window->layoutIfNeeded();
    // The tab covers 700 to 700 + t, and the map begins where it ends.
    EXPECT_NEAR(pullout->mapOverlayController()->view()->frame().origin.x, 700 + t, 1);
    EXPECT_DOUBLE_EQ(pullout->mapOverlayController()->view()->frame().width(), 1024);
    plat::TouchScript::lift(window, { 700, 384 });
    advance(0.5);
    EXPECT_NEAR(pullout->slidingConstraint()->constant(), 700 - 1024, 1) << "released in no snap zone, it stays";

    // Released near the left edge it opens fully, mirrored over the map's edge.
    pullout->moveTab(SwipeState::Began, 700);
    // 10 lies within the tab's width of the left edge, so the resting place is 0 and the constant
    // becomes 0 - 1024.
    pullout->moveTab(SwipeState::Ended, 10);
    EXPECT_TRUE(pullout->isFlipped());
    EXPECT_DOUBLE_EQ(pullout->slidingConstraint()->constant(), -1024);
    // Between the tab and the map this constant is the tab's width while flipped and 0 otherwise,
    // so flipping and unflipping must each set it.
    EXPECT_DOUBLE_EQ(pullout->connectingConstraint()->constant(), t);
    advance(0.2);
    // The mirroring is checked after the clock has moved on, while the constraints above are
    // checked at once.
    EXPECT_EQ(pullout->pulloutTab()->transform(), plat::AffineTransform::makeScale(-1, 1));

    // The next drag unflips it first, and does nothing else on that event.
    pullout->moveTab(SwipeState::Began, 40);
    EXPECT_FALSE(pullout->isFlipped());
    EXPECT_DOUBLE_EQ(pullout->connectingConstraint()->constant(), 0);
    EXPECT_DOUBLE_EQ(pullout->slidingConstraint()->constant(), 40);
    advance(0.2);
    EXPECT_TRUE(pullout->pulloutTab()->transform().isIdentity());
    pullout->moveTab(SwipeState::Changed, 1000);
    pullout->moveTab(SwipeState::Ended, 1000);
    // 1000 is past the closed limit, so the tab rests at W - t and the constant is -t. For a tab
    // 30 wide that is 994 and -30.
    EXPECT_DOUBLE_EQ(pullout->slidingConstraint()->constant(), -t) << "closed";
}

// Needs no app state or locations, only the manual clock that plays the scripted drags.
class NBSideSwipeGestureControllerTest : public veldrin::test::ManualClockTest { };

// The target's left edge is at 600 and a touch must be less than 20 points from it on either side:
// 581 and 619.9 are taken, 580 and 620 are not. A touch with two taps is refused even at 605.
TEST_F(NBSideSwipeGestureControllerTest, OnlyASingleTouchNearTheTargetsEdgeDragsIt)
{
    auto source = plat::ViewController::create();
    auto target = plat::ViewController::create();
    auto window = plat::Window::create({ 0, 0, 1024, 768 });
    window->setRootViewController(source);
    window->makeKeyAndVisible();
    // The recognizer sits on the source's view, which contains the target, so touches just outside
    // the target's left edge can reach it too.
    source->view()->addSubview(target->view());
    target->view()->setFrame({ 600, 0, 424, 768 });
    auto controller = NBSideSwipeGestureController::create(source, target);
    ASSERT_EQ(controller->gestureRecognizer()->view(), source->view());

    struct Case {
        double x;
        int taps;
        bool receives;
    };
    const Case cases[] = { { 610, 1, true }, { 619.9, 1, true }, { 620, 1, false }, { 581, 1, true }, { 580, 1, false }, { 605, 2, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << " x" << c.taps);
        // This touch is only handed to the filter and never sent to the window, so the target
        // stays at 600 for all the cases.
        plat::Touch touch(window, { c.x, 300 }, 0, c.taps);
        EXPECT_EQ(controller->shouldReceiveTouch(*controller->gestureRecognizer(), touch), c.receives);
    }

    // A drag from near the edge: the left edge follows, the right edge stays.
    plat::TouchScript::drag(window, { 605, 300 }, { 300, 300 }, 0.2);
    advance(0.5);
    // The edge goes to the finger's position and is not shifted by the distance dragged, which
    // would give 295. The right edge stays at 1024, so the width grows from 424 to 1024 - 300 =
    // 724.
    EXPECT_EQ(target->view()->frame(), (plat::Rect { 300, 0, 724, 768 }));
    // One from far away moves nothing.
    plat::TouchScript::drag(window, { 900, 300 }, { 600, 300 }, 0.2);
    advance(0.5);
    EXPECT_EQ(target->view()->frame(), (plat::Rect { 300, 0, 724, 768 }));
}
