// The tablet's root container: the launch-mode choice as a table, the routing, the list strip,
// sharing, the search sheet and the segues (NBNavigationContainerViewControllerTest); touches
// below the open strip, over a real now screen and hourly graph (NBTabletListTouchesTest); the
// cross-fade, its cap and the list's frosted picture (NBTabletBackgroundsTest); the radar map
// panel's states and release rule (NBTabletMapPanelTest). The container is made by a small
// storyboard of its own, so its segues run as in the app, with plain screens behind the
// navigation's buttons.

#include "ViewControllers/Tablet/NBNavigationContainerViewController.h"

#include "AppShell/Navigation/NBTapDetectingWindow.h"
#include "Locations/LocationList/NBLocationListCell.h"
#include "Locations/LocationList/NBLocationListViewController.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "Locations/Search/NBLocationSearchController.h"
#include "Locations/Search/NBSearchViewController.h"
#include "NBKit/Services/NBLocationService.h"
#include "ViewControllers/MapOverlay/NBMapOptionsPulldownView.h"
#include "ViewControllers/MapOverlay/NBMapOverlayOptionsView.h"
#include "ViewControllers/MapOverlay/NBMapOverlayViewController.h"
#include "ViewControllers/MapOverlay/NBPulldownHandleView.h"
#include "ViewControllers/Menu/NBDebugEnabling.h"
#include "ViewControllers/Tablet/NBAnimationTransitionController.h"
#include "ViewControllers/Tablet/NBHourlyForecastGraphViewController.h"
#include "ViewControllers/Tablet/NBNavigationButtonsViewController.h"
#include "ViewControllers/Tablet/NBNavigationController.h"
#include "ViewControllers/Tablet/NBNowViewController.h"

#include "Platform/Graphics/Image.h"
#include "Platform/UI/ActivityViewController.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/Device.h"
#include "Platform/UI/FormSheetController.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/Storyboard.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TapGestureRecognizer.h"
#include "Platform/UI/TouchScript.h"
#include "Platform/UI/Window.h"
#include "tests/AppShell/AppShellTest.h"

#include "tests/Support/TextContrast.h"

#include <gtest/gtest.h>

using namespace veldrin::test;
using State = plat::GestureRecognizer::State;

namespace {

constexpr const char* ContainerBoardName = "NBNavigationContainerTestBoard";

// A plain screen standing in for the graphs, the placeholder and the settings form.
class ContainerTestScreen final : public plat::ViewController {
public:
    explicit ContainerTestScreen(std::string identifier)
        : name(std::move(identifier))
    {
    }
    std::string name;
};

class ContainerTestDebug final : public NBDebugEnabling {
public:
    bool enabled { false };
    int samplings { 0 };
    bool isEnabled() const override { return enabled; }
    void toggleCycleThroughAnimationMode() override { }
    void deleteCachedData() override { }
    void invalidateCachedData() override { }
    void viewFirstLaunchOnNextLaunch() override { }
    void changeCurrentGeoLocation() override { }
    void createSamplingOfLocations() override { ++samplings; }
    void changeAutoRefreshInterval() override { }
    void refreshLocations() override { }
};

class ContainerTestGif final : public NBAnimatedGifGenerating {
public:
    std::optional<plat::Error> error;
    int requests { 0 };
    void generateAnimatedGif(Completion completion) override
    {
        ++requests;
        if (error)
            completion({}, error);
        else
            completion({ 'G', 'I', 'F', '8', '9', 'a' }, std::nullopt);
    }
};

// The screens behind the navigation: plain ones, or a bare now screen at the root and a bare
// hourly graph, which turn the page on a flick and scroll under a drag as in the app.
enum class ContainerScreens { Plain, NowAndHourly };

// The storyboard: the container as initial scene, embedding a navigation rooted on a plain screen
// and a black bar; every button screen a plain one.
void registerContainerBoard(const std::function<std::shared_ptr<NBNavigationContainerViewController>()>& make,
    ContainerScreens screens = ContainerScreens::Plain)
{
    plat::StoryboardDefinition board;
    board.initialScene = "Container";
    board.scenes["Container"] = {
        .make = [make](plat::StoryboardSceneContext&) -> std::shared_ptr<plat::ViewController> { return make(); },
        .segues = { { .identifier = NBNavigationContainerViewController::ToNavigationControllerSegue,
                        .destination = "Navigation",
                        .containerView = [](plat::ViewController& source) {
                            return static_cast<NBNavigationContainerViewController&>(source).navigationContainerView();
                        } },
            { .identifier = NBNavigationContainerViewController::ToAdAndBrandingSegue,
                .destination = "Bar",
                .containerView = [](plat::ViewController& source) {
                    return static_cast<NBNavigationContainerViewController&>(source).adAndBrandingContainerView();
                } } },
    };
    board.scenes["Navigation"] = { .make = [screens](plat::StoryboardSceneContext&) -> std::shared_ptr<plat::ViewController> {
        if (screens == ContainerScreens::NowAndHourly) {
            auto navigation = NBNavigationController::create(NBNowViewController::create());
            navigation->setIpadAnimationController(NBAnimationTransitionController::create());
            return navigation;
        }
        return NBNavigationController::create(std::make_shared<ContainerTestScreen>("root"));
    } };
    board.scenes["Bar"] = { .make = [](plat::StoryboardSceneContext&) -> std::shared_ptr<plat::ViewController> {
        auto bar = plat::ViewController::create();
        bar->view()->setBackgroundColor(plat::Color::black());
        return bar;
    } };
    for (const char* identifier : { "NBHourlyForecastGraphViewController", "NBDailyGraphViewController", "NBEmptyMockupViewController",
             "NBSettingsViewController" }) {
        board.scenes[identifier] = { .make = [identifier](plat::StoryboardSceneContext&) -> std::shared_ptr<plat::ViewController> {
            return std::make_shared<ContainerTestScreen>(identifier);
        } };
    }
    if (screens == ContainerScreens::NowAndHourly) {
        board.scenes[NBHourlyForecastGraphViewController::StoryboardIdentifier] = { .make = [](plat::StoryboardSceneContext&) -> std::shared_ptr<plat::ViewController> {
            return NBHourlyForecastGraphViewController::create();
        } };
    }
    plat::Storyboard::registerStoryboard(ContainerBoardName, std::move(board));
}

}

class NBTabletContainerFixture : public AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        plat::Device::configure(plat::Device::Configuration::tablet());
        plat::Application::shared().setStatusBarOrientation(3);
        NBUserPreferences::resetShared();
        locations = NBUserLocationsController::create();
        zurich = locations->saveLocationWithLocation(makeLocation("315078", 47.37, 8.54, "CH", std::nullopt, "Zurich"), std::nullopt);
        bern = locations->saveLocationWithLocation(makeLocation("312122", 46.95, 7.45, "CH", std::nullopt, "Bern"), std::nullopt);
        list = NBLocationListViewController::create();
        list->setUserLocationsController(locations);
        bar = NBNavigationButtonsViewController::create();
        debug = std::make_shared<ContainerTestDebug>();
        makeContainer = [this] {
            auto made = NBNavigationContainerViewController::create();
            made->setLocationListViewController(list);
            made->setNavigationButtonsViewController(bar);
            made->setUserLocationsController(locations);
            made->setBackgroundImageView(plat::ImageView::create());
            made->setBlurredBackgroundImageView(plat::ImageView::create());
            made->setDebugController(debug);
            made->setLocationSearchViewControllerMaker([this] {
                auto search = NBSearchViewController::create();
                search->setDelegate(NBLocationSearchController::create(locations));
                return search;
            });
            return made;
        };
        registerContainerBoard(makeContainer);
    }
    void TearDown() override
    {
        if (auto sheet = plat::FormSheetController::presentedFormSheet())
            sheet->dismiss(false);
        advance(0.01);
        window.reset();
        container.reset();
        plat::Device::configure(plat::Device::Configuration::phone());
        AppShellTest::TearDown();
    }

    /// Makes the container through the storyboard and shows it, in a window that tells of every
    /// tap, as the app's does.
    void show()
    {
        auto board = plat::Storyboard::named(ContainerBoardName);
        container = std::dynamic_pointer_cast<NBNavigationContainerViewController>(board->instantiateInitialViewController());
        ASSERT_TRUE(container);
        window = NBTapDetectingWindow::create({ 0, 0, 1024, 768 });
        window->setRootViewController(container);
        window->makeKeyAndVisible();
        advance(0.01);
        window->layoutIfNeeded();
    }

    plat::Button& anyButton() { return *bar->currentConditionsButton(); }
    /// The middle of `view` in the window.
    static plat::Point middleOf(const plat::View& view)
    {
        const plat::Rect frame = view.convertRectTo(view.bounds(), nullptr);
        return { frame.midX(), frame.midY() };
    }
    /// A finger on the screen at `point`, and the strip's slide.
    void tapAt(plat::Point point)
    {
        plat::TouchScript::tap(window, point);
        advance(0.5);
    }
    double listTop() const { return container->locationListVerticalPositionConstraint()->constant(); }
    bool listOpen() const { return listTop() >= 0; }
    std::shared_ptr<plat::ViewController> topScreen() const { return container->navigationController()->viewControllers().back(); }
    /// Turns the device upright: the screen and the window take the portrait shape first.
    void turnToPortrait()
    {
        auto device = plat::Device::Configuration::tablet();
        device.screenSize = { 768, 1024 };
        plat::Device::configure(device);
        window->setFrame({ 0, 0, 768, 1024 });
        plat::Application::shared().rotateToInterfaceOrientation(1);
        advance(1);
        window->layoutIfNeeded();
    }
    std::string topName() const
    {
        auto screen = std::dynamic_pointer_cast<ContainerTestScreen>(topScreen());
        return screen ? screen->name : "?";
    }

    std::shared_ptr<NBUserLocationsController> locations;
    std::shared_ptr<NBUserLocation> zurich;
    std::shared_ptr<NBUserLocation> bern;
    std::shared_ptr<NBLocationListViewController> list;
    std::shared_ptr<NBNavigationButtonsViewController> bar;
    std::shared_ptr<ContainerTestDebug> debug;
    std::function<std::shared_ptr<NBNavigationContainerViewController>()> makeContainer;
    std::shared_ptr<NBNavigationContainerViewController> container;
    std::shared_ptr<plat::Window> window;
};

class NBNavigationContainerViewControllerTest : public NBTabletContainerFixture { };

TEST_F(NBNavigationContainerViewControllerTest, TheLaunchModePicksTheActiveLocation)
{
    // Each case starts from its own locations: saved Zurich and Bern, with or without a GPS place.
    struct Case {
        const char* name;
        std::int32_t mode;
        std::optional<std::string> storedIdentifier;
        bool withGps;
        bool withSaved;
        const char* expectedKey; // nullptr: none
    };
    const Case cases[] = {
        { "last viewed, a saved one", 0, "312122", false, true, "312122" },
        { "last viewed, the GPS place", 0, "999999_GEOLOCATION", true, true, "999999" },
        { "last viewed, an identifier matching nothing", 0, "123456", true, true, "315078" },
        { "last viewed, none stored", 0, std::nullopt, true, true, "315078" },
        { "last viewed, nothing saved", 0, "312122", false, false, nullptr },
        { "GPS", 1, std::nullopt, true, true, "999999" },
        // The first page, as on the phone: a first launch passed by the city search has no fix.
        { "GPS without a fix", 1, std::nullopt, false, true, "315078" },
        { "GPS without a fix, nothing saved", 1, std::nullopt, false, false, nullptr },
        { "favourite", 2, "312122", true, true, "315078" },
        { "unknown mode", 7, std::nullopt, true, true, "315078" },
        { "favourite, nothing saved", 2, std::nullopt, false, false, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A GPS place of an earlier case would be remembered as the last known one.
        NBUserPreferences::sharedUserPreferences()->setLastKnownGpsLocation(nullptr);
        auto own = NBUserLocationsController::create();
        // The locations of earlier cases stay in the store; a case without them deletes them.
        for (const char* key : { "315078", "312122" }) {
            if (c.withSaved)
                own->saveLocationWithLocation(makeLocation(key), std::nullopt);
            else
                own->deleteLocationByKey(key);
        }
        ASSERT_EQ(own->savedLocations().size(), c.withSaved ? 2u : 0u);
        if (c.withGps && !c.withSaved)
            ADD_FAILURE() << "a first GPS place would be saved: not a case of its own";
        if (c.withGps) {
            auto gps = std::make_shared<NBUserLocation>(userLocation("999999", 46.0, 7.0, true));
            own->setCurrentGeoLocation(gps);
        }
        auto preferences = NBUserPreferences::sharedUserPreferences();
        preferences->setLaunchToLocationMode(c.mode);
        if (c.storedIdentifier)
            preferences->setLastViewedLocationIdentifier(c.storedIdentifier);
        else
            preferences->store()->removeObjectForKey(NBUserPreferences::LastViewedLocationIdentifierKey);
        NBUserPreferences::resetShared();

        auto chooser = NBNavigationContainerViewController::create();
        chooser->setUserLocationsController(own);
        chooser->applyUserLocationBasedForCurrentLaunchToSetting();
        auto active = own->activeUserLocation();
        if (!c.expectedKey) {
            EXPECT_FALSE(active);
            continue;
        }
        ASSERT_TRUE(active);
        EXPECT_EQ(active->key(), c.expectedKey);
        if (c.mode == 0 && c.storedIdentifier && c.storedIdentifier->ends_with("_GEOLOCATION")) {
            EXPECT_TRUE(active->isGeoLocation()) << "the GPS location itself is restored";
        }
    }
}

TEST_F(NBNavigationContainerViewControllerTest, LoadsInOrderTakesItsSeguesOnceAndSeedsNoSamples)
{
    show();
    auto navigation = container->navigationController();
    ASSERT_TRUE(navigation);
    EXPECT_EQ(navigation->navigationDelegate().lock(), container);
    ASSERT_TRUE(container->adAndBrandingViewController());
    EXPECT_EQ(navigation->view()->superview(), container->navigationContainerView());
    EXPECT_EQ(container->adAndBrandingViewController()->view()->superview(), container->adAndBrandingContainerView());

    // Later segues of either kind change nothing.
    container->prepareForSegue(NBNavigationContainerViewController::ToNavigationControllerSegue, NBNavigationController::create());
    container->prepareForSegue(NBNavigationContainerViewController::ToAdAndBrandingSegue, plat::ViewController::create());
    EXPECT_EQ(container->navigationController(), navigation);
    EXPECT_EQ(container->adAndBrandingViewController()->view()->superview(), container->adAndBrandingContainerView());

    // Stacking from back to front.
    const auto& views = container->view()->subviews();
    auto at = [&](const std::shared_ptr<plat::View>& view) { return std::find(views.begin(), views.end(), view) - views.begin(); };
    EXPECT_EQ(at(container->backgroundImageView()), 0);
    EXPECT_EQ(at(container->blurredBackgroundImageView()), 1);
    EXPECT_LT(at(container->navigationContainerView()), at(container->mapOverlayViewController()->view()));
    EXPECT_EQ(at(container->mapOverlayViewController()->view()) + 1, at(container->adAndBrandingContainerView())) << "the panel lies just below the bar";
    EXPECT_LT(at(container->adAndBrandingContainerView()), at(container->mapPulloutTab()));
    EXPECT_LT(at(container->mapPulloutTab()), at(list->view()));
    EXPECT_LT(at(list->view()), at(bar->view())) << "the bar lies over the strip";
    EXPECT_EQ(at(container->tagImageView()), std::ptrdiff_t(views.size()) - 1);

    // Geometry: the bar 100 high at the top, the ad bar 110 at the bottom, the badge in the corner.
    EXPECT_DOUBLE_EQ(container->adAndBrandingHeightConstraint()->constant(), 110);
    EXPECT_EQ(bar->view()->frame(), (plat::Rect { 0, 0, 1024, 100 }));
    EXPECT_EQ(container->adAndBrandingContainerView()->frame(), (plat::Rect { 0, 658, 1024, 110 }));
    EXPECT_EQ(container->navigationContainerView()->frame(), (plat::Rect { 0, 100, 1024, 558 })) << "the screens between the bars";
    ASSERT_TRUE(container->tagImageView()->image()) << "the badge is drawn by the asset tool";
    const plat::Size badge = container->tagImageView()->image()->size();
    EXPECT_EQ(container->tagImageView()->frame(), (plat::Rect { 0, 768 - badge.height, badge.width, badge.height }));
    EXPECT_EQ(list->delegate(), container);

    EXPECT_EQ(debug->samplings, 0) << "a disabled debug controller seeds nothing";
    debug->enabled = true;
    auto again = NBNavigationContainerViewController::create();
    again->setDebugController(debug);
    again->view();
    EXPECT_EQ(debug->samplings, 1) << "only while the debug controller is enabled";

    // The form sheet's shared background is blurred.
    EXPECT_TRUE(plat::FormSheetController::sharedBackground().blurred);
    EXPECT_DOUBLE_EQ(plat::FormSheetController::sharedBackground().blurRadius, 5.0);
    EXPECT_EQ(plat::FormSheetController::sharedBackground().backgroundColor, plat::Color::clear());
}

TEST_F(NBNavigationContainerViewControllerTest, EveryNavigationButtonClosesTheMapFirstAndOpensItsScreen)
{
    show();
    struct Case {
        const char* name;
        void (NBNavigationContainerViewController::*press)(NBNavigationButtonsViewController&, plat::Button&);
        const char* screen;
    };
    using C = NBNavigationContainerViewController;
    const Case cases[] = {
        { "hourly", &C::didPressHourlyButton, "NBHourlyForecastGraphViewController" },
        { "daily", &C::didPressDailyButton, "NBDailyGraphViewController" },
        { "event", &C::didPressEventButton, "NBEmptyMockupViewController" },
        { "settings", &C::didPressSettingsButton, "NBSettingsViewController" },
        { "now", &C::didPressCurrentConditionsButton, "root" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        container->setMapOpen(true);
        advance(0.5);
        ((*container).*c.press)(*bar, anyButton());
        EXPECT_TRUE(container->isMapFullyClosed());
        advance(1);
        EXPECT_EQ(topName(), c.screen);
        EXPECT_DOUBLE_EQ(container->mapOverlayViewController()->view()->frame().origin.x, 1024);
    }

    // The map button toggles the panel.
    container->didPressMapButton(*bar, anyButton());
    EXPECT_FALSE(container->isMapFullyClosed());
    container->didPressMapButton(*bar, anyButton());
    EXPECT_TRUE(container->isMapFullyClosed());
}

TEST_F(NBNavigationContainerViewControllerTest, TheListStripSlidesDownOverAFreshPictureAndASelectionHidesIt)
{
    show();
    EXPECT_DOUBLE_EQ(container->locationListVerticalPositionConstraint()->constant(), -150);
    EXPECT_EQ(list->view()->frame(), (plat::Rect { 0, -150, 1024, 150 }));
    EXPECT_EQ(list->view()->backgroundColor(), plat::Color::black());
    EXPECT_FALSE(list->backgroundImageView()->image());

    container->didPressLocationButton(*bar, anyButton());
    EXPECT_DOUBLE_EQ(container->locationListVerticalPositionConstraint()->constant(), 100);
    auto picture = list->backgroundImageView()->image();
    ASSERT_TRUE(picture) << "refreshed on the way down";
    EXPECT_EQ(picture->size(), (plat::Size { 1024, 150 }));
    advance(0.15);
    EXPECT_NEAR(list->view()->layer()->presentationLayer()->frame().origin.y, -25, 10) << "slides over 0.3 s";
    advance(0.2);
    EXPECT_EQ(list->view()->frame().origin.y, 100) << "at rest below the bar";

    // A selection of the location on display only hides the strip; another becomes active.
    int announced = 0;
    auto token = locations->activeUserLocationProperty().observe([&](const auto&, const auto&) { ++announced; });
    const auto active = locations->activeUserLocation();
    auto all = locations->userLocations();
    const std::size_t activeIndex = std::find(all.begin(), all.end(), active) - all.begin();
    container->didSelectLocationAtIndex(*list, activeIndex, true);
    EXPECT_EQ(announced, 0);
    EXPECT_DOUBLE_EQ(container->locationListVerticalPositionConstraint()->constant(), -150);
    EXPECT_EQ(list->backgroundImageView()->image(), picture) << "not refreshed on the way up";
    advance(0.5);

    container->didPressLocationButton(*bar, anyButton());
    advance(0.5);
    // The list's own echo of an active location set elsewhere (not animated) moves nothing.
    list->selectUserLocation(active, false);
    EXPECT_DOUBLE_EQ(container->locationListVerticalPositionConstraint()->constant(), 100);
    const std::size_t other = activeIndex == 0 ? 1 : 0;
    container->didSelectLocationAtIndex(*list, other, true);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(locations->activeUserLocation(), all[other]);
    EXPECT_EQ(bar->userLocation(), all[other]) << "the observation reaches the bar";
    EXPECT_EQ(container->mapOverlayViewController()->userLocation(), all[other]) << "and the map panel";
    EXPECT_DOUBLE_EQ(container->locationListVerticalPositionConstraint()->constant(), -150);
}

// The open strip lies below the bar, not over it: every button of the bar stays in reach, and the
// name button that opened the strip closes it.
TEST_F(NBNavigationContainerViewControllerTest, TheOpenStripLeavesTheBarInReachAndItsNameButtonClosesIt)
{
    show();
    auto name = bar->locationNameButton();
    ASSERT_TRUE(name);
    tapAt(middleOf(*name));
    ASSERT_DOUBLE_EQ(listTop(), 100) << "opened by the name button";
    EXPECT_EQ(list->view()->frame(), (plat::Rect { 0, 100, 1024, 150 }));
    for (const auto& button : { name, bar->currentConditionsButton(), bar->hourlyButton(), bar->dailyButton(), bar->mapButton(),
             bar->addButton(), bar->eventButton(), bar->shareButton(), bar->settingsButton() }) {
        SCOPED_TRACE(button->accessibilityLabel());
        EXPECT_EQ(window->hitTest(middleOf(*button)), button) << "a finger reaches the button, not the strip";
    }
    tapAt(middleOf(*name));
    EXPECT_DOUBLE_EQ(listTop(), -150) << "closed by the name button";
    EXPECT_EQ(list->view()->frame(), (plat::Rect { 0, -150, 1024, 150 }));
}

// A tap anywhere on the screen outside the open strip closes it: the user has moved on. A button of
// the bar still does what it does.
TEST_F(NBNavigationContainerViewControllerTest, ATapOutsideTheOpenStripClosesIt)
{
    show();
    struct Case {
        const char* name;
        std::function<plat::Point()> where;
        bool staysOpen;
    };
    const Case cases[] = {
        { "the screen below the strip", [] { return plat::Point { 512, 520 }; }, false },
        { "the ad-and-branding bar", [] { return plat::Point { 512, 720 }; }, false },
        { "the button bar between its buttons", [] { return plat::Point { 450, 50 }; }, false },
        { "the map panel's tab", [&] { return middleOf(*container->mapPulloutTab()); }, false },
        { "the add button", [&] { return middleOf(*bar->addButton()); }, false },
        { "the settings button", [&] { return middleOf(*bar->settingsButton()); }, false },
        { "the strip itself, past its tiles", [] { return plat::Point { 1010, 240 }; }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        container->toggleLocationListViewControllerPosition();
        advance(0.5);
        ASSERT_TRUE(listOpen());
        tapAt(c.where());
        EXPECT_EQ(listOpen(), c.staysOpen);
        if (c.staysOpen)
            container->toggleLocationListViewControllerPosition();
        // Put back what the tap opened.
        if (auto sheet = plat::FormSheetController::presentedFormSheet())
            sheet->dismiss(false);
        container->setMapOpen(false);
        container->didPressCurrentConditionsButton(*bar, anyButton());
        advance(1);
        ASSERT_FALSE(listOpen());
    }
}

// The location on screen removed through its tile's cross: the tablet moves to the one that took
// its place in the list (the one before it when it was the last), as the phone's pages do; the bar
// and the map panel follow. Removing another location leaves the screen as it is.
TEST_F(NBNavigationContainerViewControllerTest, RemovingTheLocationOnScreenShowsItsNeighbour)
{
    auto geneva = locations->saveLocationWithLocation(makeLocation("313082", 46.2, 6.15, "CH", std::nullopt, "Geneva"), std::nullopt);
    show();
    struct Case {
        const char* name;
        std::shared_ptr<NBUserLocation> shown, removed, then;
    };
    // Saved in the order Zurich, Bern, Geneva; each case removes from what the last left.
    const Case cases[] = {
        { "another than the one on screen", zurich, bern, zurich },
        { "the last one, on screen", geneva, geneva, zurich },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        locations->setActiveUserLocation(c.shown);
        container->toggleLocationListViewControllerPosition();
        advance(0.5);
        auto saved = locations->savedLocations();
        const std::size_t item = std::find(saved.begin(), saved.end(), c.removed) - saved.begin();
        ASSERT_LT(item, saved.size());
        list->collectionView()->layoutIfNeeded();
        auto tile = std::dynamic_pointer_cast<NBLocationListCell>(list->collectionView()->cellForItemAtIndexPath({ .item = item, .section = 0 }));
        ASSERT_TRUE(tile);
        list->didSelectDeleteOnLocationListCell(*tile);
        advance(0.5);
        EXPECT_EQ(locations->activeUserLocation(), c.then);
        EXPECT_EQ(bar->userLocation(), c.then) << "the bar's name follows";
        EXPECT_EQ(container->mapOverlayViewController()->userLocation(), c.then) << "and the map panel";
        if (listOpen())
            container->toggleLocationListViewControllerPosition();
        advance(0.5);
    }

    // The one in the middle, on screen: the one after it takes its place.
    locations->saveLocationWithLocation(makeLocation("312122", 46.95, 7.45, "CH", std::nullopt, "Bern"), std::nullopt);
    locations->saveLocationWithLocation(makeLocation("313082", 46.2, 6.15, "CH", std::nullopt, "Geneva"), std::nullopt);
    auto saved = locations->savedLocations();
    ASSERT_EQ(saved.size(), 3u);
    locations->setActiveUserLocation(saved[1]);
    list->collectionView()->layoutIfNeeded();
    auto middle = std::dynamic_pointer_cast<NBLocationListCell>(list->collectionView()->cellForItemAtIndexPath({ .item = 1, .section = 0 }));
    ASSERT_TRUE(middle);
    list->didSelectDeleteOnLocationListCell(*middle);
    EXPECT_EQ(locations->activeUserLocation(), saved[2]);
}

// A touch below the open strip only closes it: a tap, a flick or a drag there reaches none of the
// screens, the map panel or its tab under the strip. Each gesture, made again once the strip is
// closed, does what it does, so the strip alone held it back.
class NBTabletListTouchesTest : public NBTabletContainerFixture {
protected:
    void SetUp() override
    {
        NBTabletContainerFixture::SetUp();
        registerContainerBoard(makeContainer, ContainerScreens::NowAndHourly);
    }
};

TEST_F(NBTabletListTouchesTest, ATouchBelowTheOpenStripOnlyClosesIt)
{
    show();
    auto navigation = container->navigationController();
    ASSERT_TRUE(std::dynamic_pointer_cast<NBNowViewController>(topScreen()));
    auto map = container->mapOverlayViewController();
    // A tap the map takes drops a point there and looks up its place, which is called off at once:
    // no service answers here.
    int mapTaps = 0;
    map->tapGestureRecognizer()->addTarget([&](plat::GestureRecognizer&) {
        ++mapTaps;
        if (auto lookup = map->locationService())
            lookup->cancel();
    });
    int tapsBefore = 0;
    std::shared_ptr<plat::TableView> hourlyTable;
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::function<void()> gesture;
        std::function<bool()> acted;
    };
    const Case cases[] = {
        { "a tap on the open map panel drops no point",
            [&] {
                container->setMapOpen(true);
                tapsBefore = mapTaps;
            },
            [&] { plat::TouchScript::tap(window, { 512, 520 }); },
            [&] { return mapTaps > tapsBefore; } },
        { "a flick on the now screen turns no page",
            [] { },
            [&] { plat::TouchScript::drag(window, { 300, 450 }, { 700, 450 }, 0.15); },
            [&] { return navigation->viewControllers().size() > 1; } },
        { "a drag on the hourly graph scrolls nothing",
            [&] {
                container->didPressHourlyButton(*bar, anyButton());
                advance(1);
                auto hourly = std::dynamic_pointer_cast<NBHourlyForecastGraphViewController>(topScreen());
                ASSERT_TRUE(hourly);
                hourly->showHourlyForecasts(std::vector<NBHourlyForecast>(NBHourlyForecastGraphViewController::ForecastHours));
                hourlyTable = hourly->hourlyTableView();
            },
            [&] { plat::TouchScript::drag(window, { 400, 600 }, { 400, 300 }, 0.5); },
            [&] { return hourlyTable->contentOffset().y != 0; } },
        { "a drag on the map panel's tab pulls in no panel",
            [] { },
            [&] { plat::TouchScript::drag(window, { 1014, 384 }, { 700, 384 }, 0.3); },
            [&] { return !container->isMapFullyClosed(); } },
        { "a tap at the foot of the open map panel, standing, drops no point",
            [&] {
                if (window->bounds().height() < 1024)
                    turnToPortrait();
                container->setMapOpen(true);
                tapsBefore = mapTaps;
            },
            [&] { plat::TouchScript::tap(window, { 384, 880 }); },
            [&] { return mapTaps > tapsBefore; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        advance(1);
        container->toggleLocationListViewControllerPosition();
        advance(0.5);
        ASSERT_TRUE(listOpen());
        c.gesture();
        advance(2);
        EXPECT_FALSE(listOpen());
        EXPECT_FALSE(c.acted()) << "the touch reached what lies under the strip";

        c.prepare();
        advance(1);
        c.gesture();
        advance(2);
        EXPECT_TRUE(c.acted()) << "with the strip closed the same touch acts";
        // Back on the now screen, the panel and the strip closed.
        container->didPressCurrentConditionsButton(*bar, anyButton());
        if (listOpen())
            container->toggleLocationListViewControllerPosition();
        advance(1);
    }
}

// The tablet's list has no add tiles: with no location it would be an empty band, which the name
// button does not open, and an open strip whose last location goes closes.
TEST_F(NBNavigationContainerViewControllerTest, AListWithNothingInItIsNeverShown)
{
    // The GPS location alone: the saved copy of its first fix is gone (another device's list).
    auto gps = std::make_shared<NBUserLocation>(userLocation("999999", 46.0, 7.0, true));
    locations->setCurrentGeoLocation(gps);
    for (const auto& saved : std::vector(locations->savedLocations()))
        locations->deleteLocationByKey(*saved->key());
    ASSERT_EQ(locations->userLocations().size(), 1u);
    show();
    container->didPressLocationButton(*bar, anyButton());
    advance(0.5);
    ASSERT_TRUE(listOpen());

    // The GPS location goes (the user took the app's access to the position away).
    locations->setCurrentGeoLocation(nullptr);
    ASSERT_TRUE(locations->userLocations().empty());
    EXPECT_FALSE(listOpen()) << "the open strip closes with its last location";
    EXPECT_FALSE(locations->activeUserLocation()) << "nothing left to show: the screens say there is no location";
    advance(0.5);
    if (listOpen())
        container->toggleLocationListViewControllerPosition();
    advance(0.5);
    container->didPressLocationButton(*bar, anyButton());
    advance(0.5);
    EXPECT_FALSE(listOpen()) << "nothing to list: the name button opens nothing";
    EXPECT_EQ(list->view()->frame().origin.y, -150);

    // A place arrives: the list opens again.
    locations->saveLocationWithLocation(makeLocation("315078", 47.37, 8.54, "CH", std::nullopt, "Zurich"), std::nullopt);
    if (listOpen())
        container->toggleLocationListViewControllerPosition();
    container->didPressLocationButton(*bar, anyButton());
    EXPECT_TRUE(listOpen());
}

TEST_F(NBNavigationContainerViewControllerTest, SharesAScreenshotWithThePanelClosedElseTheRadarAnimation)
{
    show();
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool screenshot;
    };
    const Case cases[] = {
        { "closed", [] { }, true },
        { "open", [&] { container->setMapOpen(true); }, false },
        { "mid-drag", [&] { container->moveMapPanel(State::Began, 700, 0); }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        advance(0.5);
        container->didPressShareButton(*bar, anyButton());
        advance(0.5);
        auto sheet = std::dynamic_pointer_cast<plat::ActivityViewController>(container->presentedViewController());
        if (c.screenshot) {
            ASSERT_TRUE(sheet);
            ASSERT_EQ(sheet->activityItems().size(), 1u);
            EXPECT_TRUE(sheet->activityItems().front().isImage());
            sheet->cancel();
            advance(0.5);
        } else {
            // The radar screen has no frames here: its export fails, and nothing is shown.
            EXPECT_FALSE(sheet);
        }
        container->setMapOpen(false);
    }

    // A finished export is shared as GIF data; mail only with a mail account.
    for (bool mailAccount : { false, true }) {
        SCOPED_TRACE(mailAccount);
        auto device = plat::Device::Configuration::tablet();
        device.hasMailAccount = mailAccount;
        plat::Device::configure(device);
        ContainerTestGif gif;
        container->shareAnimatedGif(gif);
        advance(0.5);
        auto sheet = std::dynamic_pointer_cast<plat::ActivityViewController>(container->presentedViewController());
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->activityItems().front().dataExtension, "gif");
        EXPECT_EQ(sheet->activityItems().front().data.size(), 6u);
        const auto& excluded = sheet->excludedActivityTypes();
        EXPECT_EQ(std::count(excluded.begin(), excluded.end(), plat::ActivityType::Mail), mailAccount ? 0 : 1);
        sheet->cancel();
        advance(0.5);
    }
    ContainerTestGif failing;
    failing.error = plat::Error::make("test", 1, "no frames");
    container->shareAnimatedGif(failing);
    advance(0.5);
    EXPECT_FALSE(container->presentedViewController()) << "a failed export shows nothing";
}

TEST_F(NBNavigationContainerViewControllerTest, TheAddButtonOpensTheCitySearchInAFormSheet)
{
    show();
    // Pressed while the list is open: the strip is gone at once from the picture behind the sheet.
    container->toggleLocationListViewControllerPosition();
    advance(0.5);
    plat::TouchScript::tap(window, middleOf(*bar->addButton()));
    // The finger lifts after 0.05 s; the slide would take 0.3.
    advance(0.1);
    EXPECT_FALSE(listOpen());
    EXPECT_DOUBLE_EQ(list->view()->layer()->presentationLayer()->frame().origin.y, -150) << "not in its slide";
    if (auto sheet = plat::FormSheetController::presentedFormSheet())
        sheet->dismiss(false);
    advance(0.5);

    container->didPressAddLocationButton(*bar, anyButton());
    auto sheet = container->searchFormSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(plat::FormSheetController::presentedFormSheet(), sheet);
    EXPECT_EQ(sheet->sheetSize(), (plat::Size { 600, 600 }));
    EXPECT_TRUE(sheet->dismissesOnBackgroundTap());
    auto search = std::dynamic_pointer_cast<NBSearchViewController>(sheet->contentViewController());
    ASSERT_TRUE(search);
    EXPECT_EQ(search->view()->backgroundColor(), plat::Color::fromWhite(0, 0.5));
    auto behaviour = std::dynamic_pointer_cast<NBLocationSearchController>(search->delegate());
    ASSERT_TRUE(behaviour);
    EXPECT_EQ(behaviour->delegate(), container);
    advance(0.5);
    ASSERT_TRUE(sheet->blurredBackgroundView()->image()) << "over a blurred picture of the screen";

    container->locationSearchViewControllerSelectedLocation(*behaviour, makeLocation("315078"));
    advance(0.5);
    EXPECT_FALSE(sheet->isPresented());
    EXPECT_EQ(plat::Window::keyWindow(), window);
}

// MARK: Backgrounds

class NBTabletBackgroundsTest : public NBTabletContainerFixture { };

TEST_F(NBTabletBackgroundsTest, TheCrossFadeFollowsTheSwipeUnderTheCap)
{
    show();
    auto now = NBNowViewController::create();
    auto graph = std::make_shared<ContainerTestScreen>("graph");
    struct Case {
        float cap;
        float percentage;
        bool towardNow;
        float sharp;
        float blurred;
    };
    const Case cases[] = {
        { 1.0f, 0.0f, true, 0.0f, 1.0f },
        { 1.0f, 0.25f, true, 0.25f, 0.75f },
        { 1.0f, 1.0f, true, 1.0f, 0.0f },
        { 1.0f, 0.25f, false, 0.75f, 0.25f },
        { 1.0f, 1.0f, false, 0.0f, 1.0f },
        { 0.6f, 0.5f, true, 0.3f, 0.3f },
        { 0.6f, 1.0f, false, 0.0f, 0.6f },
        // A swipe that turns back: only the upper cap applies.
        { 0.6f, -0.5f, true, -0.3f, 0.6f },
        { 0.6f, -0.5f, false, 0.6f, -0.3f },
        // Beyond the end: capped.
        { 0.5f, 1.5f, true, 0.5f, -0.25f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.cap << " " << c.percentage << " " << c.towardNow);
        container->setMaxBackgroundImageOpacity(c.cap);
        container->navigationControllerAnimationPercentageDidChange(*container->navigationController(), c.percentage,
            c.towardNow ? std::shared_ptr<plat::ViewController>(now) : graph);
        EXPECT_NEAR(container->backgroundImageView()->alpha(), c.sharp, 1e-6);
        EXPECT_NEAR(container->blurredBackgroundImageView()->alpha(), c.blurred, 1e-6);
    }
}

TEST_F(NBTabletBackgroundsTest, TheOpacityPreferenceCapsBothPicturesAndTheListsBackground)
{
    show();
    ASSERT_TRUE(container->backgroundImageView()->image()) << "SnowOnBranches is drawn by the asset tool";
    ASSERT_TRUE(container->blurredBackgroundImageView()->image());
    EXPECT_FLOAT_EQ(container->maxBackgroundImageOpacity(), 1.0f);
    // At rest on the root (a plain screen, not the now screen): the blurred picture shows.
    EXPECT_DOUBLE_EQ(container->blurredBackgroundImageView()->alpha(), 1.0);
    EXPECT_DOUBLE_EQ(container->backgroundImageView()->alpha(), 0.0);

    auto preferences = NBUserPreferences::sharedUserPreferences();
    preferences->setBackgroundImageOpacity(0.0f);
    EXPECT_DOUBLE_EQ(container->backgroundImageView()->alpha(), 0.0);
    EXPECT_DOUBLE_EQ(container->blurredBackgroundImageView()->alpha(), 0.0);
    EXPECT_DOUBLE_EQ(list->backgroundImageView()->alpha(), 0.0);
    preferences->setBackgroundImageOpacity(0.4f);
    EXPECT_NEAR(container->blurredBackgroundImageView()->alpha(), 0.4, 1e-6);
    EXPECT_NEAR(list->backgroundImageView()->alpha(), 0.4, 1e-6);
    preferences->setBackgroundImageOpacity(2.5f);
    EXPECT_FLOAT_EQ(container->maxBackgroundImageOpacity(), 1.0f) << "read back clamped";
}

// The graphs' white values and rows lie on the blurred picture wherever its palest snow and sky
// fall: white type reads at 3:1 anywhere on it.
TEST_F(NBTabletBackgroundsTest, WhiteTypeReadsAnywhereOnTheBlurredPicture)
{
    show();
    auto picture = container->blurredBackgroundImageView()->image();
    ASSERT_TRUE(picture) << "SnowOnBranches is drawn by the asset tool";
    double palest = 0;
    for (int y = 0; y < picture->pixelHeight(); y += 4) {
        for (int x = 0; x < picture->pixelWidth(); x += 4)
            palest = std::max(palest, veldrin::test::relativeLuminance(picture->pixelColor(x, y).withAlpha(1)));
    }
    EXPECT_GE(veldrin::test::contrastRatio(1.0, palest), 3.0);
}

TEST_F(NBTabletBackgroundsTest, TakingTheListsPictureLeavesEveryAlphaAsItWas)
{
    show();
    // On a graph screen the sharp picture is hidden; the picture is taken with it fully shown.
    ASSERT_DOUBLE_EQ(container->backgroundImageView()->alpha(), 0.0);
    auto picture = container->updateBlurredScreenshot();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), (plat::Size { 1024, 768 }));
    EXPECT_DOUBLE_EQ(container->backgroundImageView()->alpha(), 0.0) << "still hidden afterwards";
    EXPECT_FALSE(list->view()->isHidden());

    // A rotation renews the list's picture, taken in the new shape.
    container->toggleLocationListViewControllerPosition();
    advance(0.5);
    auto before = list->backgroundImageView()->image();
    turnToPortrait();
    auto after = list->backgroundImageView()->image();
    ASSERT_TRUE(after);
    EXPECT_NE(after, before);
    EXPECT_EQ(after->size(), (plat::Size { 768, 150 }));
}

// MARK: Map panel

class NBTabletMapPanelTest : public NBTabletContainerFixture { };

TEST_F(NBTabletMapPanelTest, TheReleaseRuleWeighsTheFlickThenTheMiddle)
{
    struct Case {
        double x;
        double velocity;
        bool open;
    };
    const Case cases[] = {
        { 900, -801, true },   // a quick flick left opens wherever the finger is
        { 100, 801, false },   // a quick flick right closes
        { 900, -800, false },  // exactly 800: the middle decides
        { 100, 800, true },
        { 511, 0, true },
        { 512, 0, false },     // on the middle: closes
        { 700, -300, false },
        { 300, 300, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << " at " << c.velocity);
        EXPECT_EQ(NBNavigationContainerViewController::shouldOpenMapOnRelease(c.x, c.velocity, 1024), c.open);
    }
}

TEST_F(NBTabletMapPanelTest, TheRadarControlsHangBelowTheButtonBarAcrossThePanel)
{
    show();
    container->setMapOpen(true);
    advance(0.5);
    window->layoutIfNeeded();
    auto overlay = container->mapOverlayViewController();
    auto pulldown = overlay->optionsPulldownView();
    auto options = overlay->optionsView();
    ASSERT_TRUE(pulldown && options);
    auto inWindow = [](const plat::View& v) { return v.convertRectTo(v.bounds(), nullptr); };
    EXPECT_DOUBLE_EQ(inWindow(*pulldown).minY(), NBNavigationContainerViewController::ButtonBarHeight) << "below the bar, not under it";
    advance(2);
    EXPECT_NEAR(inWindow(*options).minX(), 0, 0.5);
    EXPECT_NEAR(inWindow(*options).width(), 1024, 0.5);
    // The play button and the frame slider lie in sight, below the bar.
    for (auto control : { std::shared_ptr<plat::View>(options->overlayAnimationControlButton()), std::shared_ptr<plat::View>(options->overlayAnimationSlider()) }) {
        auto frame = inWindow(*control);
        EXPECT_GE(frame.minY(), NBNavigationContainerViewController::ButtonBarHeight);
        EXPECT_GE(frame.minX(), 0);
        EXPECT_LE(frame.maxX(), 1024);
    }
}

TEST_F(NBTabletMapPanelTest, OpensAndClosesByTapButtonAndDrag)
{
    show();
    auto panel = container->mapOverlayViewController()->view();
    auto tab = container->mapPulloutTab();
    EXPECT_TRUE(container->isMapFullyClosed());
    EXPECT_EQ(panel->frame(), (plat::Rect { 1024, 0, 1024, 768 })) << "rests off the right edge";
    EXPECT_EQ(tab->frame(), (plat::Rect { 1004, 284, 20, 200 })) << "turned upright at the right edge";
    EXPECT_EQ(tab->direction(), NBPulldownHandleView::Flat);

    // A tap on the tab opens the panel over 0.3 s, with the tab over its left edge.
    plat::TouchScript::tap(window, { 1014, 384 });
    advance(0.1);
    EXPECT_FALSE(container->isMapFullyClosed());
    EXPECT_DOUBLE_EQ(container->leadingMapConstraint()->constant(), 0);
    EXPECT_DOUBLE_EQ(container->tabToMapConstraint()->constant(), 20);
    EXPECT_EQ(tab->direction(), NBPulldownHandleView::Up);
    advance(0.3);
    EXPECT_EQ(panel->frame().origin.x, 0);
    EXPECT_NEAR(tab->frame().origin.x, 0, 1e-9);

    // A drag carries the panel under the finger; released slowly right of the middle, it closes.
    container->moveMapPanel(State::Began, 300, 0);
    EXPECT_FALSE(container->isMapFullyClosed());
    EXPECT_EQ(tab->direction(), NBPulldownHandleView::Flat);
    container->moveMapPanel(State::Changed, 640, 0);
    EXPECT_DOUBLE_EQ(container->leadingMapConstraint()->constant(), 640);
    container->moveMapPanel(State::Possible, 100, 0);
    EXPECT_DOUBLE_EQ(container->leadingMapConstraint()->constant(), 640) << "other states change nothing";
    container->moveMapPanel(State::Ended, 640, 0);
    EXPECT_TRUE(container->isMapFullyClosed());
    EXPECT_DOUBLE_EQ(container->leadingMapConstraint()->constant(), 1024);
    advance(0.5);

    // A real flick on the tab opens it.
    plat::TouchScript::drag(window, { 1014, 384 }, { 800, 384 }, 0.1);
    advance(0.5);
    EXPECT_FALSE(container->isMapFullyClosed());
    EXPECT_EQ(panel->frame().origin.x, 0);

    // The panel keeps the container's width through a rotation, and a closed one its place.
    container->setMapOpen(false);
    advance(0.5);
    turnToPortrait();
    EXPECT_DOUBLE_EQ(container->mapWidthConstraint()->constant(), 768);
    EXPECT_EQ(panel->frame(), (plat::Rect { 768, 0, 768, 1024 }));
}
