/*
 * Drives the side menu's actions through the app's own deck and storyboard, the debug controller
 * against a fake location service, and the assemblies that wire these screens together. The menu
 * tests run rows by item id, then look at stored preferences, recorded calls, alerts and whatever
 * the menu or its deck presented. The debug tests share one fake service, which has to be in place
 * before the first lookup, and they step the run loop until answers arrive. The composition tests
 * first ask for screens before installation, expecting nothing, and then install the view
 * controllers and compare the collaborators. State carries over between the steps of a test, so
 * the order of the cases and the cleanup between them matter.
 */
#include "ViewControllers/Menu/NBMenuViewController.h"

#include "AppShell/Launch/NBClientSettings.h"
#include "AppShell/Launch/NBComponentFactory.h"
#include "AppShell/Launch/NBControllerAssembly.h"
#include "AppShell/Launch/NBMainStoryboard.h"
#include "AppShell/Launch/NBNavigationAssembly.h"
#include "AppShell/Launch/NBPropertyInjectingStoryboard.h"
#include "AppShell/Launch/NBStartupController.h"
#include "AppShell/Launch/NBViewControllerAssembly.h"
#include "AppShell/Services/NBRefreshReloading.h"
#include "AppShell/Navigation/NBAnimationViewController.h"
#include "AppShell/Navigation/NBDeckViewController.h"
#include "AppShell/Presentation/NBAnalyticsReporting.h"
#include "AppShell/Presentation/NBStackablePresentationController.h"
#include "AppShell/Refresh/NBRefreshController.h"
#include "AppShell/Services/Plauditor.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "NBKit/Cache/NBCacheController.h"
#include "NBKit/Model/NBLocation.h"
#include "NBKit/Model/NBUnitPreferences.h"
#include "NBKit/Services/NBLocationService.h"
#include "NBKit/Services/NBServiceQueue.h"
#include "Platform/Foundation/Container.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/ActivityViewController.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Device.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Storyboard.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/Window.h"
#include "UIToolkit/NBWebViewController.h"
#include "ViewControllers/Menu/NBAnimatedGifGenerating.h"
#include "ViewControllers/Menu/NBAnimationCycling.h"
#include "ViewControllers/Menu/NBDebugController.h"
#include "ViewControllers/Menu/NBMenuItem.h"
#include "ViewControllers/Menu/NBToggleMenuSubItemCell.h"
#include "ViewControllers/MapOverlay/NBMapOverlayViewController.h"
#include "ViewControllers/NBViewControllersInstallation.h"
#include "ViewControllers/Onboarding/NBVideoTutorialViewController.h"
#include "ViewControllers/Tablet/NBSettingsViewController.h"
#include "tests/AppShell/Navigation/NBQuietScene.h"
#include "tests/AppShell/AppShellTest.h"
#include "tests/Locations/FakeWeatherLocations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace veldrin::test;

namespace {

// Records the four events the menu rows under test can report, in call order. The other overrides
// do nothing, so an unrelated report does not disturb the exact comparison of the list.
struct MenuActionsAnalytics : NBAnalyticsReporting {
    std::vector<std::string> events;
    void captureScreenViewForViewController(const plat::ViewController&) override { }
    void setupDefaults() override { }
    void locationListVisibilityChanged() override { }
    void skippedFirstLaunchTutorialAtPage(int) override { }
    void affiliateBrandingTapped() override { }
    void contactSupportPressed() override { events.push_back("contactSupportPressed"); }
    void rateAppTapped() override { events.push_back("rateAppTapped"); }
    void tourTapped() override { events.push_back("tourTapped"); }
    void shareTapped() override { events.push_back("shareTapped"); }
};

// Records calls by name instead of touching caches or locations. isEnabled answers false, yet the
// tests still run the debug rows by id, so those rows must be found even with the debug section
// switched off.
struct MenuActionsDebug : NBDebugEnabling {
    std::vector<std::string> calls;
    bool isEnabled() const override { return false; }
    void toggleCycleThroughAnimationMode() override { calls.push_back("toggleCycleThroughAnimationMode"); }
    void deleteCachedData() override { calls.push_back("deleteCachedData"); }
    void invalidateCachedData() override { calls.push_back("invalidateCachedData"); }
    void viewFirstLaunchOnNextLaunch() override { calls.push_back("viewFirstLaunchOnNextLaunch"); }
    void changeCurrentGeoLocation() override { calls.push_back("changeCurrentGeoLocation"); }
    void createSamplingOfLocations() override { calls.push_back("createSamplingOfLocations"); }
    void changeAutoRefreshInterval() override { calls.push_back("changeAutoRefreshInterval"); }
    void refreshLocations() override { calls.push_back("refreshLocations"); }
};

/// An overlay on top of the page; the GIF one stands in for the radar overlay and answers its
/// export with the bytes or the error it is given.
class MenuActionsOverlay : public NBPresentableViewController { };
// Differs from the plain overlay only in offering the GIF export, which is what lets the share
// test tell the export path from the screenshot path.
class MenuActionsGifOverlay final : public MenuActionsOverlay
    , public NBAnimatedGifGenerating {
public:
    // The share test compares these bytes with the sheet's data, so the export has to reach the
    // sheet unchanged.
    std::vector<std::uint8_t> gif { 'G', 'I', 'F', '8', '9', 'a', 1, 2, 3 };
    std::optional<plat::Error> error;
    int exports { 0 };
    // Completes before returning, so a test need not wait for the export itself. With an error set
    // it passes empty bytes beside the error.
    void generateAnimatedGif(Completion completion) override
    {
        // Counted before the outcome is chosen, so failed exports count as well.
        ++exports;
        completion(error ? std::vector<std::uint8_t> {} : gif, error);
    }
};

}

/// The app's own deck and menu, the menu open, with a recording tracker and debug controller.
class NBMenuActionsTest : public AppCompositionTest {
protected:
    // The screens must be installed before the storyboard makes the deck, and the left side has to
    // be open before its navigation controller is asked for the menu. The window is created ahead
    // of the first assertion because gtest still runs TearDown after a fatal failure here, and
    // TearDown dereferences it.
    void SetUp() override
    {
        AppCompositionTest::SetUp();
        installViewControllers(*factory);
        window = plat::Window::create({ 0, 0, 320, 568 });
        deck = std::dynamic_pointer_cast<NBDeckViewController>(
            NBPropertyInjectingStoryboard::storyboardWithName(NBMainStoryboard::Name)->instantiateInitialViewController());
        ASSERT_TRUE(deck);
        window->setRootViewController(deck);
        window->makeKeyAndVisible();
        plat::Window::layoutVisibleWindows();
        deck->openLeftView(false);
        plat::Window::layoutVisibleWindows();
        auto navigation = std::dynamic_pointer_cast<plat::NavigationController>(deck->leftController());
        menu = std::dynamic_pointer_cast<NBMenuViewController>(navigation->topViewController());
        ASSERT_TRUE(menu);
        // The recorders go in last, replacing what the app's wiring gave the menu, so nothing done
        // while the screens were being built is recorded.
        menu->setGoogleAnalyticsController(analytics);
        menu->setDebugController(debug);
    }
    // Puts back what outlives a test: open alerts, the device configuration that the share test
    // changes, and the shared Plauditor whose alert the Rate row shows. It uses window but not
    // deck or menu, which a test may already have released.
    void TearDown() override
    {
        // The index -1 belongs to no button, so the alert goes away without one being chosen.
        for (auto& alert : plat::AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(-1, false);
        plat::Device::configure(plat::Device::Configuration::phone());
        Plauditor::resetForTesting();
        window->setRootViewController(nullptr);
        AppCompositionTest::TearDown();
    }

    /// The item's action with the given toggle value, as the menu runs it after a tap.
    void run(const std::string& id, std::optional<double> value = std::nullopt)
    {
        auto path = menu->indexPathForItemID(id);
        // A fatal assertion in a helper leaves only the helper. The calling test goes on, and its
        // own expectations then run without the action having happened.
        ASSERT_TRUE(path) << id;
        // The value has to be set before the action runs, since the action works from the item's
        // toggle value. Rows without a value keep what the menu already shows.
        if (value)
            menu->setToggleValue(id, *value);
        menu->invokeActionBlockForItemAtIndexPath(*path);
        advance(1);
    }
    // Brings the screen back to a bare menu between steps. Both menu and deck are checked because
    // either may be the one that reports the presented controller.
    void dismissAll()
    {
        for (auto& alert : plat::AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(-1, false);
        for (auto presenter : { std::static_pointer_cast<plat::ViewController>(menu), std::static_pointer_cast<plat::ViewController>(deck) }) {
            if (presenter->presentedViewController())
                presenter->dismissViewController(false);
        }
        advance(1);
    }
    /// What the menu presented (the window's root controller presents for it).
    std::shared_ptr<plat::ViewController> presented() const
    {
        auto shown = menu->presentedViewController();
        return shown ? shown : deck->presentedViewController();
    }
    // Null when nothing is presented or when something other than a share sheet is, so a test can
    // use it both to find a sheet and to show there is none.
    std::shared_ptr<plat::ActivityViewController> sheet() const
    {
        return std::dynamic_pointer_cast<plat::ActivityViewController>(deck->presentedViewController());
    }
    // Each sheet writes into its own numbered folder below this one, such as share-1/item-1.png
    // for the first share of a test.
    std::filesystem::path shared() const { return plat::Container::current().home() / plat::ActivityViewController::SharedFolderName; }
    std::shared_ptr<NBStackablePresentationController> presenter() { return factory->assembly<NBNavigationAssembly>().presentationController(); }
    void presentOverlay(const std::shared_ptr<NBPresentableViewController>& overlay)
    {
        // The two seconds after this give the fade time to finish. The overlay must then be the
        // last entry of the stack, since the share action looks at what is on top.
        presenter()->overlayViewController(overlay, NBPresentationController::Fade);
        advance(2);
        ASSERT_EQ(presenter()->presentedStack().back(), overlay);
    }

    std::shared_ptr<plat::Window> window;
    std::shared_ptr<NBDeckViewController> deck;
    std::shared_ptr<NBMenuViewController> menu;
    std::shared_ptr<MenuActionsAnalytics> analytics = std::make_shared<MenuActionsAnalytics>();
    std::shared_ptr<MenuActionsDebug> debug = std::make_shared<MenuActionsDebug>();
};

// Runs the rows as a table in which each entry names the events, the debug calls and the effect it
// expects. An entry with empty lists also asserts that nothing was reported or called, so a
// preference row that strayed into analytics would fail.
TEST_F(NBMenuActionsTest, EachItemsActionWritesReportsPresentsOrCallsTheDebugController)
{
    auto units = NBUnitPreferences::sharedPreferences();
    auto preferences = NBUserPreferences::sharedUserPreferences();
    const std::string site = NBClientSettings::mobileSiteURL();
    // Null unless a navigation controller is presented with a web page on top, so the callers
    // assert on it before reading title and address.
    auto webPage = [&]() -> std::shared_ptr<NBWebViewController> {
        auto navigation = std::dynamic_pointer_cast<plat::NavigationController>(presented());
        return navigation ? std::dynamic_pointer_cast<NBWebViewController>(navigation->topViewController()) : nullptr;
    };
    auto alertTitled = [](const std::string& title) {
        for (const auto& alert : plat::AlertView::visibleAlerts()) {
            if (alert->title() == title)
                return true;
        }
        return false;
    };
    // An absent value leaves the toggle alone, and an empty check means the two call lists already
    // say enough.
    struct Case {
        std::string id;
        std::optional<double> value;
        std::vector<std::string> events;
        std::vector<std::string> debugCalls;
        std::function<void()> check;
    };
    const std::vector<Case> cases {
        { "WindSpeed", 8, {}, {}, [&] { EXPECT_EQ(units->windSpeedUnit(), 8); } },
        { "Measurement", 99, {}, {}, [&] { EXPECT_EQ(units->precipitationUnitSystem(), 99); } },
        { "Pressure", 12, {}, {}, [&] { EXPECT_EQ(units->pressureUnit(), 12); } },
        { "WindDirection", 98, {}, {}, [&] { EXPECT_EQ(units->windDirectionUnit(), 98); } },
        // The launch rows say the mode; the value they carry is ignored.
        { "LaunchToCurrent", 0, {}, {}, [&] { EXPECT_EQ(preferences->launchToLocationMode(), 1); } },
        { "LaunchToFavorite", 0, {}, {}, [&] { EXPECT_EQ(preferences->launchToLocationMode(), 2); } },
        { "LaunchToLastViewed", 1, {}, {}, [&] { EXPECT_EQ(preferences->launchToLocationMode(), 0); } },
        { "NotificationsForFavoriteLocation", 1, {}, {}, [&] { EXPECT_TRUE(preferences->areWeatherNotificationsEnabled()); } },
        { "NotificationsForFavoriteLocation", 0, {}, {}, [&] { EXPECT_FALSE(preferences->areWeatherNotificationsEnabled()); } },
        { "Tour", {}, { "tourTapped" }, {}, [&] {
             // A fatal assertion inside a check returns from the lambda only, so the loop still
             // cleans up and goes on to the next row.
             auto tour = std::dynamic_pointer_cast<NBVideoTutorialViewController>(presented());
             ASSERT_TRUE(tour);
             EXPECT_EQ(tour->modalTransitionStyle(), plat::ModalTransitionStyle::CrossDissolve);
             EXPECT_FALSE(tour->delegate());
         } },
        { "Rate", {}, { "rateAppTapped" }, {}, [&] { EXPECT_TRUE(Plauditor::sharedInstance()->ratingAlert()->isVisible()); } },
        // No mail account in the fixture: the feedback mail says so instead.
        { "Contact", {}, { "contactSupportPressed" }, {}, [&] { EXPECT_TRUE(alertTitled("Email Unavailable")); } },
        { "TermsAndConditions", {}, {}, {}, [&] {
             auto page = webPage();
             ASSERT_TRUE(page);
             EXPECT_EQ(page->title(), "Terms & Conditions");
             EXPECT_EQ(page->startingURL(), site + "/en/terms/apple");
         } },
        { "Privacy", {}, {}, {}, [&] {
             auto page = webPage();
             ASSERT_TRUE(page);
             EXPECT_EQ(page->title(), "Privacy Statement");
             EXPECT_EQ(page->startingURL(), site + "/en/privacy/apple");
         } },
        { "AnimationCycle", {}, {}, { "toggleCycleThroughAnimationMode" }, {} },
        { "DeleteCache", {}, {}, { "deleteCachedData" }, {} },
        { "ExpireCache", {}, {}, { "invalidateCachedData" }, {} },
        { "ResetFirstLaunch", {}, {}, { "viewFirstLaunchOnNextLaunch" }, {} },
        { "ChangeGeo", {}, {}, { "changeCurrentGeoLocation" }, {} },
        { "SampleLocations", {}, {}, { "createSamplingOfLocations" }, {} },
        { "ChangeAutoRefresh", {}, {}, { "changeAutoRefreshInterval" }, {} },
        { "PullFreshLocations", {}, {}, { "refreshLocations" }, {} },
        // Rows without an action do nothing.
        { "Version", {}, {}, {}, [&] { EXPECT_FALSE(presented()); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // The recorders live as long as the test, so they are emptied for each row. Otherwise the
        // second reporting row would also see the event of the first.
        analytics->events.clear();
        debug->calls.clear();
        run(c.id, c.value);
        EXPECT_EQ(analytics->events, c.events);
        EXPECT_EQ(debug->calls, c.debugCalls);
        if (c.check)
            c.check();
        // Needed before the next row: a page left open would make the last row, Version, fail its
        // check that nothing is presented.
        dismissAll();
    }

    // Held weakly: once the deck lets the menu go, an action kept elsewhere does nothing.
    auto windSpeed = menu->actionBlocks().at("WindSpeed");
    auto item = menu->menuItemAtIndexPath(*menu->indexPathForItemID("WindSpeed"));
    // The window, the deck and the fixture's own pointer are let go in turn below. The weak
    // pointer expires only if the copied action does not keep the menu alive too.
    std::weak_ptr<NBMenuViewController> weakMenu = menu;
    window->setRootViewController(nullptr);
    deck.reset();
    menu.reset();
    EXPECT_TRUE(weakMenu.expired()) << "the actions keep no strong hold on their screen";
    // Had the action still worked, the unit would become 9. It stays at the 8 that the first table
    // row stored.
    windSpeed(item, 9.0);
    EXPECT_EQ(units->windSpeedUnit(), 8);
}

// Changing the unit system overwrites the individual units, and the visible wind-speed row has to
// follow in the same step. The test starts from metric and goes to system 0 and back to 1, so both
// cases really change the system.
TEST_F(NBMenuActionsTest, TheUnitSystemResetsEveryUnitAndTheWindSpeedRowsShowItAtOnce)
{
    auto units = NBUnitPreferences::sharedPreferences();
    ASSERT_EQ(units->unitSystem(), 1) << "the fixture starts metric";
    // The settings row unfolds the wind-speed rows.
    auto more = *menu->indexPathForItemID("MoreSettings");
    // Selecting the row and calling the menu's handler together play the part of a tap. The time
    // advanced afterwards lets the unfolded rows settle before a cell is looked up.
    menu->tableView()->selectRowAtIndexPath(more, false, plat::TableView::ScrollPosition::None);
    menu->didSelectRowAtIndexPath(*menu->tableView(), more);
    advance(1);
    // Lays the table out first so that pending changes are applied. A missing cell or one of
    // another type gives "no row", which reads better in a failure than a null pointer would.
    auto windSpeedText = [&] {
        menu->tableView()->layoutIfNeeded();
        auto cell = std::dynamic_pointer_cast<NBToggleMenuSubItemCell>(menu->tableView()->cellForRowAtIndexPath(*menu->indexPathForItemID("WindSpeed")));
        return cell ? cell->toggleValue() : std::string("no row");
    };
    EXPECT_EQ(windSpeedText(), "KM/H");

    struct Case {
        double system;
        int windSpeed, pressure, precipitation, windDirection;
        std::string windSpeedRow;
    };
    for (const auto& c : { Case { 0, 9, 12, 99, 97, "MPH" }, Case { 1, 7, 14, 100, 97, "KM/H" } }) {
        SCOPED_TRACE(c.system);
        // Wind speed 10 and direction 98 differ from what either case expects. A unit the reset
        // skipped would therefore show: system 0 must turn them into 9 and 97, system 1 into 7 and
        // 97.
        units->setWindSpeedUnit(10);
        units->setWindDirectionUnit(98);
        menu->setToggleValue("UnitSystem", c.system);
        // Invoked directly rather than through run, which would advance the clock by a second and
        // hide a row that is redrawn late.
        menu->invokeActionBlockForItemAtIndexPath(*menu->indexPathForItemID("UnitSystem"));
        EXPECT_EQ(units->unitSystem(), c.system);
        EXPECT_EQ(units->windSpeedUnit(), c.windSpeed);
        EXPECT_EQ(units->pressureUnit(), c.pressure);
        EXPECT_EQ(units->precipitationUnitSystem(), c.precipitation);
        EXPECT_EQ(units->windDirectionUnit(), c.windDirection);
        EXPECT_EQ(menu->toggleValueForItemID("WindSpeed"), c.windSpeed) << "the toggles reread";
        EXPECT_EQ(windSpeedText(), c.windSpeedRow) << "redrawn without waiting for an animation";
    }
}

// Walks one menu through a series of shares in which each step builds on the last. The folder
// number rises with each share, and radar->exports counts 1 for the first GIF, 2 with mail, 3 for
// the failure and 4 for the blocked folder.
TEST_F(NBMenuActionsTest, ShareSendsTheRadarGifWhenItIsOnTopAndOtherwiseAScreenshotAfterTheMenuCloses)
{
    // A file that cannot be opened reads as an empty string, so a missing record fails the search
    // for its text instead of stopping the test.
    auto readRecord = [](const std::filesystem::path& folder) {
        std::ifstream file(folder / plat::ActivityViewController::RecordFileName);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };

    // No overlay: a picture of the screen, once the menu has closed.
    run("Share");
    EXPECT_EQ(analytics->events, std::vector<std::string> { "shareTapped" });
    // The menu has to be closed by the time the sheet is up, or it would be part of the picture.
    EXPECT_FALSE(deck->isLeftOpen());
    ASSERT_TRUE(sheet());
    ASSERT_EQ(sheet()->activityItems().size(), 1u);
    EXPECT_TRUE(sheet()->activityItems()[0].isImage());
    EXPECT_TRUE(std::filesystem::exists(shared() / "share-1" / "item-1.png"));
    dismissAll();

    // The stand-in radar overlay on top: its GIF, without mail when there is no account.
    auto radar = std::make_shared<MenuActionsGifOverlay>();
    presentOverlay(radar);
    // The first share closed the menu, so it is opened again to share from the same state with the
    // overlay in place.
    deck->openLeftView(false);
    run("Share");
    EXPECT_EQ(radar->exports, 1);
    ASSERT_TRUE(sheet());
    ASSERT_EQ(sheet()->activityItems().size(), 1u);
    EXPECT_EQ(sheet()->activityItems()[0].data, radar->gif);
    EXPECT_EQ(sheet()->activityItems()[0].dataExtension, "gif");
    EXPECT_EQ(sheet()->excludedActivityTypes(), std::vector<plat::ActivityType> { plat::ActivityType::Mail });
    EXPECT_TRUE(std::filesystem::exists(shared() / "share-2" / "item-1.gif"));
    EXPECT_NE(readRecord(shared() / "share-2").find("\"mail\""), std::string::npos) << "named as excluded";
    dismissAll();

    // With a mail account, mail stays offered.
    auto configuration = plat::Device::current().configuration();
    // This is a copy, so the change takes effect only through the configure call that follows.
    // TearDown restores the plain phone.
    configuration.hasMailAccount = true;
    plat::Device::configure(configuration);
    run("Share");
    ASSERT_TRUE(sheet());
    EXPECT_TRUE(sheet()->excludedActivityTypes().empty());
    dismissAll();

    // A failed export shows nothing.
    radar->error = plat::Error("test.gif", 1);
    // The export is still asked for, which raises the count to 3, but its error leads to neither a
    // sheet nor an alert.
    run("Share");
    EXPECT_EQ(radar->exports, 3);
    EXPECT_FALSE(deck->presentedViewController());
    EXPECT_TRUE(plat::AlertView::visibleAlerts().empty());
    // Cleared so that the next export succeeds and the failure there can only come from writing
    // the files.
    radar->error.reset();

    // A sheet that cannot write what it shares leaves no half folder and says so once.
    std::filesystem::rename(shared(), shared().string() + ".kept");
    { std::ofstream blocker(shared()); }
    // A plain file now sits at the shared folder's path, so no numbered folder can be made below
    // it. The sheet has to withdraw and leave a single alert behind.
    run("Share");
    EXPECT_FALSE(sheet()) << "taken away";
    EXPECT_EQ(plat::AlertView::visibleAlerts().size(), 1u);
    // The blocking file must survive: the failed share may not delete or replace what it found at
    // that path.
    EXPECT_TRUE(std::filesystem::is_regular_file(shared()));
    dismissAll();
    // The blocking file has to go first, because a directory cannot be renamed over a regular
    // file.
    std::filesystem::remove(shared());
    std::filesystem::rename(shared().string() + ".kept", shared());

    // Another overlay on top: a screenshot again.
    presentOverlay(std::make_shared<MenuActionsOverlay>());
    run("Share");
    // The radar overlay is still in the stack, just below the new one. A count that stays at 4
    // shows that the action does not search further down for an export.
    EXPECT_EQ(radar->exports, 4) << "the radar is no longer the top";
    ASSERT_TRUE(sheet());
    EXPECT_TRUE(sheet()->activityItems()[0].isImage());
}

// The debug controller against the locations stand-in: its lookups, its alert and its guards.
class NBDebugControllerTest : public AppShellTest {
protected:
    // The fake service is created before the controllers so that it is there for their first
    // request. The debug controller gets no scene, and the tests that need one create a controller
    // of their own.
    void SetUp() override
    {
        AppShellTest::SetUp();
        service = std::make_unique<FakeWeatherLocations>();
        window = plat::Window::create({ 0, 0, 320, 568 });
        window->makeKeyAndVisible();
        locations = NBUserLocationsController::create();
        refresh = NBRefreshController::create();
        cache = std::make_shared<NBCacheController>();
        debug = NBDebugController::create(nullptr, cache);
        debug->setUserLocationsController(locations);
        debug->setRefreshController(refresh);
    }
    // The controllers and the window are dropped before the base class cleans up, and the fake
    // service goes last so that it outlives whatever might still ask it something.
    void TearDown() override
    {
        for (auto& alert : plat::AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(-1, false);
        debug.reset();
        locations.reset();
        window.reset();
        AppShellTest::TearDown();
        service.reset();
    }
    // Registers each place with the service before saving it, so that a later lookup by key finds
    // an answer. Keys must be numeric, as the latitude comes from the last digit: "9101" gives 41.
    void save(const std::vector<std::string>& keys)
    {
        for (const auto& key : keys) {
            service->addPlace({ .key = key, .name = "Place " + key, .latitude = 40.0 + std::stoi(key) % 10, .longitude = 8 });
            locations->saveLocation(std::make_shared<NBUserLocation>(userLocation(key)));
        }
    }
    // Tells the two empty cases apart: "none" when there is no current position, "?" when there is
    // one without a key.
    std::string gpsKey()
    {
        auto gps = locations->currentGeoLocation();
        return gps ? gps->key().value_or("?") : "none";
    }

    std::unique_ptr<FakeWeatherLocations> service;
    std::shared_ptr<plat::Window> window;
    std::shared_ptr<NBUserLocationsController> locations;
    std::shared_ptr<NBRefreshController> refresh;
    std::shared_ptr<NBCacheController> cache;
    std::shared_ptr<NBDebugController> debug;
};

TEST_F(NBDebugControllerTest, IsNeverEnabledAndTheCycleReachesOnlyAnAnimatedScene)
{
    EXPECT_FALSE(debug->isEnabled()) << "the debug section stays hidden";

    // Combines an ordinary scene with the cycling interface and counts the calls, so two toggles
    // on the controller must arrive as exactly two here.
    struct CyclingScene : veldrin::test::NBQuietScene, NBAnimationCycling {
        int toggles { 0 };
        void toggleAnimationCycleMode() override { ++toggles; }
    };
    auto scene = std::make_shared<CyclingScene>();
    auto withScene = NBDebugController::create(scene, cache);
    withScene->toggleCycleThroughAnimationMode();
    withScene->toggleCycleThroughAnimationMode();
    EXPECT_EQ(scene->toggles, 2);
    debug->toggleCycleThroughAnimationMode(); // no scene: nothing to reach, nothing breaks

    // Set to true first, so that the false read afterwards can only come from the debug action.
    NBUserPreferences::sharedUserPreferences()->setHasSeenFirstLaunch(true);
    debug->viewFirstLaunchOnNextLaunch();
    EXPECT_FALSE(NBUserPreferences::sharedUserPreferences()->hasSeenFirstLaunch());
}

// Each step looks up the next saved location and makes it the current position, starting over
// after the last. With three saved, five steps visit 9100, 9101, 9102, 9100 and 9101. With one
// saved, both steps visit 9100.
TEST_F(NBDebugControllerTest, TheSimulatedPositionStepsThroughTheSavedLocationsAndWraps)
{
    debug->changeCurrentGeoLocation();
    EXPECT_FALSE(debug->locationService()) << "no saved location: nothing looked up";
    EXPECT_EQ(gpsKey(), "none");

    // One, then three saved locations, each with a new controller (index 0).
    const std::vector<std::string> keys { "9100", "9101", "9102" };
    struct Case {
        std::size_t saved;
        std::vector<std::string> visited;
    };
    for (const auto& c : { Case { 1, { "9100", "9100" } }, Case { 3, { "9100", "9101", "9102", "9100", "9101" } } }) {
        SCOPED_TRACE(c.saved);
        // Saves only the keys still missing: the first case adds 9100, the second 9101 and 9102.
        // The saved count must not already exceed c.saved, or the range would run backwards.
        save(std::vector<std::string>(keys.begin() + locations->savedLocations().size(), keys.begin() + c.saved));
        auto stepper = NBDebugController::create(nullptr, cache);
        stepper->setUserLocationsController(locations);
        std::vector<std::string> visited;
        for (const auto& expected : c.visited) {
            stepper->changeCurrentGeoLocation();
            auto lookup = stepper->locationService();
            ASSERT_TRUE(lookup);
            EXPECT_EQ(lookup->locationKey(), expected);
            // The result is not checked here. If the wait runs out, the old key lands in visited
            // and the comparison after the loop reports it.
            runUntil([&] { return gpsKey() == expected; });
            visited.push_back(gpsKey());
        }
        EXPECT_EQ(visited, c.visited);
    }

    // A lookup without a result changes nothing; the one before it is cancelled. (The stored
    // answers go first, or the lookups would find them.)
    debug->deleteCachedData();
    service->setFailing("/locations/v1/", 404);
    // The last step above left this at 9101, so a failed lookup that cleared or replaced the
    // position would be noticed.
    const std::string before = gpsKey();
    debug->changeCurrentGeoLocation();
    auto first = debug->locationService();
    debug->changeCurrentGeoLocation();
    // The second step came before the run loop had a chance to run, so the first lookup was still
    // open when it was replaced.
    EXPECT_TRUE(first->isCancelled());
    auto failing = debug->locationService();
    ASSERT_TRUE(runUntil([&] { return failing->error().has_value(); }));
    // Lets remaining callbacks run once the error is in, so a late change of the position would
    // show before the comparison.
    plat::RunLoop::main().runUntilIdle();
    EXPECT_EQ(gpsKey(), before);
}

// Sampling asks for a fixed list of keys, keeps those the service knows and saves them in the
// list's order, whatever order the answers come in. Refreshing afterwards works from the saved
// locations instead of the list.
TEST_F(NBDebugControllerTest, SamplesAreSavedInTheirOrderSkippingUnknownKeysAndRefreshFollowsTheSavedOrder)
{
    // The stand-in knows three of the sample keys, registered out of order.
    for (const char* key : { "1310", "2114054", "55488" })
        service->addPlace({ .key = key, .name = std::string("Sample ") + key, .latitude = 30, .longitude = 10 });
    debug->createSamplingOfLocations();
    auto queue = debug->serviceQueue();
    ASSERT_TRUE(queue);
    ASSERT_TRUE(runUntil([&] { return locations->savedLocations().size() >= 3; }, 30));
    plat::RunLoop::main().runUntilIdle();
    EXPECT_EQ(keysOf(locations->savedLocations()), (std::vector<std::string> { "2114054", "55488", "1310" }));
    // Unknown keys are asked for as well, once each and without a retry. These counts are also the
    // baseline for the refresh below.
    for (auto key : NBDebugController::SampleLocationKeys)
        EXPECT_EQ(service->keyLookups(std::string(key)), 1) << key;

    // Refetched, bypassing the stored answers (the requests go out together, so the server sees
    // them in any order).
    debug->refreshLocations();
    // Each saved key goes from one lookup to two. The count would stay at one if the refresh were
    // satisfied by a stored answer.
    ASSERT_TRUE(runUntil([&] {
        return service->keyLookups("1310") == 2 && service->keyLookups("55488") == 2 && service->keyLookups("2114054") == 2;
    }, 30));
    // This key was asked for while sampling but is unknown to the service, so it was never saved
    // and its count has to stay at one.
    EXPECT_EQ(service->keyLookups("337093"), 1) << "only saved locations are refreshed";

    debug->createSamplingOfLocations();
    EXPECT_NE(debug->serviceQueue(), queue) << "a new queue each time";
}

// Types each entry into the alert and compares the stored interval. The cases run in sequence on
// one controller: after 600, 30 and 3600 the interval stays at 3600, so the refused entries are
// all measured against that value.
TEST_F(NBDebugControllerTest, TheIntervalAlertTakesWholeSecondsFrom30To3600AndRefusesTheRestAloud)
{
    const double initial = refresh->autoRefreshInterval();
    struct Case {
        std::string entry;
        const char* button;
        std::optional<double> stored; // none: unchanged and refused aloud
    };
    // The entries sit on both sides of each limit, 29 and 30, 3600 and 3601. Spaces around a
    // number are accepted, while words, fractions, an empty field and a number too large to hold
    // are refused. Cancel expects 3600 as stored because it changes nothing and, unlike a refusal,
    // stays silent.
    for (const auto& c : { Case { "600", "Ok", 600 }, Case { " 30 ", "Ok", 30 }, Case { "3600", "Ok", 3600 }, Case { "900", "Cancel", 3600 },
             Case { "0", "Ok", {} }, Case { "-60", "Ok", {} }, Case { "29", "Ok", {} }, Case { "3601", "Ok", {} }, Case { "ten", "Ok", {} },
             Case { "60.5", "Ok", {} }, Case { "", "Ok", {} }, Case { "99999999999999999999", "Ok", {} } }) {
        SCOPED_TRACE(c.entry + " " + c.button);
        const double before = refresh->autoRefreshInterval();
        debug->changeAutoRefreshInterval();
        auto alert = debug->autoRefreshAlert();
        ASSERT_TRUE(alert && alert->isVisible());
        EXPECT_EQ(alert->title(), "Auto Refresh");
        EXPECT_EQ(alert->message(), "Enter refresh interval in seconds:");
        ASSERT_EQ(alert->alertViewStyle(), plat::AlertView::Style::PlainTextInput);
        alert->textFieldAtIndex(0)->setText(c.entry);
        // Button 1 is Ok and button 0 is Cancel, so the index has to follow the order in which the
        // alert adds them.
        alert->pressButtonAtIndex(std::string(c.button) == "Ok" ? 1 : 0);
        EXPECT_EQ(refresh->autoRefreshInterval(), c.stored.value_or(before));
        EXPECT_FALSE(refresh->autoRefreshKey()) << "no refresh key";
        const auto shown = plat::AlertView::visibleAlerts();
        if (c.stored) {
            EXPECT_TRUE(shown.empty());
        } else {
            ASSERT_EQ(shown.size(), 1u) << "one refusal";
            // The cast to long drops the decimals that to_string would print for a double, so the
            // text searched for is "stays at 3600 seconds".
            EXPECT_NE(shown[0]->message().value_or("").find("stays at " + std::to_string(long(before)) + " seconds"), std::string::npos);
            // Closes the refusal so that the next case counts only its own alerts.
            shown[0]->pressButtonAtIndex(0);
        }
    }
    // Guards the table itself: if the interval had started at 3600, the entry that stores 3600
    // would be a weaker proof.
    EXPECT_NE(initial, 3600);
}

// Separates the two cache actions: an expired answer can still be read from the store but no
// longer spares a request, while a deleted one is gone.
TEST_F(NBDebugControllerTest, CacheActionsDeleteOrExpireEveryStoredAnswer)
{
    service->addPlace({ .key = "4242", .name = "Stored", .latitude = 1, .longitude = 2 });
    auto lookup = NBLocationService::serviceWithLocationKey("4242");
    lookup->retrieveLocationWithCompletionHandler([](const auto&, const auto&) { });
    ASSERT_TRUE(runUntil([&] { return lookup->result().as<NBLocation>() != nullptr; }));
    // Asked through a new service object, so the answer must come from the shared store and not
    // from the object that fetched it.
    ASSERT_TRUE(NBLocationService::serviceWithLocationKey("4242")->cachedResult().as<NBLocation>());

    debug->invalidateCachedData();
    EXPECT_TRUE(NBLocationService::serviceWithLocationKey("4242")->cachedResult().as<NBLocation>()) << "expired, still there";
    auto again = NBLocationService::serviceWithLocationKey("4242");
    again->retrieveLocationWithCompletionHandler([](const auto&, const auto&) { });
    ASSERT_TRUE(runUntil([&] { return again->result().as<NBLocation>() != nullptr; }));
    // One request filled the store and the second followed the expiry. A count of one would mean
    // that the expired answer had been taken as current.
    EXPECT_EQ(service->keyLookups("4242"), 2) << "an expired answer is fetched again";

    debug->deleteCachedData();
    EXPECT_FALSE(NBLocationService::serviceWithLocationKey("4242")->cachedResult().as<NBLocation>());
}

// The app's graph: the menu's debug controller and the settings form of the tablet storyboard.
class NBCompositionRootTest : public AppCompositionTest { };

// Checks which objects are shared and which are made anew. The location and refresh controllers
// must be the same ones the rest of the app uses, whereas the debug controller and the settings
// form differ on each request.
TEST_F(NBCompositionRootTest, TheMenuHoldsTheDebugControllerAndTheTabletStoryboardMakesTheSettingsForm)
{
    auto& controllers = factory->assembly<NBControllerAssembly>();
    auto& screens = factory->assembly<NBViewControllerAssembly>();
    EXPECT_FALSE(controllers.debugController()) << "none before the screens are installed";
    installViewControllers(*factory);

    auto menu = std::dynamic_pointer_cast<NBMenuViewController>(factory->assembly<NBNavigationAssembly>().menuViewController());
    ASSERT_TRUE(menu);
    auto debug = std::dynamic_pointer_cast<NBDebugController>(menu->debugController());
    ASSERT_TRUE(debug);
    EXPECT_FALSE(debug->isEnabled());
    EXPECT_TRUE(debug->cacheController());
    EXPECT_EQ(debug->userLocationsController(), controllers.userLocationsController());
    EXPECT_EQ(debug->refreshController(), factory->assembly<NBNavigationAssembly>().refreshController());
    EXPECT_NE(controllers.debugController(), menu->debugController()) << "per request";

    auto settings = std::dynamic_pointer_cast<NBSettingsViewController>(screens.settingsViewController());
    ASSERT_TRUE(settings);
    // The form is compared through the NBRefreshReloading interface, so the refresh controller is
    // cast to that base before the pointers are compared.
    EXPECT_EQ(settings->refreshController(), std::static_pointer_cast<NBRefreshReloading>(factory->assembly<NBNavigationAssembly>().refreshController()));
    EXPECT_NE(screens.settingsViewController(), settings) << "a new form on every request";
    auto storyboard = NBPropertyInjectingStoryboard::storyboardWithName(NBViewControllerAssembly::TabletStoryboardName);
    ASSERT_TRUE(storyboard);
    EXPECT_TRUE(storyboard->instantiateViewController("NBHourlyForecastGraphViewController")) << "the tablet screens' scenes too";
}

// The radar screen is made anew for each request but has to share the refresh controller, the
// saved locations and the location bar with the rest of the app. A private copy of one of these
// would leave it out of step with the other screens.
TEST_F(NBCompositionRootTest, TheViewControllerAssemblyMakesTheRadarOverlayScreenWithItsCollaborators)
{
    auto& screens = factory->assembly<NBViewControllerAssembly>();
    auto location = std::make_shared<NBUserLocation>();
    location->setLocation(makeLocation("327348", 40.015, -105.27, "US", "CO", "Boulder"));
    EXPECT_FALSE(screens.mapOverlayViewControllerWithUserLocation(location)) << "none before the screens are installed";
    installViewControllers(*factory);

    auto made = screens.mapOverlayViewControllerWithUserLocation(location);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->userLocation(), location);
    EXPECT_EQ(made->refreshDelegate(), std::static_pointer_cast<NBRefreshDelegate>(factory->assembly<NBNavigationAssembly>().refreshController()));
    EXPECT_EQ(made->userLocationsController(), factory->assembly<NBControllerAssembly>().userLocationsController());
    EXPECT_EQ(made->locationBarViewController(), factory->assembly<NBNavigationAssembly>().locationBarViewController());
    EXPECT_NE(screens.mapOverlayViewControllerWithUserLocation(location), made) << "a new screen on every request";
    // The side menu's share action finds the screen's GIF export.
    EXPECT_TRUE(std::dynamic_pointer_cast<NBAnimatedGifGenerating>(std::static_pointer_cast<NBPresentableViewController>(made)));
}
