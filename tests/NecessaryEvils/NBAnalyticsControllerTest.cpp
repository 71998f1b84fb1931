// The app's tracker and its card-strip listener over the platform's analytics client, on the
// manual clock: screen names, events, the launch's dimensions, and what the listener records.

#include "NecessaryEvils/Tracking/NBAnalyticsController.h"
#include "NecessaryEvils/Tracking/NBAnalyticsScrollListenerDelegate.h"

#include "AppShell/Navigation/NBLocationManagementController.h"
#include "AppShell/Presentation/NBGenericPagingViewController.h"
#include "AppShell/Strips/NBScrollListenerController.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "Locations/Search/NBLocationSearchController.h"
#include "Locations/Search/NBPinpointSearchController.h"
#include "Locations/Search/NBSearchViewController.h"
#include "NBKit/Model/NBPrecipioForecast.h"
#include "NBKit/Model/NBPrecipioMinute.h"
#include "NBKit/Services/NBServiceSettings.h"
#include "Platform/Foundation/DateFormatter.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Location/LocationSimulator.h"
#include "Platform/Services/Analytics.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Device.h"
#include "Platform/UI/Window.h"
#include "UIToolkit/NBViewAdditions.h"
#include "ViewControllers/ForecastCards/Alerts/NBAlertsViewControllerDataSource.h"
#include "ViewControllers/ForecastCards/Bubbles/NBWeatherBubblesViewController.h"
#include "ViewControllers/ForecastCards/Daily/NBDailyForecastViewController.h"
#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsDataSource.h"
#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsPagingViewController.h"
#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsViewController.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastViewController.h"
#include "ViewControllers/ForecastCards/Landing/NBLandingScreenViewController.h"
#include "ViewControllers/ForecastCards/LookingAhead/NBLFSOverlayViewControllerDataSource.h"
#include "ViewControllers/ForecastCards/LookingAhead/NBLookingAheadViewController.h"
#include "ViewControllers/ForecastCards/SunAndMoon/NBSunAndMoonViewController.h"
#include "ViewControllers/Onboarding/NBVideoTutorialViewController.h"
#include "Platform/Foundation/Log.h"
#include "tests/AppShell/AppShellTest.h"
#include "tests/AppShell/Strips/NBStripTestSupport.h"

#include <cstdlib>
#include <mutex>

using namespace veldrin::test;

namespace analytics_test {

using Hit = plat::AnalyticsHit;

// A parameter the hit does not carry comes back as nullopt, not as an empty string, so a test can
// compare against an optional and tell "not sent" from "sent empty".
std::optional<std::string> field(const Hit& hit, const std::string& name)
{
    auto found = hit.find(name);
    return found == hit.end() ? std::nullopt : std::optional(found->second);
}

// A fresh analytics client and preferences for each test, the tracker made over them.
class TrackerTest : public AppShellTest {
protected:
    // The shared client and preferences are dropped before the test body runs, so a tracker must
    // be created after this. One made earlier would report to a client that hits() no longer
    // reads.
    void SetUp() override
    {
        AppShellTest::SetUp();
        plat::Analytics::resetShared();
        NBUserPreferences::resetShared();
    }
    // The authorisation status lives in a process-wide simulator, so it is put back here.
    // Otherwise a status set by one test would decide the location dimension in the next.
    void TearDown() override
    {
        plat::Analytics::resetShared();
        NBUserPreferences::resetShared();
        plat::LocationSimulator::shared().setAuthorizationStatus(plat::AuthorizationStatus::NotDetermined);
        AppShellTest::TearDown();
    }

    // Asks for the shared client on each call, so it follows a reset. The result refers to a
    // growing vector: take a reference to a hit only after the call that sends it, and finish with
    // it before anything else is sent.
    static const std::vector<Hit>& hits() { return plat::Analytics::shared()->sentHits(); }
};

}

using analytics_test::field;
using analytics_test::Hit;

class NBAnalyticsControllerTest : public analytics_test::TrackerTest { };

// Pins the client's configuration first, then repeats the creation with reporting switched off and
// checks that neither an event nor a screen view leaves a trace.
TEST_F(NBAnalyticsControllerTest, SetsUpTheClientFromTheSettingsAndHonoursTheOptOut)
{
    auto tracker = NBAnalyticsController::create();
    auto analytics = plat::Analytics::shared();
    ASSERT_TRUE(tracker->tracker());
    EXPECT_EQ(tracker->tracker()->trackingId(), "UA-64051372-21");
    EXPECT_EQ(analytics->defaultTracker(), tracker->tracker()) << "the widgets' property is the app's";
    EXPECT_EQ(analytics->dispatchInterval(), 60);
    EXPECT_FALSE(analytics->trackUncaughtExceptions());
    // The endpoint is derived from the service's base URL, so pointing the app at another service
    // moves its analytics batches too.
    EXPECT_EQ(analytics->endpoint(), NBServiceSettings::baseURL() + "/batch");
    EXPECT_TRUE(analytics->isUsageReportingEnabled());
    // The count pins the size of the name table. Adding or removing a screen there means changing
    // this number, and probably a row in the next test.
    EXPECT_EQ(tracker->screenNamesToViewControllers().size(), 20u);

    // Off, or an answer that is not a clear yes: nothing is kept.
    for (const char* value : { "off", "maybe" }) {
        SCOPED_TRACE(value);
        // The earlier client was set up with reporting on, so it has to go before the variable can
        // show its effect on a new one.
        plat::Analytics::resetShared();
        ::setenv("VELDRIN_USAGE_REPORTING", value, 1);
        // The variable is set only while the tracker is created. The checks below run after it is
        // gone, so the choice must have been read by then and must hold without it.
        auto quiet = NBAnalyticsController::create();
        ::unsetenv("VELDRIN_USAGE_REPORTING");
        EXPECT_FALSE(plat::Analytics::shared()->isUsageReportingEnabled());
        quiet->shareTapped();
        quiet->captureScreenViewForViewController(*NBSearchViewController::create());
        // Both lists are checked because a refused hit must not be sent now and must not wait in
        // the queue for a later dispatch either.
        EXPECT_TRUE(plat::Analytics::shared()->queuedHits().empty());
        EXPECT_TRUE(hits().empty());
    }
}

TEST_F(NBAnalyticsControllerTest, ScreenNamesComeFromTheTableAndTheRulesByKind)
{
    auto tracker = NBAnalyticsController::create();
    auto location = std::make_shared<NBUserLocation>();
    location->setLocation(makeLocation("1001"));
    auto userLocations = NBUserLocationsController::create();
    // The parameter exists only so that the card class can be deduced from a typed null pointer;
    // it is never dereferenced. Every card is built over the same location.
    auto card = [&]<class Card>(Card*) -> std::shared_ptr<plat::ViewController> {
        return NBStripViewCellViewController::create<Card>(nullptr, nullptr, {}, location);
    };
    // Both searches are the same screen class and differ only in their delegate, so the tracker
    // has to look at the delegate to choose between "Location Search" and "Precipio Address
    // Search".
    auto search = [&](std::shared_ptr<NBSearchViewControllerDelegate> behaviour) -> std::shared_ptr<plat::ViewController> {
        auto screen = NBSearchViewController::create();
        screen->setDelegate(std::move(behaviour));
        return screen;
    };
    // As with the searches, one pager class serves several overlays, and the kind of data source
    // is what tells them apart.
    auto pager = [&](std::shared_ptr<NBLocationManagementController> dataSource) -> std::shared_ptr<plat::ViewController> {
        return NBGenericPagingViewController::create(NBStripViewController::create(), location, std::move(dataSource));
    };
    // Kept under its own type because the table needs its analyticsScreenName(). The static cast
    // is valid since card() has just created exactly this class.
    auto hourly = std::static_pointer_cast<NBHourlyForecastViewController>(card(static_cast<NBHourlyForecastViewController*>(nullptr)));
    hourly->view();
    // Phases count from 0 but the reported panes from 1, so phase 2 is expected as "Tutorial Pane
    // 3". The view is loaded before the phase is set.
    auto tour = [](int phase) -> std::shared_ptr<plat::ViewController> {
        auto screen = NBVideoTutorialViewController::create();
        screen->view();
        screen->setCurrentVideoPhase(phase);
        return screen;
    };

    struct Case {
        const char* name;
        std::shared_ptr<plat::ViewController> screen;
        // nullopt means that the hit goes out without a "cd" field, not that no hit is expected.
        std::optional<std::string> expected;
        /// Logs that it cannot tell the kind of pager.
        bool warns { false };
    };
    // The pager rows show the fallback: a data source of neither known kind is still reported as
    // "LFS Overlay", but with a warning. The daily-details pager has a name of its own and must
    // not warn.
    const Case cases[] = {
        { "landing card", card(static_cast<NBLandingScreenViewController*>(nullptr)), "Landing Section" },
        { "looking-ahead card", card(static_cast<NBLookingAheadViewController*>(nullptr)), "Looking Ahead Section" },
        { "bubbles card", card(static_cast<NBWeatherBubblesViewController*>(nullptr)), "Current Conditions Section" },
        { "sun and moon card", card(static_cast<NBSunAndMoonViewController*>(nullptr)), "Sun and Moon Section" },
        { "daily card", card(static_cast<NBDailyForecastViewController*>(nullptr)), "Daily Summary Section" },
        // The hourly card names itself by its mode and hour (its own tests pin the wording).
        { "hourly card", hourly, hourly->analyticsScreenName() },
        { "daily-details page", NBDailyDetailsViewController::create(location, {}), "Daily Details Overlay Day selected:0" },
        { "video tour at its first phase", tour(0), "Tutorial Pane 1" },
        { "video tour at its third phase", tour(2), "Tutorial Pane 3" },
        { "city search", search(NBLocationSearchController::create(userLocations)), "Location Search" },
        { "address search of the minute overlay", search(NBPinpointSearchController::create(userLocations)), "Precipio Address Search" },
        { "looking-ahead pager", pager(NBLFSOverlayViewControllerDataSource::create()), "LFS Overlay" },
        { "alerts pager", pager(NBAlertsViewControllerDataSource::create()), "Alerts Overlay" },
        { "pager of another kind", pager(NBLocationManagementController::create()), "LFS Overlay", true },
        { "daily-details pager", NBDailyDetailsPagingViewController::create(NBStripViewController::create(), NBDailyDetailsDataSource::create(), location, std::nullopt),
            "Daily Details Overlay" },
        { "a screen the table does not know", std::make_shared<plat::ViewController>(), std::nullopt },
    };
    // Guards the list below, which the log listener fills and the loop reads, so the listener may
    // run on another thread.
    std::mutex mutex;
    std::vector<std::string> warnings;
    // Only the message about an undetermined pager kind is collected, so unrelated warnings cannot
    // upset the counts. The listener holds references to the two locals above and must be removed
    // before they go out of scope.
    plat::log::setListener([&](plat::log::Level level, const std::string& line) {
        std::lock_guard lock(mutex);
        if (level == plat::log::Level::Warning && line.find("couldn't determine specific type") != std::string::npos)
            warnings.push_back(line);
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.screen);
        std::size_t before = hits().size();
        tracker->captureScreenViewForViewController(*c.screen);
        // Asserted rather than expected, because the checks after it read the last hit and would
        // otherwise look at the previous row's, or at an empty list.
        ASSERT_EQ(hits().size(), before + 1) << "every screen view is sent, named or not";
        const Hit& hit = hits().back();
        EXPECT_EQ(field(hit, "t"), "screenview");
        EXPECT_EQ(field(hit, "tid"), "UA-64051372-21");
        EXPECT_EQ(field(hit, "cd"), c.expected);
        // Flushed before the lock is taken: the listener needs the same mutex, so waiting for
        // pending lines while holding it could block for good.
        plat::log::flush();
        std::lock_guard lock(mutex);
        EXPECT_EQ(warnings.size(), c.warns ? 1u : 0u);
        // Emptied for each row, so the count above belongs to one screen alone.
        warnings.clear();
    }
    plat::log::setListener({});
    // The hourly row compares the hit with the card's own answer, which would pass for any
    // wording. This fixes at least the beginning of the name.
    EXPECT_TRUE(hourly->analyticsScreenName().starts_with("Hourly Summary Section "));

    // A set goes out one hit per screen, in order.
    auto landing = card(static_cast<NBLandingScreenViewController*>(nullptr));
    auto daily = card(static_cast<NBDailyForecastViewController*>(nullptr));
    std::size_t before = hits().size();
    // The daily card is put first on purpose, so that the two hits show the order of the list. The
    // tracker gets raw pointers; the shared pointers above keep the cards alive during the call.
    tracker->captureScreenViewsForViewControllers({ daily.get(), landing.get() });
    ASSERT_EQ(hits().size(), before + 2);
    EXPECT_EQ(field(hits()[before], "cd"), "Daily Summary Section");
    EXPECT_EQ(field(hits()[before + 1], "cd"), "Landing Section");
}

// Each row presses one button and expects one hit. The category and action are the same
// throughout, so only the label and value tell the buttons apart.
TEST_F(NBAnalyticsControllerTest, ButtonEventsCarryTheirLabelsAndValues)
{
    auto tracker = NBAnalyticsController::create();
    auto preferences = NBUserPreferences::sharedUserPreferences();
    struct Case {
        const char* label;
        std::function<void()> press;
        // The expected "ev" field as text, or nullopt when the event carries no value. The two are
        // not interchangeable: collapsing the drawer sends "0", while collapsing the daily
        // settings sends no value.
        std::optional<std::string> value;
    };
    // The drawer rows write the preference before they call the tracker, because
    // locationListVisibilityChanged() takes no argument and has to read the new state from there.
    // Swapping the two calls would report the previous state.
    const Case cases[] = {
        { "Tutorial Pane: 3", [&] { tracker->skippedFirstLaunchTutorialAtPage(3); }, "3" },
        { "Expand Location Drawer", [&] { preferences->setLocationListShowing(true); tracker->locationListVisibilityChanged(); }, "1" },
        { "Collapse Location Drawer", [&] { preferences->setLocationListShowing(false); tracker->locationListVisibilityChanged(); }, "0" },
        { "Expand Daily Settings", [&] { tracker->numberOfDaysSelectorExpanded(true); }, "1" },
        { "Collapse Daily Settings", [&] { tracker->numberOfDaysSelectorExpanded(false); }, std::nullopt },
        { "Affiliate Branding Tap", [&] { tracker->affiliateBrandingTapped(); }, std::nullopt },
        { "Contact Support Tap", [&] { tracker->contactSupportPressed(); }, std::nullopt },
        { "Rate App Tap", [&] { tracker->rateAppTapped(); }, std::nullopt },
        { "Tour Tap", [&] { tracker->tourTapped(); }, std::nullopt },
        { "Share Tap", [&] { tracker->shareTapped(); }, std::nullopt },
        { "Precipio Circle Drag", [&] { tracker->precipioCircleTapped(); }, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::size_t before = hits().size();
        c.press();
        // Equality rather than "at least one": a press that was reported twice would be counted
        // twice in the statistics.
        ASSERT_EQ(hits().size(), before + 1);
        const Hit& hit = hits().back();
        EXPECT_EQ(field(hit, "t"), "event");
        EXPECT_EQ(field(hit, "ec"), "ui_action");
        EXPECT_EQ(field(hit, "ea"), "button_press");
        EXPECT_EQ(field(hit, "el"), c.label);
        EXPECT_EQ(field(hit, "ev"), c.value);
    }
}

TEST_F(NBAnalyticsControllerTest, TheLaunchsDimensionsTravelWithEveryLaterHit)
{
    auto preferences = NBUserPreferences::sharedUserPreferences();
    // The launch date and the day count are stored first, as they are the source of dimensions 2
    // and 5, which are checked in every row below.
    preferences->setFirstLaunchDate();
    preferences->setDailyForecastDayCount(10);
    auto userLocations = NBUserLocationsController::create();
    // Two saved places, and the GPS one set further down, make the 3 expected in dimension 4.
    userLocations->saveLocation(std::make_shared<NBUserLocation>(userLocation("1001")));
    userLocations->saveLocation(std::make_shared<NBUserLocation>(userLocation("1002", 46.2, 6.1)));
    auto tracker = NBAnalyticsController::create();
    tracker->setUserLocationsController(userLocations);
    auto& simulator = plat::LocationSimulator::shared();
    auto& application = plat::Application::shared();

    // A GPS location from an earlier fix does not make a refusal an allowance, nor does a missing
    // fix make an allowance a refusal: the authorisation decides.
    userLocations->setCurrentGeoLocation(std::make_shared<NBUserLocation>(userLocation("1003", 47.0, 8.0, true)));
    struct Case {
        plat::AuthorizationStatus status;
        plat::ContentSizeCategory size;
        const char* location;
        const char* text;
    };
    // Only the two authorised states count as "allowed"; a question not yet answered is
    // "declined", like a refusal. Text sizes fall into three groups: the rows put ExtraSmall and
    // Medium in "small", Large in "medium", and ExtraLarge and an accessibility size in "large".
    const Case cases[] = {
        { plat::AuthorizationStatus::Denied, plat::ContentSizeCategory::ExtraSmall, "declined", "small" },
        { plat::AuthorizationStatus::NotDetermined, plat::ContentSizeCategory::Medium, "declined", "small" },
        { plat::AuthorizationStatus::AuthorizedWhenInUse, plat::ContentSizeCategory::Large, "allowed", "medium" },
        { plat::AuthorizationStatus::AuthorizedAlways, plat::ContentSizeCategory::ExtraLarge, "allowed", "large" },
        { plat::AuthorizationStatus::Restricted, plat::ContentSizeCategory::AccessibilityMedium, "declined", "large" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location + std::string(" / ") + c.text);
        simulator.setAuthorizationStatus(c.status);
        application.setPreferredContentSizeCategory(c.size);
        // Runs again in each row, after the status and text size have changed, so that the
        // dimensions are worked out from the new state. It sends nothing itself, so the share
        // event after it is the hit to inspect.
        tracker->setupDefaults();
        tracker->shareTapped();
        const Hit& hit = hits().back();
        // The expected date is formatted here with the same pattern and the current locale, so the
        // check does not depend on the day or the machine's region.
        EXPECT_EQ(field(hit, "cd2"), plat::DateFormatter("yyyy-MM-dd", plat::Locale::current()).format(*preferences->firstLaunchDate()));
        EXPECT_EQ(field(hit, "cd3"), plat::Device::current().model());
        EXPECT_EQ(field(hit, "cd4"), "3") << "the GPS location counts";
        EXPECT_EQ(field(hit, "cd5"), "10");
        EXPECT_EQ(field(hit, "cd6"), c.text);
        EXPECT_EQ(field(hit, "cd7"), c.location);
        EXPECT_EQ(field(hit, "cd8"), "false");
    }

    // The minute forecast's call to action switches dimension 8 for the rest of the process.
    tracker->precipioCircleCalledToAction();
    // Five rows sent one share event each, so a total of five also shows that none of the
    // setupDefaults() calls added a hit.
    EXPECT_EQ(hits().size(), std::size(cases)) << "sends nothing by itself";
    tracker->tourTapped();
    EXPECT_EQ(field(hits().back(), "cd8"), "true");
}

// The listener over a strip of seven 250-point cards on a 320 × 568 screen, with a tracker that
// writes down what it is asked to record.
namespace analytics_test {

// Both overrides note the call and then pass it to the real tracker, so a test can check what the
// listener asked for and what was sent because of it.
class RecordingTracker final : public NBAnalyticsController {
public:
    // Hides the base class's create(), which would return a tracker that records nothing.
    static std::shared_ptr<RecordingTracker> create() { return std::shared_ptr<RecordingTracker>(new RecordingTracker()); }
    void captureScreenViewsForViewControllers(const std::vector<const plat::ViewController*>& viewControllers) override
    {
        std::vector<std::string> names;
        for (const auto* card : viewControllers) {
            // Test cards are written down by their letter. Any other controller, such as the
            // landing card, fails the cast and is listed by its class name instead.
            auto* test = dynamic_cast<const NBStripTestCard*>(card);
            names.push_back(test ? test->name() : nb_className(*card));
        }
        recordings.push_back(names);
        NBAnalyticsController::captureScreenViewsForViewControllers(viewControllers);
    }
    void precipioCircleCalledToAction() override
    {
        ++callsToAction;
        NBAnalyticsController::precipioCircleCalledToAction();
    }
    std::vector<std::vector<std::string>> recordings;
    int callsToAction { 0 };
};

// A landing card above the test cards.
class LandingPageSource final : public NBStripViewControllerDataSource {
public:
    LandingPageSource(std::shared_ptr<plat::ViewController> landing, std::vector<std::shared_ptr<NBStripTestCard>> cards)
        : m_landing(std::move(landing))
        , m_cards(std::move(cards))
    {
    }
    std::shared_ptr<plat::ViewController> viewControllerAtIndex(NBStripViewController&, std::size_t index) override
    {
        if (index == 0)
            return m_landing;
        // Index 0 has already returned, so the unsigned subtraction cannot wrap. With seven cards,
        // index 1 gives the first, index 7 the last, and index 8 gives null.
        return index - 1 < m_cards.size() ? m_cards[index - 1] : nullptr;
    }
    bool stripViewControllerShouldLoadViewsImmediately(NBStripViewController&) override { return true; }

private:
    std::shared_ptr<plat::ViewController> m_landing;
    std::vector<std::shared_ptr<NBStripTestCard>> m_cards;
};

}

class NBAnalyticsScrollListenerDelegateTest : public analytics_test::TrackerTest {
protected:
    using Names = std::vector<std::string>;

    // The base set-up must come first, as it resets the client that the tracker reports to. The
    // strip then needs a data source, a window and a layout before its cards have positions that
    // can be measured.
    void SetUp() override
    {
        TrackerTest::SetUp();
        tracker = analytics_test::RecordingTracker::create();
        listener = NBAnalyticsScrollListenerDelegate::create();
        listener->setAnalyticsController(tracker);
        fanOut = NBScrollListenerController::create({ listener });
        source = std::make_shared<NBStripTestDataSource>();
        // Cards A to G, each 250 points high, lie at 0, 250, 500 and so on up to 1500. The offsets
        // used in the tests follow from this.
        for (char name = 'A'; name < 'A' + 7; ++name)
            source->cards.push_back(NBStripTestCard::create(std::string(1, name), 250));
        strip = NBStripViewController::create();
        strip->setDataSource(source);
        window = plat::Window::create({ 0, 0, 320, 568 });
        window->setRootViewController(strip);
        window->makeKeyAndVisible();
        plat::Window::layoutVisibleWindows();
        strip->reloadData();
    }
    // The strip leaves the window before the window is released, and both steps happen before the
    // shared services are reset.
    void TearDown() override
    {
        window->setRootViewController(nullptr);
        window.reset();
        TrackerTest::TearDown();
    }

    // The user drags the strip to `offset` and lets go there.
    void dragTo(double offset)
    {
        // The offset is set on the scroll view as well as passed in the calls, so the strip's real
        // position agrees with what the listener is told. The movement comes before the release
        // because a movement cancels a pending recording, while the release starts one.
        strip->scrollView()->setContentOffset({ 0, offset });
        fanOut->didScrollToContentOffset(*strip, { 0, offset }, NBStripScrollDirection {});
        fanOut->didEndDraggingAt(*strip, { 0, offset }, false);
    }

    std::shared_ptr<analytics_test::RecordingTracker> tracker;
    std::shared_ptr<NBAnalyticsScrollListenerDelegate> listener;
    std::shared_ptr<NBScrollListenerController> fanOut;
    std::shared_ptr<NBStripTestDataSource> source;
    std::shared_ptr<NBStripViewController> strip;
    std::shared_ptr<plat::Window> window;
};

TEST_F(NBAnalyticsScrollListenerDelegateTest, RecordsOnlyTheCardsNewlyInViewTwoSecondsAfterADragEnds)
{
    // Cards at least 35 % in view count: at 0, A and B (C shows 68 points of 250).
    dragTo(0);
    // Stops just short of the two seconds, and the next 0.1 completes them, so the delay is pinned
    // from both sides.
    advance(1.9);
    EXPECT_TRUE(tracker->recordings.empty());
    advance(0.1);
    ASSERT_EQ(tracker->recordings, (std::vector<Names> { { "A", "B" } }));
    EXPECT_EQ(hits().size(), 2u) << "one screen view per card";

    // B and C at 250: only C is new; back at 0, A is new again and B was seen last time.
    dragTo(250);
    advance(2);
    dragTo(0);
    advance(2);
    // "New" is judged against the last recording only. A was recorded at the start, but it was out
    // of view at 250, so coming back to 0 records it a second time.
    EXPECT_EQ(tracker->recordings, (std::vector<Names> { { "A", "B" }, { "C" }, { "A" } }));

    // Letting go where the last recording was records nothing new.
    dragTo(0);
    advance(2);
    EXPECT_EQ(tracker->recordings.size(), 3u);
    // The remembered set is everything in view, A and B, not just the newly recorded A.
    // Remembering only A would make B look new after the next drag.
    EXPECT_EQ(listener->previouslyTrackedViewControllers().size(), 2u);
}

TEST_F(NBAnalyticsScrollListenerDelegateTest, ADragOrTheBackgroundCancelsAPendingRecording)
{
    // From 500 the screen reaches to 1068, so C and D are fully in view and E shows 68 of its 250
    // points, about 27 %, too little to count.
    dragTo(500);
    advance(1);
    // The next drag's first movement cancels, and forgets the cards found.
    fanOut->didScrollToContentOffset(*strip, { 0, 510 }, NBStripScrollDirection {});
    EXPECT_FALSE(listener->isRecordingPending());
    EXPECT_TRUE(listener->onScreenViewControllers().empty());
    advance(5);
    EXPECT_TRUE(tracker->recordings.empty());

    // Going to the background cancels too, but keeps what was found for the next recording.
    dragTo(500);
    advance(1);
    plat::NotificationCenter::defaultCenter().post(plat::Application::DidEnterBackgroundNotification);
    EXPECT_FALSE(listener->isRecordingPending());
    // Well past the two seconds, to show that the recording was dropped and not merely postponed.
    advance(5);
    EXPECT_TRUE(tracker->recordings.empty());
    EXPECT_EQ(listener->onScreenViewControllers().size(), 2u);
    dragTo(500);
    advance(2);
    // C and D were found before the background and again by this drag, yet there is one recording
    // and it lists each of them once.
    EXPECT_EQ(tracker->recordings, (std::vector<Names> { { "C", "D" } }));
}

TEST_F(NBAnalyticsScrollListenerDelegateTest, OnlyALandingCardWithRainComingCallsToTheMinuteForecastOnce)
{
    // Wet and dry forecasts both hold one default minute and differ only in the phrase, so the
    // phrase is what stands for coming rain here.
    auto forecast = [](bool wet) {
        auto made = std::make_shared<NBPrecipioForecast>();
        NBPrecipioMinute minute;
        made->setIntervals({ minute });
        if (wet)
            made->setPhrase("Rain starting in 10 min");
        return made;
    };
    struct Case {
        const char* name;
        const char* country;
        std::shared_ptr<NBPrecipioForecast> forecast;
        int callsToAction;
    };
    // Each of the first three rows lacks one condition: a loaded forecast, rain, or a covered
    // country. Only the last one meets them all.
    const Case cases[] = {
        { "a covered place whose forecast has not loaded", "US", nullptr, 0 },
        { "a covered place where it stays dry", "US", forecast(false), 0 },
        { "a place the product does not cover", "CH", forecast(true), 0 },
        { "a covered place with rain coming", "US", forecast(true), 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto location = std::make_shared<NBUserLocation>();
        // The coordinates stay the same in every row, so the country code alone makes a place
        // covered or not.
        location->setLocation(makeLocation("1001", 40.7, -74.0, c.country));
        auto landing = NBStripViewCellViewController::create<NBLandingScreenViewController>(nullptr, nullptr, {}, location);
        // The view is loaded before the forecast is handed over, as configuring works on the
        // loaded card.
        landing->view();
        landing->configureViewForPrecipioForecast(c.forecast);
        // A page whose first card is the landing card, heard by a new listener.
        auto page = std::make_shared<analytics_test::LandingPageSource>(landing, source->cards);
        strip->setDataSource(page);
        strip->reloadData();
        // The tracker is shared by all the rows, so its count starts again for each.
        tracker->callsToAction = 0;
        // The raised flag belongs to the listener and stays up, so a listener reused from an
        // earlier row could carry that row's result into this one.
        auto fresh = NBAnalyticsScrollListenerDelegate::create();
        fresh->setAnalyticsController(tracker);
        auto pageFanOut = NBScrollListenerController::create({ fresh });
        // Sent straight to this row's fan-out, not through dragTo(), which would tell the
        // fixture's listener instead. The strip has not been scrolled, so the landing card is at
        // the top of the screen.
        pageFanOut->didEndDraggingAt(*strip, { 0, 0 }, false);
        advance(2);
        EXPECT_EQ(tracker->callsToAction, c.callsToAction);
        EXPECT_EQ(fresh->flaggedPrecipio(), c.callsToAction == 1);
        // Once raised, later recordings leave it.
        pageFanOut->didEndDraggingAt(*strip, { 0, 0 }, false);
        advance(2);
        EXPECT_EQ(tracker->callsToAction, c.callsToAction);
    }
}
