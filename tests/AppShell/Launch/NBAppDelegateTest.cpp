/*
 * Drives the app delegate through the shared application object: launching, links, background and
 * foreground, Escape and the end of the process. Each test launches through the fixture, reaches
 * the app's objects through the delegate's factory and checks the state they end up in. Position
 * and weather service are simulated, and the minute overlay is replaced by a recorder, so a test
 * can see what was made and what was retargeted. Work that finishes later is awaited with
 * runUntil, while delays and animations are passed with advance. The first-launch flag has to be
 * set before a link is sent, or the link is refused.
 */
#include "AppShell/Launch/NBAppDelegate.h"

#include "AppShell/Launch/NBComponentFactory.h"
#include "AppShell/Launch/NBControllerAssembly.h"
#include "AppShell/Launch/NBNavigationAssembly.h"
#include "AppShell/Launch/NBStartupController.h"
#include "AppShell/Launch/NBViewControllerAssembly.h"
#include "AppShell/Navigation/NBDeckViewController.h"
#include "AppShell/Navigation/NBLocationLookupViewController.h"
#include "AppShell/Navigation/NBNavigationViewController.h"
#include "AppShell/Navigation/NBTapDetectingWindow.h"
#include "AppShell/Presentation/NBPrecipioOverlayViewController.h"
#include "AppShell/Presentation/NBStackablePresentationController.h"
#include "AppShell/Refresh/NBPullToRefreshGestureHandler.h"
#include "AppShell/Refresh/NBRefreshController.h"
#include "AppShell/Strips/NBStripViewController.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Location/LocationSimulator.h"
#include "Platform/Services/Analytics.h"
#include "Platform/Services/PushClient.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Window.h"
#include "tests/AppShell/AppShellTest.h"
#include "tests/Locations/FakeWeatherLocations.h"

#include <filesystem>

using namespace veldrin::test;

namespace {

/// Stands in for the minute overlay, whose class lives with the cards: it remembers its location
/// and each retarget.
class RecordingPrecipioOverlay final : public NBPrecipioOverlayViewController {
public:
    explicit RecordingPrecipioOverlay(std::shared_ptr<NBUserLocation> location)
        : location(std::move(location))
    {
    }
    // Just notes the location and leaves the first one as it was, so a test can tell creation from
    // retargeting.
    void updateForNewUserLocation(std::shared_ptr<NBUserLocation> userLocation) override { retargets.push_back(std::move(userLocation)); }

    std::shared_ptr<NBUserLocation> location;
    // In the order the calls came, so back() is the latest target.
    std::vector<std::shared_ptr<NBUserLocation>> retargets;
};

// Gives "none" for no location and "?" for one without an identifier, so a failed comparison shows
// which of the two it was.
std::string identifier(const std::shared_ptr<NBUserLocation>& location) { return location ? location->identifier().value_or("?") : "none"; }

}

class NBAppDelegateTest : public AppShellTest {
protected:
    std::shared_ptr<NBAppDelegate> launch()
    {
        auto delegate = NBAppDelegate::create();
        // The delegate has to be set before launch(), which has nobody to call otherwise. The
        // application keeps it from then on, so a test may drop the returned pointer.
        plat::Application::shared().setDelegate(delegate);
        plat::Application::shared().launch();
        return delegate;
    }
    /// Launches past the first-launch flow, its minute overlays made as recorders kept in `made`.
    std::shared_ptr<NBAppDelegate> launchRecordingMinuteOverlays(std::vector<std::shared_ptr<RecordingPrecipioOverlay>>& made)
    {
        // Set before the launch, because with the flag unset the first-launch flow is shown and
        // links are turned away.
        NBUserPreferences::sharedUserPreferences()->setHasSeenFirstLaunch(true);
        auto delegate = launch();
        // The definition can be replaced only after the launch, since the factory is reached
        // through the delegate, and it has to be done before the first link makes an overlay. The
        // lambda holds a reference to the caller's vector, which must therefore outlive any use of
        // the factory's overlays.
        delegate->factory()->assembly<NBViewControllerAssembly>().setPrecipioStripDefinition([&made](NBViewControllerAssembly&, const auto& location) {
            made.push_back(std::make_shared<RecordingPrecipioOverlay>(location));
            return made.back();
        });
        return delegate;
    }

    enum class TriedAgain {
        ByPull,
        ByRetry,
    };

    /// A fresh home whose first lookup of the device's position fails: the main screen says so in
    /// place of the pages; once the service answers again, a pull on the screen, or the retry of a
    /// failed screen (15 s after the failure, then twice as long after each further one), looks
    /// the position up again and the first page comes without a restart.
    void expectAFailedFirstLookupToBeToldAndTriedAgain(TriedAgain how)
    {
        FakeWeatherLocations service;
        service.addPlace({ "1001", "Zurich", 47.37, 8.54 }, "47.37,8.54");
        service.setFailing("/locations/", 500);
        plat::LocationSimulator::shared().setFixedPosition({ 47.37, 8.54 });
        NBUserPreferences::sharedUserPreferences()->setHasSeenFirstLaunch(true);
        auto delegate = launch();
        auto& navigation = delegate->factory()->assembly<NBNavigationAssembly>();
        auto locations = delegate->factory()->assembly<NBControllerAssembly>().userLocationsController();
        // Reads the property anew at each call, so it can serve as the condition for runUntil.
        auto failed = [&] { return locations->geoLocationLookupProperty().get().hasFailed(); };
        ASSERT_TRUE(runUntil(failed));
        // Waits just past FirstFixWait, so that anything the screen would do on running out of
        // patience has had its chance before the checks.
        advance(NBNavigationViewController::FirstFixWait + 1);
        EXPECT_TRUE(navigation.presentationController()->presentedStack().empty()) << "no city search over the message";
        auto lookup = navigation.navigationViewController()->locationLookupViewController();
        ASSERT_TRUE(lookup);
        EXPECT_FALSE(lookup->view()->isHidden());
        // Searched for rather than compared, since the label may hold more text than this message.
        EXPECT_NE(lookup->messageLabel()->text().find(plat::resources::localizedString("CannontDetermineYourCurrentLocation")), std::string::npos)
            << lookup->messageLabel()->text();
        EXPECT_EQ(service.positionSearches(), 1);

        if (how == TriedAgain::ByPull) {
            // The service has to answer again before the pull, because the pull starts the new
            // lookup at once.
            service.setFailing("/locations/", 0);
            auto handler = navigation.pullToRefreshGestureHandler();
            handler->adjustRefreshControlForYOffset(-200, nullptr, false);
            EXPECT_TRUE(handler->isUpdating()) << "the control shows the new try";
        } else {
            // No pull: the lookup is tried again on the schedule of a page whose answers failed.
            const double sinceFailure = NBNavigationViewController::FirstFixWait + 1;
            // Stops half a second before the retry is due: with a delay of 15 s that is 14.5 s
            // after the failure. The further second then goes to 15.5 s and passes it.
            advance(NBRefreshController::FirstRetryDelay - sinceFailure - 0.5);
            EXPECT_EQ(service.positionSearches(), 1) << "not before the retry is due";
            advance(1);
            // Both conditions are needed, as failed() was already true from the first try and
            // would not show that a second one took place.
            ASSERT_TRUE(runUntil([&] { return service.positionSearches() == 2 && failed(); }));
            EXPECT_TRUE(locations->userLocations().empty());
            EXPECT_FALSE(lookup->view()->isHidden()) << "the message stays while the service fails";

            service.setFailing("/locations/", 0);
            // The second delay is 30 s, and the second failure may lie up to half a second back.
            // After 29 more seconds the retry is still not due; the 1.5 s that follow take the
            // clock past it.
            advance(2 * NBRefreshController::FirstRetryDelay - 1);
            EXPECT_EQ(service.positionSearches(), 2) << "the next retry waits twice as long";
            advance(1.5);
        }
        ASSERT_TRUE(runUntil([&] { return !locations->userLocations().empty(); }));
        EXPECT_EQ(keysOf(locations->savedLocations()), std::vector<std::string> { "1001" });
        // By pull there are two searches, the failed one and the new one. On the schedule there
        // are three, because the service was kept failing through the first retry.
        EXPECT_EQ(service.positionSearches(), how == TriedAgain::ByPull ? 2 : 3);
        // Gives the pages time to come in and the refresh control time to slide out before both
        // are checked.
        advance(5);
        EXPECT_TRUE(lookup->view()->isHidden());
        EXPECT_FALSE(navigation.pullToRefreshGestureHandler()->isUpdating()) << "the control has slid out";
        EXPECT_FALSE(navigation.pageStripViewController()->viewControllersInStrip().empty());
    }
};

TEST_F(NBAppDelegateTest, AFailedFirstLookupIsToldAndAPullTriesItAgain)
{
    expectAFailedFirstLookupToBeToldAndTriedAgain(TriedAgain::ByPull);
}

TEST_F(NBAppDelegateTest, AFailedFirstLookupIsToldAndTriedAgainOnTheRetrySchedule)
{
    expectAFailedFirstLookupToBeToldAndTriedAgain(TriedAgain::ByRetry);
}

TEST_F(NBAppDelegateTest, LaunchShowsTheStartupWindowAndKeepsTheDefaultFactory)
{
    auto delegate = launch();
    ASSERT_TRUE(delegate->window());
    // The delegate must hand out the startup controller's own window, not a second one.
    EXPECT_EQ(delegate->window(), delegate->startupController()->startupWindow());
    EXPECT_EQ(plat::Window::keyWindow(), delegate->window());
    EXPECT_EQ(delegate->factory(), NBComponentFactory::defaultFactory());
    EXPECT_TRUE(std::dynamic_pointer_cast<NBDeckViewController>(delegate->window()->rootViewController()));
}

// At the end of the process the application lets its delegate go before the static objects go:
// the app's object graph must go with it then, not later with the default factory's slot.
TEST_F(NBAppDelegateTest, TheCompositionRootGoesWithTheDelegate)
{
    // Weak pointers watch the factory and the window without keeping them alive, which a shared
    // pointer in the test would do.
    std::weak_ptr<NBComponentFactory> factory;
    std::weak_ptr<plat::Window> window;
    {
        // The inner block drops the test's own pointer, so that the application's is the one left.
        // The check after it shows that this alone keeps the graph alive.
        auto delegate = launch();
        factory = delegate->factory();
        window = delegate->window();
    }
    ASSERT_FALSE(factory.expired());
    plat::Application::shared().setDelegate(nullptr);
    EXPECT_TRUE(factory.expired()) << "the factory, and every singleton it holds, outlived the delegate";
    // Nothing here clears the default slot, so an empty result shows that the slot does not own
    // the factory.
    EXPECT_FALSE(NBComponentFactory::defaultFactory());
    EXPECT_TRUE(window.expired());
}

TEST_F(NBAppDelegateTest, DeepLinksAreTheTwoHostsOfTheAppsSchemeOnceTheFirstLaunchIsSeen)
{
    struct Case {
        const char* url;
        bool firstLaunchSeen;
        bool handled;
    };
    const Case cases[] = {
        { "NimbrixApp://currentLocation", true, true },
        { "NimbrixApp://precipio", true, true },
        { "nimbrixapp://precipio", true, true },
        { "NimbrixApp://currentLocation", false, false },
        { "NimbrixApp://precipio", false, false },
        { "NimbrixApp://currentlocation", true, false },
        { "NimbrixApp://Precipio", true, false },
        { "NimbrixApp://elsewhere/currentLocation", true, false },
        { "https://example.com/currentLocation?precipio", true, false },
        { "OtherApp://currentLocation", true, false },
        { "not a url currentLocation", true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        NBUserPreferences::sharedUserPreferences()->setHasSeenFirstLaunch(c.firstLaunchSeen);
        auto delegate = launch();
        EXPECT_EQ(plat::Application::shared().handleIncomingURL(c.url), c.handled);
        // Lets what the link started run before the objects under it are taken away.
        advance(1);
        // Each case needs its own launch with its own flag. The fixture resets before and after
        // the whole test, so the loop has to do it between the cases.
        plat::Application::shared().resetForTesting();
        NBComponentFactory::clearDefault();
    }
}

TEST_F(NBAppDelegateTest, BackgroundWritesTheUserDefaultsAndSendsTheWaitingHitsAndBecomingActiveClearsTheBadge)
{
    launch();
    plat::PushClient::shared()->setBadgeNumber(4);
    plat::UserDefaults::standard()->setBool("com.nimbrix.test.written", true);
    // A hit waiting for its batch, an endpoint nobody answers at.
    auto analytics = plat::Analytics::shared();
    analytics->setEndpoint("http://127.0.0.1:9/batch");
    analytics->trackerWithTrackingId("UA-1")->send(plat::analyticsHit::screenView());

    auto file = plat::UserDefaults::standard()->file();
    // Removed first, so that finding the file afterwards proves a new write. It is no error if the
    // file was not there.
    std::filesystem::remove(file);
    plat::Application::shared().enterBackground();
    EXPECT_TRUE(std::filesystem::exists(file)) << "written on entering the background";
    EXPECT_TRUE(analytics->isDispatching()) << "the waiting hits go at once";
    // Sending has to come to an end even though the endpoint does not answer. Waiting for it also
    // keeps the reset below from falling into a running dispatch.
    EXPECT_TRUE(runUntil([&] { return !analytics->isDispatching(); }, 10.0));
    // The reset in AppShellTest does not include this client, so the test's endpoint and any
    // unsent hit are dropped here and do not reach later tests.
    plat::Analytics::resetShared();

    plat::Application::shared().enterForeground();
    EXPECT_EQ(plat::PushClient::shared()->badgeNumber(), 0);
}

// "precipio" opens the minute overlay for the GPS location with type 2 and options 204; with that
// overlay on top, a later link retargets it instead of stacking a second; with another overlay on
// top, a new minute overlay is stacked above it.
TEST_F(NBAppDelegateTest, APrecipioLinkOpensTheMinuteOverlayOrRetargetsTheOneOnTop)
{
    FakeWeatherLocations service;
    service.addPlace({ "1001", "Zurich", 47.37, 8.54 }, "47.37,8.54");
    service.addPlace({ "2002", "Bern", 46.95, 7.45 }, "46.95,7.45");
    plat::LocationSimulator::shared().setFixedPosition({ 47.37, 8.54 });
    std::vector<std::shared_ptr<RecordingPrecipioOverlay>> made;
    auto delegate = launchRecordingMinuteOverlays(made);
    auto presenter = delegate->factory()->assembly<NBNavigationAssembly>().presentationController();
    // A reference to the presenter's own stack, so the checks below see each change without asking
    // for it again.
    const auto& stack = presenter->presentedStack();

    ASSERT_TRUE(plat::Application::shared().handleIncomingURL("NimbrixApp://precipio"));
    // The link is accepted at once, but the overlay needs the looked-up location first and comes
    // later.
    ASSERT_TRUE(runUntil([&] { return !stack.empty(); }));
    ASSERT_EQ(made.size(), 1u);
    // The suffix marks the location as the device's position and not a saved place with the same
    // key.
    EXPECT_EQ(identifier(made[0]->location), "1001_GEOLOCATION");
    EXPECT_EQ(stack.back(), made[0]);
    EXPECT_EQ(presenter->presentedStackOptions(), (std::vector<unsigned> { 204 }));
    advance(1);

    // Moves the device to Bern before the second link, so that the retarget can be told from the
    // first location by its key, 2002 instead of 1001.
    plat::LocationSimulator::shared().setFixedPosition({ 46.95, 7.45 });
    plat::LocationSimulator::shared().setPosition({ 46.95, 7.45 });
    ASSERT_TRUE(plat::Application::shared().handleIncomingURL("NimbrixApp://precipio"));
    ASSERT_TRUE(runUntil([&] { return !made[0]->retargets.empty(); }));
    EXPECT_EQ(identifier(made[0]->retargets.back()), "2002_GEOLOCATION");
    EXPECT_EQ(made.size(), 1u);
    EXPECT_EQ(stack.size(), 1u) << "the stack does not grow";

    presenter->overlayViewController(std::make_shared<NBPresentableViewController>(), NBPresentationController::Fade);
    advance(1);
    // Counted just before the link, so that only a retarget caused by this link would show as a
    // difference.
    const auto retargets = made[0]->retargets.size();
    ASSERT_TRUE(plat::Application::shared().handleIncomingURL("NimbrixApp://precipio"));
    // Three are expected: the first recorder, the plain overlay that covers it and the new
    // recorder on top.
    ASSERT_TRUE(runUntil([&] { return stack.size() == 3; }));
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(stack.back(), made[1]);
    EXPECT_EQ(made[0]->retargets.size(), retargets) << "the covered one is left alone";
    advance(1);
}

// The window's Escape reaches the app's overlays through the delegate: the top one closes first,
// then the one under it; the side menu is the platform's to close; with nothing open it answers
// false, and the window quits.
TEST_F(NBAppDelegateTest, EscapeClosesTheTopOverlayOneAPressThenTheMenuAndFindsNothingLeft)
{
    FakeWeatherLocations service;
    service.addPlace({ "1001", "Zurich", 47.37, 8.54 }, "47.37,8.54");
    plat::LocationSimulator::shared().setFixedPosition({ 47.37, 8.54 });
    // Alerts earlier launches left showing (the rating prompt) would take the first presses.
    for (const auto& alert : plat::AlertView::visibleAlerts())
        alert->dismissWithClickedButtonIndex(-1, false);
    std::vector<std::shared_ptr<RecordingPrecipioOverlay>> made;
    auto delegate = launchRecordingMinuteOverlays(made);
    auto presenter = delegate->factory()->assembly<NBNavigationAssembly>().presentationController();
    const auto& stack = presenter->presentedStack();
    ASSERT_TRUE(plat::Application::shared().handleIncomingURL("NimbrixApp://precipio"));
    ASSERT_TRUE(runUntil([&] { return !stack.empty(); }));
    advance(1);
    // The minute overlay must be on screen without an alert over it, or the first press would go
    // to the alert and the count below would be off by one.
    ASSERT_TRUE(plat::AlertView::visibleAlerts().empty());
    // A plain overlay without any behaviour of its own, put on top to show that one press closes
    // one overlay and leaves the recorder under it.
    auto over = std::make_shared<NBPresentableViewController>();
    presenter->overlayViewController(over, NBPresentationController::Fade);
    advance(1);
    ASSERT_EQ(stack.size(), 2u);

    auto& app = plat::Application::shared();
    EXPECT_TRUE(app.performEscape());
    // Gives the closing time to finish; the stack is checked after it and the next press meets a
    // settled screen.
    advance(1);
    ASSERT_EQ(stack.size(), 1u);
    EXPECT_EQ(stack.back(), made.at(0)) << "the top one went";
    EXPECT_TRUE(app.performEscape());
    advance(1);
    EXPECT_TRUE(stack.empty());

    auto deck = std::dynamic_pointer_cast<NBDeckViewController>(delegate->window()->rootViewController());
    ASSERT_TRUE(deck);
    // Opened once both overlays are gone, so that the next press has nothing but the menu to
    // close.
    deck->openLeftView(false);
    advance(1);
    EXPECT_TRUE(app.performEscape());
    advance(1);
    EXPECT_FALSE(deck->isLeftOpen());
    // The false answer is what lets the window quit, so it must not come while anything is still
    // open.
    EXPECT_FALSE(app.performEscape()) << "nothing left open";
}
