/*
 * Checks the tablet's placeholder screen and then the assemblies that create the tablet screens.
 * The first fixture wires the screen by hand with a location list, a locations controller and a
 * fake weather service, and shows it in a landscape window. Its tests cover the picture, the
 * sliding location strip, the cached screenshots and the saving of sample locations. The second
 * suite asks the app's component factory for its screens instead, and checks that they share one
 * locations controller and which of them are shared or made anew on each request.
 */
#include "ViewControllers/Tablet/NBEmptyMockupViewController.h"

#include "AppShell/Launch/NBComponentFactory.h"
#include "AppShell/Launch/NBControllerAssembly.h"
#include "AppShell/Launch/NBNavigationAssembly.h"
#include "AppShell/Launch/NBViewControllerAssembly.h"
#include "Locations/LocationList/NBLocationListViewController.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "NBKit/Services/NBServiceQueue.h"
#include "ViewControllers/NBViewControllersInstallation.h"
#include "ViewControllers/Tablet/NBAnimationTransitionController.h"
#include "ViewControllers/Tablet/NBDailyGraphViewController.h"
#include "ViewControllers/Tablet/NBHourlyForecastGraphViewController.h"
#include "ViewControllers/Tablet/NBNavigationButtonsViewController.h"
#include "ViewControllers/Tablet/NBNavigationContainerViewController.h"
#include "ViewControllers/Tablet/NBNavigationController.h"
#include "ViewControllers/Tablet/NBSwipeViewController.h"
#include "AppShell/Strips/NBStripViewController.h"
#include "ViewControllers/MapOverlay/NBMapOverlayViewController.h"
#include "ViewControllers/Tablet/NBNowViewController.h"
#include "ViewControllers/Tablet/NBTabletInstallation.h"

#include "Platform/Graphics/Image.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Device.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/Storyboard.h"
#include "Platform/UI/Window.h"
#include "tests/AppShell/AppShellTest.h"
#include "tests/Locations/FakeWeatherLocations.h"

#include <gtest/gtest.h>

using namespace veldrin::test;

class NBEmptyMockupViewControllerTest : public AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        plat::Device::configure(plat::Device::Configuration::tablet());
        // Made before the fixture's other objects and released last, after the base's teardown, so
        // it outlives the controller and the screens.
        service = std::make_unique<FakeWeatherLocations>();
        locations = NBUserLocationsController::create();
        list = NBLocationListViewController::create();
        list->setUserLocationsController(locations);
        screen = NBEmptyMockupViewController::create();
        // Both dependencies are injected before the window takes the screen as its root and loads
        // its view.
        screen->setUserLocationsController(locations);
        screen->setLocationListViewController(list);
        window = plat::Window::create({ 0, 0, 1024, 768 });
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        // Settles the frames at once, since tests read sizes without waiting for a layout pass.
        window->layoutIfNeeded();
    }
    void TearDown() override
    {
        // Released from the outside in: the window holds the screen as its root, and the screen
        // was given the list and the locations.
        window.reset();
        screen.reset();
        list.reset();
        locations.reset();
        plat::Device::configure(plat::Device::Configuration::phone());
        AppShellTest::TearDown();
        service.reset();
    }

    std::unique_ptr<FakeWeatherLocations> service;
    std::shared_ptr<NBUserLocationsController> locations;
    std::shared_ptr<NBLocationListViewController> list;
    std::shared_ptr<NBEmptyMockupViewController> screen;
    std::shared_ptr<plat::Window> window;
};

TEST_F(NBEmptyMockupViewControllerTest, ShowsOnlyItsPictureAndLeavesTheListAlone)
{
    ASSERT_TRUE(screen->imageView());
    EXPECT_TRUE(screen->imageView()->image()) << "the placeholder picture is drawn by the asset tool";
    EXPECT_EQ(screen->view()->subviews().size(), 1u);
    // Asks isViewLoaded rather than view(), because view() would load the list's view and spoil
    // the check.
    EXPECT_FALSE(list->isViewLoaded()) << "the injected list is put in no view";
    EXPECT_FALSE(screen->locationListVerticalPositionConstraint());
    EXPECT_FALSE(screen->serviceQueue());
    // Without createConstraintsForLocationList() there is no constraint to change; a tap must cope
    // with that and not create one.
    screen->tap();
    EXPECT_FALSE(screen->locationListVerticalPositionConstraint()) << "no strip, nothing to move";
}

TEST_F(NBEmptyMockupViewControllerTest, TheStripSlidesBetweenShownAndHiddenOverThreeTenths)
{
    // The strip has to be in the screen's view before the constraints are made, as they tie the
    // two together and need a common ancestor.
    screen->view()->addSubview(list->view());
    screen->createConstraintsForLocationList();
    ASSERT_TRUE(screen->locationListVerticalPositionConstraint());
    window->layoutIfNeeded();
    EXPECT_EQ(list->view()->frame(), (plat::Rect { 0, 0, 1024, 150 }));

    screen->tap();
    // Minus the strip's height of 150, so its lower edge ends up exactly on the top edge of the
    // screen.
    EXPECT_EQ(screen->locationListVerticalPositionConstraint()->constant(), -150);
    EXPECT_EQ(list->view()->frame().minY(), -150) << "the model moves at once";
    // Half of the three tenths. Just a position strictly between the ends is asked for, so the
    // test doesn't depend on the animation's curve.
    advance(0.15);
    double halfway = list->view()->layer()->presentationLayer()->frame().minY();
    EXPECT_LT(halfway, 0);
    EXPECT_GT(halfway, -150);
    // 0.15 + 0.2 = 0.35 s, past the end; the drawn strip has now caught up with the model.
    advance(0.2);
    EXPECT_EQ(list->view()->layer()->presentationLayer()->frame().minY(), -150);

    screen->tap();
    EXPECT_EQ(screen->locationListVerticalPositionConstraint()->constant(), 0);
}

TEST_F(NBEmptyMockupViewControllerTest, TheFrostedPictureIsMadeOnceAndCutForTheOrientation)
{
    auto landscape = screen->landscapeScreenshot();
    ASSERT_TRUE(landscape);
    // 1024 points at two pixels per point.
    EXPECT_EQ(landscape->pixelWidth(), 2048);
    EXPECT_EQ(screen->landscapeScreenshot(), landscape);
    // Swapping the source picture would show up in a screenshot made again on each call; getting
    // the same object back proves that it is kept.
    screen->imageView()->setImage(plat::Image::solidColor(plat::Color::fromRGB(1, 0, 0), { 10, 10 }));
    EXPECT_EQ(screen->landscapeScreenshot(), landscape) << "later changes of the picture do not reach it";
    auto portrait = screen->portraitScreenshot();
    ASSERT_TRUE(portrait);
    EXPECT_NE(portrait, landscape) << "its own picture, made now";

    // The rectangle is in points and the result in pixels: 1024 by 150 becomes 2048 by 300.
    auto cut = screen->backgroundImageForRect({ 0, 0, 1024, 150 });
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->pixelWidth(), 2048);
    EXPECT_EQ(cut->pixelHeight(), 300);

    // Gives the list a place in the screen first, since the cut is taken for the area the list
    // covers.
    screen->view()->addSubview(list->view());
    screen->placeBlurredBackgroundOnLocationList();
    ASSERT_TRUE(list->backgroundImageView()->image());
    EXPECT_EQ(list->backgroundImageView()->image()->pixelHeight(), int(list->view()->bounds().height() * 2)) << "cut to the list";
}

TEST_F(NBEmptyMockupViewControllerTest, SavesTheSampleLocationsThatAnswerAndNothingTwice)
{
    service->addPlace({ .key = "101924", .name = "Beijing", .latitude = 39.9, .longitude = 116.4, .country = "CN" });
    service->addPlace({ .key = "88201", .name = "Santa Fe", .latitude = 35.7, .longitude = -105.9, .country = "US" });
    service->addPlace({ .key = "49423", .name = "Holland", .latitude = 42.8, .longitude = -86.1, .country = "US" });
    // "94103" is unknown to the service: its lookup fails and is skipped.
    auto grab = [&] {
        screen->grabSomeLocations();
        EXPECT_TRUE(runUntil([&] { return locations->savedLocations().size() >= 3; }, 20));
        plat::RunLoop::main().runUntilIdle();
        advance(1);
    };
    grab();
    std::vector<std::string> keys;
    // A location without a key becomes "?", which shows up in the comparison instead of being
    // lost.
    for (auto& saved : locations->savedLocations())
        keys.push_back(saved->key().value_or("?"));
    // Makes the check independent of the order in which lookups answer. The keys are sorted as
    // text, so "101924" comes before "49423" although its number is larger.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string> { "101924", "49423", "88201" }));
    grab();
    EXPECT_EQ(locations->savedLocations().size(), 3u);
}

class NBTabletInstallationTest : public AppCompositionTest { };

TEST_F(NBTabletInstallationTest, TheAssembliesMakeTheTabletScreensWithTheAppsLocations)
{
    // Has to run before the assemblies are asked for screens, as it installs what they create.
    installViewControllers(*factory);
    auto& screens = factory->assembly<NBViewControllerAssembly>();
    auto& navigation = factory->assembly<NBNavigationAssembly>();
    // The app's one locations controller; the screens below are compared with this very object,
    // since a second instance would leave them with different places.
    auto locations = factory->assembly<NBControllerAssembly>().userLocationsController();
    auto hourly = screens.hourlyForecastGraphViewController();
    ASSERT_TRUE(hourly);
    EXPECT_EQ(hourly->userLocationsController(), locations);
    EXPECT_NE(screens.hourlyForecastGraphViewController(), hourly) << "a new screen on every request";
    auto daily = screens.dailyGraphViewController();
    ASSERT_TRUE(daily);
    EXPECT_EQ(daily->userLocationsController(), locations);
    auto placeholder = screens.emptyMockupViewController();
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->userLocationsController(), locations);
    EXPECT_EQ(placeholder->locationListViewController(), navigation.locationListViewController());
    auto now = screens.nowViewController();
    ASSERT_TRUE(now);
    EXPECT_EQ(now->userLocationsController(), locations);
    // The assembly itself, seen through the strip factory interface. It is handed out as a weak
    // pointer, hence lock() before comparing.
    auto minuteFactory = factory->assemblyAs<NBViewControllerAssembly, NBPrecipioStripViewControllerFactory>();
    EXPECT_EQ(now->precipioStripViewControllerFactory(), minuteFactory.lock());
    EXPECT_NE(screens.nowViewController(), now);
    auto tablet = plat::Storyboard::named(NBViewControllerAssembly::TabletStoryboardName);
    ASSERT_TRUE(tablet);
    EXPECT_TRUE(std::dynamic_pointer_cast<NBNowViewController>(tablet->instantiateViewController(NBNowViewController::StoryboardIdentifier)))
        << "the swipe navigation's root in the app's tablet storyboard";
    auto bar = navigation.navigationButtonsViewController();
    ASSERT_TRUE(bar);
    // Unlike the graph screens, the bar is shared: a second request must return the same object.
    // The swipe navigation below is new each time.
    EXPECT_EQ(navigation.navigationButtonsViewController(), bar) << "one bar";
    auto swipes = navigation.navigationController();
    ASSERT_TRUE(swipes);
    EXPECT_EQ(swipes->userLocationsController(), locations);
    ASSERT_TRUE(swipes->ipadAnimationController());
    EXPECT_FALSE(swipes->ipadAnimationController()->isProcessing());
    EXPECT_NE(navigation.navigationController(), swipes);
    EXPECT_NE(navigation.animationController(), swipes->ipadAnimationController()) << "a new animator on every request";

    // The tablet storyboard's scenes of these screens, made through the same definitions.
    plat::StoryboardDefinition storyboard;
    // Fills a storyboard local to this test and registers it under the test's own name, so the
    // app's tablet storyboard isn't replaced. It is moved into the registry and must not be used
    // afterwards.
    addTabletGraphScenes(storyboard, *factory);
    plat::Storyboard::registerStoryboard("NBTabletInstallationTest", std::move(storyboard));
    auto board = plat::Storyboard::named("NBTabletInstallationTest");
    ASSERT_TRUE(board);
    auto made = std::dynamic_pointer_cast<NBDailyGraphViewController>(board->instantiateViewController("NBDailyGraphViewController"));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->userLocationsController(), locations);
    EXPECT_TRUE(std::dynamic_pointer_cast<NBEmptyMockupViewController>(board->instantiateViewController("NBEmptyMockupViewController")));
    auto root = std::dynamic_pointer_cast<NBNowViewController>(board->instantiateViewController("NowViewController"));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->userLocationsController(), locations);
    EXPECT_TRUE(std::dynamic_pointer_cast<NBHourlyForecastGraphViewController>(
        board->instantiateViewController("NBHourlyForecastGraphViewController")));

    // The root container: one, with its injections; the initial scene of "Main-iPad", embedding
    // the swipe navigation (rooted on the now screen) and the ad-and-branding bar.
    auto container = navigation.navigationContainerViewController();
    ASSERT_TRUE(container);
    EXPECT_EQ(navigation.navigationContainerViewController(), container);
    EXPECT_EQ(container->userLocationsController(), locations);
    EXPECT_EQ(container->locationListViewController(), navigation.locationListViewController());
    EXPECT_EQ(container->navigationButtonsViewController(), bar);
    EXPECT_EQ(container->backgroundImageView(), navigation.backgroundImageView());
    EXPECT_EQ(container->blurredBackgroundImageView(), navigation.blurredBackgroundImageView());
    EXPECT_TRUE(container->debugController());
    // The storyboard must hand out the assembly's shared container; a new one here would be a
    // second root without the state of the first.
    EXPECT_EQ(tablet->instantiateInitialViewController(), container);
    // Called for its effect: it loads the view, and the embedded children are looked at only after
    // that.
    container->view();
    ASSERT_TRUE(container->navigationController());
    // Guards front() on the next line, which is undefined on an empty list.
    ASSERT_FALSE(container->navigationController()->viewControllers().empty());
    EXPECT_TRUE(std::dynamic_pointer_cast<NBNowViewController>(container->navigationController()->viewControllers().front()));
    EXPECT_TRUE(container->adAndBrandingViewController());
    EXPECT_EQ(container->mapOverlayViewController()->userLocationsController(), locations) << "made by the view-controller assembly";

    // The early swipe container: new on each request, with a new horizontal strip.
    auto swipe = screens.swipeViewController();
    ASSERT_TRUE(swipe);
    EXPECT_NE(screens.swipeViewController(), swipe);
    EXPECT_EQ(swipe->userLocationsController(), locations);
    ASSERT_TRUE(swipe->horizontalStripViewController());
    EXPECT_TRUE(swipe->horizontalStripViewController()->isHorizontal());
    // A further request brings a further strip: two swipe containers sharing one would be
    // competing for the same child screen.
    EXPECT_NE(screens.swipeViewController()->horizontalStripViewController(), swipe->horizontalStripViewController());
}
