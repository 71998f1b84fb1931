// The app launched whole, as its main() composes it, against the weather-service executable, as a
// phone and as a tablet: every screen and controller holds the collaborators it is meant to be
// given (the overlay presenter with a host on screen, the scene, the cloud sync, the tracker, the
// refresh coordinator, the alert view of a notification), and what users do with them works.
#ifdef VELDRIN_WEATHER_SERVICE_EXE

#include "NecessaryEvils/NBNecessaryEvilsInstallation.h"

#include "AppShell/Launch/NBAlertsPagingViewControllerAssembly.h"
#include "AppShell/Launch/NBAppDelegate.h"
#include "AppShell/Launch/NBControllerAssembly.h"
#include "AppShell/Launch/NBDailyDetailsPagingViewControllerAssembly.h"
#include "AppShell/Launch/NBLFSPagingViewControllerAssembly.h"
#include "AppShell/Launch/NBNavigationAssembly.h"
#include "AppShell/Launch/NBNecessaryEvilsAssembly.h"
#include "AppShell/Launch/NBStripViewCellViewControllerAssembly.h"
#include "AppShell/Launch/NBViewControllerAssembly.h"
#include "AppShell/Launch/NBWeatherStripViewControllerAssembly.h"
#include "AppShell/Navigation/NBAnimationViewController.h"
#include "AppShell/Navigation/NBDeckViewController.h"
#include "AppShell/Navigation/NBMainScreenLocationBarDelegate.h"
#include "AppShell/Navigation/NBNavigationViewController.h"
#include "AppShell/Navigation/NBPageStripViewControllerDataSource.h"
#include "AppShell/Navigation/NBRootViewController.h"
#include "AppShell/Navigation/NBTapDetectingWindow.h"
#include "AppShell/Presentation/NBGenericPagingViewController.h"
#include "AppShell/Presentation/NBPresentationListenerController.h"
#include "AppShell/Presentation/NBStackablePresentationController.h"
#include "AppShell/Refresh/NBRefreshController.h"
#include "AppShell/Refresh/NBRefreshUserInterfacePolicy.h"
#include "AppShell/Services/NBPushNotificationsController.h"
#include "AppShell/Services/NBiCloudController.h"
#include "AppShell/Strips/NBScrollListenerController.h"
#include "AppShell/Strips/NBWeatherStripViewController.h"
#include "Locations/LocationList/NBLocationListViewController.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "NBKit/Model/NBUnitPreferences.h"
#include "NBKit/Services/NBNetworkManager.h"
#include "NBKit/Services/NBServiceSettings.h"
#include "NecessaryEvils/Branding/NBAdAndBrandingViewController.h"
#include "NecessaryEvils/Branding/NBOrvelleOverlayViewController.h"
#include "NecessaryEvils/Branding/NBPartnerButton.h"
#include "NecessaryEvils/Tracking/NBAnalyticsController.h"
#include "NecessaryEvils/Tracking/NBAnalyticsScrollListenerDelegate.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Location/LocationSimulator.h"
#include "Platform/Services/Analytics.h"
#include "Platform/Services/PushClient.h"
#include "Platform/Services/UbiquitousKeyValueStore.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Device.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/SegmentedControl.h"
#include "Platform/UI/TouchScript.h"
#include "ViewControllers/ForecastCards/Alerts/NBAlertsViewControllerDataSource.h"
#include "ViewControllers/ForecastCards/Daily/NBDailyForecastViewController.h"
#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsDataSource.h"
#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsPagingViewController.h"
#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsViewController.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastViewController.h"
#include "ViewControllers/ForecastCards/Precipio/NBPrecipioStripViewController.h"
#include "ViewControllers/MapOverlay/NBMapOverlayViewController.h"
#include "ViewControllers/Menu/NBMenuViewController.h"
#include "ViewControllers/Tablet/NBNavigationContainerViewController.h"
#include "ViewControllers/Tablet/NBNavigationController.h"
#include "ViewControllers/Tablet/NBSettingsViewController.h"
#include "tests/AppShell/AppShellTest.h"
#include "tests/EndToEnd/EndToEndSupport.h"

#include <httplib.h>

#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

using namespace veldrin::test;

namespace {

// The idiom drives two things: which device launch() configures before the app starts, and which
// closing branch of walk() runs, the phone's deck or the tablet's settings form. The ternaries
// below test for Phone and treat the other value as the pad, so a third idiom would have to be
// added to each of them.
enum class Idiom { Phone, Pad };

// googletest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of `Idiom`. Without it a failing case would show googletest's own rendering of
// the value instead of a word.
void PrintTo(Idiom idiom, std::ostream* out) { *out << (idiom == Idiom::Phone ? "phone" : "pad"); }

/// The object behind a pointer of any of its types, so that a holder's `NBRefreshDelegate` and the
/// factory's `NBRefreshController` compare as the one coordinator they are.
template<class T>
const void* identity(const std::shared_ptr<T>& pointer)
{
    // Casting a polymorphic pointer to `const void*` with dynamic_cast gives the address of the
    // most derived object. With several bases, two interface pointers to one object can hold
    // different addresses, so comparing get() could report a false mismatch. The cast does not
    // compile for a class without virtual functions, hence the other branch. A null pointer stays
    // null.
    if constexpr (std::is_polymorphic_v<T>)
        return dynamic_cast<const void*>(pointer.get());
    else
        return pointer.get();
}

/// What a walk over the app found missing or wrong, one line each: "holder: what".
class Walk {
public:
    // Records at most one fault and lets the walk go on, so one run lists everything that is
    // wrong. The two template parameters let a holder's interface type meet the concrete type kept
    // by the factory.
    template<class Actual, class Expected>
    void given(const std::string& holder, const std::string& what, const std::shared_ptr<Actual>& actual, const std::shared_ptr<Expected>& expected)
    {
        // The expected object is tested first, so two nulls do not pass as equal: a holder without
        // a tracker in an app without a tracker is reported as the app having none to give. After
        // the second test both pointers are set, and only identity is left to compare.
        if (!expected)
            m_faults.push_back(holder + ": the app has no " + what + " to give");
        else if (!actual)
            m_faults.push_back(holder + ": no " + what);
        else if (identity(actual) != identity(expected))
            m_faults.push_back(holder + ": another " + what + " than the app's");
    }
    // For what has no counterpart to compare with: a cast that must succeed, a host that must be
    // on screen, a controller that must be found. Callers usually follow it with an `if` on the
    // same value, so that the fault is recorded and the checks depending on it are skipped.
    void require(const std::string& holder, const std::string& what, bool present)
    {
        if (!present)
            m_faults.push_back(holder + ": no " + what);
    }
    // A reference into the walk object; walk() returns its vector by value, so the lines are
    // copied out before the local object ends.
    const std::vector<std::string>& faults() const { return m_faults; }

private:
    std::vector<std::string> m_faults;
};

// Puts a line break and two spaces before every entry, so the result can be streamed straight
// after a heading. Two faults give two indented lines under "missing or wrong:", and an empty list
// gives an empty string.
std::string asLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines)
        text += "\n  " + line;
    return text;
}

/// The first view controller of class `T` in the tree under `root` (children, then presented).
template<class T>
std::shared_ptr<T> findController(const std::shared_ptr<plat::ViewController>& root)
{
    // Ends the recursion: the last step passes on the presented controller, which is null where
    // nothing is presented. It also lets callers pass a root they have not checked.
    if (!root)
        return nullptr;
    // The root itself counts as a match, and it is tested before anything below it.
    if (auto found = std::dynamic_pointer_cast<T>(root))
        return found;
    // Depth first: one child's whole subtree, with whatever is presented in it, is searched before
    // the next child. If two controllers of class `T` exist, the one met first in that order is
    // returned.
    for (const auto& child : root->childViewControllers()) {
        if (auto found = findController<T>(child))
            return found;
    }
    return findController<T>(root->presentedViewController());
}

// The view must be loaded and sit in this very window. The test for a null window matters: a view
// that is in no window could otherwise compare equal to a missing one and count as shown.
bool isOnScreen(const std::shared_ptr<plat::ViewController>& controller, const std::shared_ptr<plat::Window>& window)
{
    return controller && controller->isViewLoaded() && window && controller->view()->window() == window;
}

}

// Fixture for tests that run the launched app. SetUp prepares the surroundings but launches
// nothing, so that a test can first store units or pin weather; launch() must then come before
// factory(), navigation(), locations(), window() or walk(), as they all go through `m_delegate`.
// Device, analytics, service address and scenario outlive a test, which is why TearDown puts them
// back.
class NBAppLaunchTest : public AppShellTest {
protected:
    // Everything here is in place before a test calls launch(): the service address, the position
    // and the first-launch flag are there when the app is composed, and tracking starts from a
    // reset analytics object.
    void SetUp() override
    {
        AppShellTest::SetUp();
        connectToWeatherService(clock);
        plat::Analytics::resetShared();
        // Mumbai, a place of the stand-in's gazetteer with alerts in force at its fixed time.
        plat::LocationSimulator::shared().setFixedPosition({ 19.07, 72.88 });
        NBUserPreferences::sharedUserPreferences()->setHasSeenFirstLaunch(true);
    }
    // The order matters: close what is on screen, unpin the weather, let running requests finish,
    // release the app, and only then restore the device and the base fixture.
    void TearDown() override
    {
        // Button indexes start at 0, so -1 names no button: an alert left over from a test is
        // closed without standing for a choice of the user.
        for (const auto& alert : plat::AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(-1, false);
        // The service process is shared between tests, so a scenario pinned by one would still
        // answer the next. Without a process there is nothing to unpin. The answer to the request
        // is not looked at.
        if (auto* process = WeatherServiceProcess::shared()) {
            httplib::Client control("127.0.0.1", process->port());
            control.Delete("/__control/scenario");
        }
        auto manager = NBNetworkManager::sharedInstance();
        // Waits up to 30 seconds for running requests to end while the app that made them still
        // exists, so that none completes during the next test. A request that hangs shows up here
        // as a failure of the test that started it.
        EXPECT_TRUE(runUntil([&] { return manager->numberOfExecutingRequests() == 0; }, 30.0));
        // The fixture lets go of the app before the device configuration changes under it and
        // before the base fixture is torn down.
        m_delegate.reset();
        // launch() configures a device for the pad alone and takes the phone as given, so a tablet
        // test has to leave the phone behind for the next one.
        plat::Device::configure(plat::Device::Configuration::phone());
        plat::Analytics::resetShared();
        AppShellTest::TearDown();
        NBServiceSettings::setBaseURL(std::nullopt);
    }

    /// Launches the app as its main() does: the screens' and the ads' and tracker's libraries
    /// installed, the first-launch flow made with the installed tracker.
    void launch(Idiom idiom)
    {
        // Device and orientation are set before the delegate is made, because the app is composed
        // for the device it finds at launch. Nothing is done for the phone, which is the state
        // TearDown restores.
        if (idiom == Idiom::Pad) {
            plat::Device::configure(plat::Device::Configuration::tablet());
            plat::Application::shared().setStatusBarOrientation(3);
        }
        // The app's own composition, as its main() starts it.
        m_delegate = makeAppDelegate();
        // The application needs its delegate before launch() runs. The fixture keeps its own
        // pointer too, since the accessors below reach the app through it.
        plat::Application::shared().setDelegate(m_delegate);
        plat::Application::shared().launch();
        // Lets the work queued by the launch run for a second, then lays the windows out, so that
        // later checks and taps meet views with real frames.
        advance(1);
        plat::Window::layoutVisibleWindows();
    }

    // Dereferences the delegate, so it can be used after launch() and not before.
    NBComponentFactory& factory() { return *m_delegate->factory(); }
    NBNavigationAssembly& navigation() { return factory().assembly<NBNavigationAssembly>(); }
    // Hands out a plain reference and keeps no pointer, so it relies on the assembly to hold on to
    // the controller for as long as the app runs.
    NBUserLocationsController& locations() { return *factory().assembly<NBControllerAssembly>().userLocationsController(); }
    std::shared_ptr<plat::Window> window() { return m_delegate->window(); }
    // Saves a favourite at the coordinates the simulated position uses as well. walk() needs at
    // least one saved location, and the notification test compares the returned object with the
    // active location.
    std::shared_ptr<NBUserLocation> saveMumbai()
    {
        return locations().saveLocationWithLocation(makeLocation(MumbaiKey, 19.07, 72.88, "IN", std::nullopt, "Mumbai"), std::nullopt);
    }
    /// Pins a weather state of the stand-in (its scenario format); true when taken.
    static bool pin(const std::string& json)
    {
        // Uses the shared service process without testing it, so it belongs after SetUp has
        // connected to the service.
        httplib::Client control("127.0.0.1", WeatherServiceProcess::shared()->port());
        auto answer = control.Post("/__control/scenario", json, "application/json");
        // An httplib result is false when no answer came at all, so it is tested before its status
        // is read. An unreachable service and a refused scenario both give false.
        return answer && answer->status == 200;
    }

    /// What the running app's screens and controllers hold, against what it has to give.
    std::vector<std::string> walk(Idiom idiom)
    {
        // Takes the app's own objects from the assemblies first, then asks one holder after
        // another for what it holds and compares the two. A holder of the wrong type becomes a
        // null pointer and so a recorded fault, which keeps the rest of the walk going.
        Walk walk;
        auto& evils = factory().assembly<NBNecessaryEvilsAssembly>();
        auto& controllers = factory().assembly<NBControllerAssembly>();
        auto startup = m_delegate->startupController();
        auto tracker = evils.analyticsController();
        auto scene = navigation().animationViewController();
        auto refresh = navigation().refreshController();
        auto presenter = navigation().presentationController();
        auto userLocations = controllers.userLocationsController();
        // If the locations controller holds something else than an `NBiCloudController`, this is
        // null. That is reported below, and again for each holder compared with it, as the app
        // having no cloud controller to give.
        auto cloud = std::dynamic_pointer_cast<NBiCloudController>(userLocations->iCloudController());
        auto location = userLocations->userLocations().empty() ? nullptr : userLocations->userLocations().front();
        // The pages, cards and overlays below are all made for a location. Without one the walk
        // ends with a single fault instead of passing null to the factories.
        if (!location) {
            walk.require("the app", "location to walk its screens with", false);
            return walk.faults();
        }

        // The one presenter: a host on screen for overlays with and without the location bar.
        auto presenterDelegate = presenter->delegate();
        walk.require("the overlay presenter", "delegate", bool(presenterDelegate));
        if (presenterDelegate) {
            // The delegate answers the two questions through separate methods, so a host on screen
            // for one overlay says nothing about the other kind; both are asked.
            walk.require("the overlay presenter", "host on screen",
                isOnScreen(presenterDelegate->presentationControllerViewControllerToPresentWithin(*presenter), window()));
            walk.require("the overlay presenter", "host on screen for an overlay that hides the location bar",
                isOnScreen(presenterDelegate->presentationControllerViewControllerToPresentWithinForHiddenLocationBar(*presenter), window()));
            // The tracker belongs to the concrete listener and not to the delegate interface,
            // hence the cast. A delegate of another class ends up as "no analytics tracker".
            auto listener = std::dynamic_pointer_cast<NBPresentationListenerController>(presenterDelegate);
            walk.given("the overlay presenter's delegate", "analytics tracker", listener ? listener->googleAnalyticsController() : nullptr, tracker);
        }
        walk.given("the overlay presenter", "animation view", presenter->animationViewController(), scene);

        // Push: the presenter of its alerts overlay, and the alert view that asks the user first.
        auto push = controllers.pushNotificationController();
        walk.given("the push controller", "overlay presenter", push->presentationController(), presenter);
        // Presence alone is tested, as the walk has no app-wide alert view presenter to compare
        // this one with.
        walk.require("the push controller", "alert view presenter", bool(push->alertViewPresenter()));

        // The one cloud sync.
        walk.require("the locations controller", "cloud controller", bool(cloud));
        if (cloud) {
            walk.given("the cloud controller", "refresh coordinator", cloud->refreshController(), refresh);
            // `cloud` was read from this same locations controller, so the check closes the
            // circle: each of the two must refer to the other.
            walk.given("the cloud controller", "locations controller", cloud->userLocationsController(), userLocations);
        }

        // The tracker: the launch, the card strips' listener, the location bar, the ad bar on screen.
        walk.given("the start-up controller", "analytics tracker", startup->analyticsController(), tracker);
        const auto& cardListeners = evils.weatherStripViewControllerScrollListener()->scrollListeners();
        std::shared_ptr<NBAnalyticsScrollListenerDelegate> cardTracking;
        // Scroll listeners of other kinds may share the list, so the analytics one is picked by
        // its type. If there were several, the last one would be checked.
        for (const auto& listener : cardListeners) {
            if (auto found = std::dynamic_pointer_cast<NBAnalyticsScrollListenerDelegate>(listener))
                cardTracking = found;
        }
        walk.require("the card strips' scroll listeners", "analytics listener", bool(cardTracking));
        if (cardTracking)
            walk.given("the card strips' analytics listener", "analytics tracker", cardTracking->analyticsController(), tracker);
        walk.given("the location bar's delegate", "analytics tracker", navigation().locationBarDelegate()->analyticsController(), tracker);
        // Searched from the window's root and not asked of an assembly, so the bar examined is the
        // one that sits in the running screen tree.
        auto bar = findController<NBAdAndBrandingViewController>(window()->rootViewController());
        walk.require("the root screen", "ad-and-branding bar", bool(bar));
        if (bar) {
            walk.given("the ad-and-branding bar", "overlay presenter", bar->presentationController(), presenter);
            walk.given("the ad-and-branding bar", "analytics tracker", bar->googleAnalyticsController(), tracker);
        }

        // The main screen and its pages: the scene and the coordinator.
        auto main = navigation().navigationViewController();
        walk.given("the main screen", "animation view", main->animationViewController(), scene);
        walk.given("the page strip's data source", "animation view", navigation().pageStripViewControllerDataSource()->animationViewController(), scene);
        walk.given("the location list", "refresh coordinator", navigation().locationListViewController()->refreshDelegate(), refresh);
        // The scene's location layers take part in every refresh through the coordinator's policy.
        walk.given("the refresh coordinator", "refresh policy", refresh->delegate(), navigation().refreshControllerDelegate());
        walk.given("the refresh policy", "animation view", navigation().refreshControllerDelegate()->animationViewController(), scene);
        // The page is made through the factory interface, which returns a general type; the cast
        // proves that the assembly delivers a weather strip page.
        auto page = std::dynamic_pointer_cast<NBWeatherStripViewController>(
            factory().assembly<NBWeatherStripViewControllerAssembly>().viewControllerWithUserLocation(location));
        walk.require("the page factory", "location page", bool(page));
        if (page) {
            walk.given("a location page", "animation view", page->animationViewController(), scene);
            walk.given("a location page", "refresh coordinator", page->refreshController(), refresh);
            // This is the listener object whose list was searched for the analytics listener
            // above. Together the two checks show that scrolling on a page can reach the tracker.
            walk.given("a location page", "card strips' scroll listener", page->scrollListenerController(), evils.weatherStripViewControllerScrollListener());
        }

        // The cards and the overlays they open.
        auto cards = factory().assemblyAs<NBStripViewCellViewControllerAssembly, NBStripViewCellViewControllerFactory>().lock();
        auto hourly = std::dynamic_pointer_cast<NBHourlyForecastViewController>(cards->hourlyForecastViewControllerWithUserLocation(location, {}));
        auto daily = std::dynamic_pointer_cast<NBDailyForecastViewController>(cards->dailyForecastViewControllerWithUserLocation(location, {}));
        // A card of an unexpected class gives null here, which is recorded as a card without its
        // collaborator and does not crash the walk.
        walk.given("the hourly card", "analytics tracker", hourly ? hourly->googleAnalyticsController() : nullptr, tracker);
        walk.given("the hourly card", "refresh coordinator", hourly ? hourly->refreshDelegate() : nullptr, refresh);
        walk.given("the daily card", "analytics tracker", daily ? daily->googleAnalyticsController() : nullptr, tracker);

        auto precipio = std::dynamic_pointer_cast<NBPrecipioStripViewController>(
            factory().assembly<NBViewControllerAssembly>().precipioStripViewControllerWithUserLocation(location));
        walk.given("the minute overlay", "analytics tracker", precipio ? precipio->analytics() : nullptr, tracker);
        walk.given("the minute overlay", "refresh coordinator", precipio ? precipio->refreshController() : nullptr, refresh);
        auto map = std::dynamic_pointer_cast<NBMapOverlayViewController>(
            factory().assembly<NBViewControllerAssembly>().mapOverlayViewControllerWithUserLocation(location));
        walk.given("the radar overlay", "refresh coordinator", map ? map->refreshDelegate() : nullptr, refresh);

        auto details = factory().assembly<NBDailyDetailsPagingViewControllerAssembly>().dailyDetailsPagingViewControllerWithUserLocation(location, nullptr);
        walk.require("the daily-details assembly", "pager", bool(details));
        if (details) {
            auto dataSource = details->dailyDetailsDataSource();
            walk.given("the daily details' data source", "animation view", dataSource->animationViewController(), scene);
            walk.given("the daily details' data source", "overlay presenter", dataSource->presentationController(), presenter);
            // The page is made by the factory the data source itself holds, not by one fetched
            // from the assembly, so a wrongly connected factory shows up as well.
            auto detailsPage = std::dynamic_pointer_cast<NBDailyDetailsViewController>(
                dataSource->viewControllerHasUserLocationFactory()->viewControllerWithUserLocation(location));
            walk.given("a daily-details page", "analytics tracker", detailsPage ? detailsPage->analytics() : nullptr, tracker);
            walk.given("a daily-details page", "refresh coordinator", detailsPage ? detailsPage->refreshDelegate() : nullptr, refresh);
        }
        // Both pagers are made before the first pass, while the list is built. The pairs can share
        // one list because their names, literals of different length, both become `const char*`.
        for (auto [name, pager] : { std::pair { "the alerts overlay",
                                        factory().assembly<NBAlertsPagingViewControllerAssembly>().genericPagingViewControllerWithUserLocation(location) },
                 std::pair { "the looking-ahead overlay",
                     factory().assembly<NBLFSPagingViewControllerAssembly>().genericPagingViewControllerWithUserLocation(location) } }) {
            auto generic = std::dynamic_pointer_cast<NBGenericPagingViewController>(pager);
            auto dataSource = generic ? generic->locationManagementController() : nullptr;
            walk.require(name, "data source", bool(dataSource));
            if (dataSource) {
                // `name` is a plain character pointer, so it is made a string before the suffix
                // can be appended.
                walk.given(std::string(name) + "'s data source", "animation view", dataSource->animationViewController(), scene);
                walk.given(std::string(name) + "'s data source", "overlay presenter", dataSource->presentationController(), presenter);
            }
        }

        if (idiom == Idiom::Phone) {
            // The deck: the root screen's cloud sync, shared with the side menu.
            auto root = findController<NBRootViewController>(startup->deckViewController());
            walk.require("the deck", "root screen", bool(root));
            if (root)
                walk.given("the root screen", "cloud controller", root->iCloudController(), cloud);
            // The deck's left side is a navigation controller with the menu on top, so the menu is
            // reached in two casts; if either fails, the fault is a missing side menu.
            auto left = std::dynamic_pointer_cast<plat::NavigationController>(startup->deckViewController()->leftController());
            auto menu = std::dynamic_pointer_cast<NBMenuViewController>(left ? left->topViewController() : nullptr);
            walk.require("the deck", "side menu", bool(menu));
            if (menu) {
                walk.given("the side menu", "cloud controller", menu->iCloudController(), cloud);
                walk.given("the side menu", "refresh coordinator", menu->refreshController(), refresh);
                walk.given("the side menu", "analytics tracker", menu->googleAnalyticsController(), tracker);
                walk.given("the side menu", "overlay presenter", menu->presentationController(), presenter);
            }
        } else {
            // The tablet's settings form, as its button bar opens it.
            auto container = std::dynamic_pointer_cast<NBNavigationContainerViewController>(startup->tabletRootViewController());
            walk.require("the tablet", "root container", bool(container) && bool(container->navigationController()));
            if (container && container->navigationController()) {
                // The walk steers the running app here: the settings form can be fetched as the
                // top controller only after this navigation.
                container->navigationController()->navigateToSettingsViewController();
                auto settings = std::dynamic_pointer_cast<NBSettingsViewController>(container->navigationController()->topViewController());
                walk.require("the tablet's navigation", "settings form", bool(settings));
                if (settings) {
                    walk.given("the settings form", "cloud controller", settings->iCloudController(), cloud);
                    walk.given("the settings form", "refresh coordinator", settings->refreshController(), refresh);
                }
                // Returns to the first screen, so the walk does not leave the app on the settings
                // form. It is done even when the form was not found.
                container->navigationController()->navigateToNowViewController();
            }
        }
        return walk.faults();
    }

    // Null until launch() and again after TearDown. The accessors do not test for that.
    std::shared_ptr<NBAppDelegate> m_delegate;
};

// Adds the idiom parameter to the launch fixture. It is a class of its own so that the tests
// further down can use the plain fixture without parameters.
class NBAppCompositionWalkTest : public NBAppLaunchTest, public ::testing::WithParamInterface<Idiom> { };

// The walk over the app as it runs: nothing the app's screens and controllers are meant to hold
// is missing or another object than the app's one.
TEST_P(NBAppCompositionWalkTest, EveryScreenAndControllerHoldsTheAppsCollaborators)
{
    launch(GetParam());
    // Comes after the launch because the locations controller belongs to the launched app.
    saveMumbai();
    advance(1);
    // Stops here on a configuration error, since the walk would follow references the factory
    // could not fill. front() is evaluated on the failing path alone, where the list is not empty.
    ASSERT_TRUE(factory().configurationErrors().empty()) << factory().configurationErrors().front();
    auto faults = walk(GetParam());
    EXPECT_TRUE(faults.empty()) << "missing or wrong:" << asLines(faults);
}

// The generator turns the parameter into the last part of the test name, so the two runs appear as
// "Phone" and "Pad" and can be filtered by name. googletest accepts only letters, digits and
// underscores there.
INSTANTIATE_TEST_SUITE_P(BothIdioms, NBAppCompositionWalkTest, ::testing::Values(Idiom::Phone, Idiom::Pad),
    [](const auto& info) { return std::string(info.param == Idiom::Phone ? "Phone" : "Pad"); });

// A notification that arrives while the app is open: once the favourite's alerts have come, an
// alert view asks the user; its "MoreInfo_Abbr14" button opens the favourite's alerts overlay.
TEST_F(NBAppLaunchTest, ANotificationWhileOpenAsksFirstAndMoreInfoOpensTheAlerts)
{
    launch(Idiom::Phone);
    auto favorite = saveMumbai();
    advance(1);

    std::string error;
    ASSERT_TRUE(plat::PushClient::shared()->receiveNotificationJSON(R"({"aps": {"alert": "Flood Watch for Mumbai", "badge": 1}})", &error))
        << error;
    using plat::resources::localizedString;
    // Declared outside the lambda, so the alert found while polling stays alive for the checks and
    // the button press after it.
    std::shared_ptr<plat::AlertView> alert;
    ASSERT_TRUE(runUntil([&] {
        // Matched by its title, as an alert of another kind may be visible at the same time and
        // must not be taken for the warning.
        for (const auto& shown : plat::AlertView::visibleAlerts()) {
            if (shown->title() == localizedString("SevereWeatherWarning"))
                alert = shown;
        }
        return alert != nullptr;
    }, 30.0)) << "no alert view";
    EXPECT_EQ(alert->message(), "Flood Watch for Mumbai");
    // Fatal, because index 1 is read and pressed further down.
    ASSERT_EQ(alert->numberOfButtons(), 2);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), localizedString("Dismiss"));
    EXPECT_EQ(alert->buttonTitleAtIndex(1), localizedString("MoreInfo_Abbr14"));

    alert->pressButtonAtIndex(1);
    advance(1);
    // The newest overlay is at the back of the presented stack, so back() is the one the button
    // has just opened.
    auto presenter = navigation().presentationController();
    ASSERT_FALSE(presenter->presentedStack().empty()) << "no overlay";
    auto overlay = std::dynamic_pointer_cast<NBGenericPagingViewController>(presenter->presentedStack().back());
    ASSERT_TRUE(overlay);
    // The alerts and the looking-ahead overlays are both `NBGenericPagingViewController`, so the
    // class of the overlay cannot tell them apart; the class of its data source can.
    EXPECT_TRUE(std::dynamic_pointer_cast<NBAlertsViewControllerDataSource>(overlay->locationManagementController())) << "the alerts overlay";
    EXPECT_TRUE(isOnScreen(overlay, window()));
    // The overlay has to belong to the favourite, so the favourite must now be active, as the very
    // object that saveMumbai() returned.
    EXPECT_EQ(locations().activeUserLocation(), favorite);
}

// The tablet: the data partner's button opens its attribution over the root container, and the
// settings form writes a unit change to the cloud store, whose units the launch applied.
TEST_F(NBAppLaunchTest, TheTabletsPartnerButtonAndSettingsFormReachThePresenterAndTheCloud)
{
    // Another device chose metric units; the data partner supplies Mumbai's weather.
    auto otherDevice = plat::UbiquitousKeyValueStore::open(plat::UbiquitousKeyValueStore::sharedRoot());
    // A second store opened on the same root plays the other device. It is written and
    // synchronized before the launch, because the app applies the stored units while it starts.
    otherDevice->setDictionary(NBiCloudController::UnitSettingsKey, { { NBiCloudController::UnitSystemSettingKey, plat::PropertyList(1) } });
    ASSERT_TRUE(otherDevice->synchronize());
    // Pinned before the launch, so the first forecast fetched for the simulated position already
    // names the partner. No favourite is saved in this test; the position alone leads to Mumbai.
    ASSERT_TRUE(pin(std::string(R"({"location": ")") + MumbaiKey + R"(", "partner": "Orvelle"})"));

    launch(Idiom::Pad);
    EXPECT_EQ(NBUnitPreferences::sharedPreferences()->unitSystem(), 1) << "the stored units are applied at launch";
    auto bar = findController<NBAdAndBrandingViewController>(window()->rootViewController());
    ASSERT_TRUE(bar);
    // The branding depends on the sources named in the fetched weather, so it cannot be there
    // right after the launch and is waited for.
    ASSERT_TRUE(runUntil([&] { return bar->isOrvelleBranded(); }, 30.0)) << "the GPS location's data partner";
    advance(1);
    // The partner button has only just been shown. Layout has to run before its bounds are used,
    // or the tap could be aimed at an outdated place.
    plat::Window::layoutVisibleWindows();
    auto button = bar->partnerButton();
    ASSERT_TRUE(button && !button->isHidden());
    // The middle of the button, converted from its own coordinates to the window's, in which the
    // tap below is given.
    auto centre = button->convertPointTo({ button->bounds().size.width / 2, button->bounds().size.height / 2 }, nullptr);
    // The tap goes in at the window instead of calling the bar's handler, so the test also covers
    // the way from the touch to the button.
    plat::TouchScript::tap(window(), centre);
    advance(1);
    auto presenter = navigation().presentationController();
    ASSERT_FALSE(presenter->presentedStack().empty()) << "the attribution did not open";
    auto attribution = std::dynamic_pointer_cast<NBOrvelleOverlayViewController>(presenter->presentedStack().back());
    ASSERT_TRUE(attribution);
    EXPECT_TRUE(isOnScreen(attribution, window()));
    // Closed again before the second half, which works on the tablet's own navigation and should
    // not have an overlay above it.
    presenter->dismissViewController();
    advance(1);
    EXPECT_TRUE(presenter->presentedStack().empty());

    // Imperial on the settings form; leaving it writes the units for the other devices.
    auto container = std::dynamic_pointer_cast<NBNavigationContainerViewController>(m_delegate->startupController()->tabletRootViewController());
    ASSERT_TRUE(container && container->navigationController());
    container->navigationController()->navigateToSettingsViewController();
    advance(1);
    auto settings = std::dynamic_pointer_cast<NBSettingsViewController>(container->navigationController()->topViewController());
    ASSERT_TRUE(settings);
    auto units = settings->unitsSegment();
    ASSERT_TRUE(units);
    // Segment 1 matches the stored unit system 1, so the form shows what came from the cloud. It
    // also makes the switch to segment 0 below a real change.
    EXPECT_EQ(units->selectedSegmentIndex(), 1u);
    units->setSelectedSegmentIndex(0);
    // Choosing the segment in code stands for the user's finger, and the event is sent by hand so
    // that the form hears of the change.
    units->sendActionsForControlEvents(plat::ControlEventValueChanged);
    container->navigationController()->navigateToNowViewController();
    advance(1);
    // Opened afresh from the shared root instead of reusing `otherDevice`, so the value read is
    // the one that reached the store.
    auto stored = plat::UbiquitousKeyValueStore::open(plat::UbiquitousKeyValueStore::sharedRoot())->dictionaryForKey(NBiCloudController::UnitSettingsKey);
    ASSERT_TRUE(stored) << "nothing written";
    auto system = stored->find(NBiCloudController::UnitSystemSettingKey);
    // Fatal, because the iterator is dereferenced in the next check. The value began as 1, so
    // finding 0 proves that the form's change was written.
    ASSERT_NE(system, stored->end());
    EXPECT_EQ(system->second.integerValue(), 0);
}

#endif
