// Both widgets in the Today-view stand-in, with the weather service's location calls and alerts on
// a loopback fake (the other calls fail there, so the widgets fall back to their stored answers),
// the location simulator and the real geocoder.

#include "Widgets/NimbrixWidget/TodayViewController.h"
#include "Widgets/PrecipioWidget/NBPrecipioTodayViewController.h"

#include "NBKit/Services/NBAlertService.h"
#include "NBKit/Services/NBCurrentConditionsService.h"
#include "NBKit/Services/NBDailyForecastService.h"
#include "NBKit/Services/NBNetworkManager.h"
#include "NBKit/Services/NBPrecipioForecastService.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Net/HTTPTransport.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ExtensionContext.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/Window.h"
#include "UIToolkit/NBWeatherIconUtilities.h"
#include "Widgets/NBPrecipioWidgetView.h"
#include "tests/Locations/FakeWeatherLocations.h"
#include "tests/Widgets/WidgetsTestSupport.h"

#include <mutex>

using namespace veldrin::test;

namespace {

// Hands every transfer to the real transport and remembers the paths in the order they started.
class RecordingTransport final : public plat::HTTPTransport {
public:
    // Takes the transport that was in use before, so requests still reach the fake while they are
    // being recorded.
    explicit RecordingTransport(std::shared_ptr<plat::HTTPTransport> inner)
        : m_inner(std::move(inner))
    {
    }
    // Can be entered from several threads, so the list is locked. The path is noted before the
    // transfer is handed on, so a transfer can't complete ahead of its own entry.
    TransferId start(plat::HTTPRequest request, Completion completion) override
    {
        {
            std::lock_guard lock(m_mutex);
            // Cuts the query off, so that the comparison depends only on the path and not on
            // parameters such as the position.
            std::string url = request.url.substr(0, request.url.find('?'));
            m_paths.push_back(url.substr(url.find('/', url.find("//") + 2)));
        }
        // Outside the lock, so that a completion which starts another transfer at once doesn't
        // meet a mutex already held. The request is moved only now, after its URL has been read.
        return m_inner->start(std::move(request), std::move(completion));
    }
    // The inner transport gave out the id, so it can be passed on unchanged. A cancelled transfer
    // stays in the list, which records starts.
    void cancel(TransferId id) override { m_inner->cancel(id); }
    // Returns a copy made under the lock, so a test can go through it while transfers are still
    // starting.
    std::vector<std::string> paths()
    {
        std::lock_guard lock(m_mutex);
        return m_paths;
    }

private:
    std::shared_ptr<plat::HTTPTransport> m_inner;
    std::mutex m_mutex;
    std::vector<std::string> m_paths;
};

// Launches a widget in the host with Zurich as the current position. The fake knows the place and
// its alerts but not the other forecasts, so after a fetch the stored answers and the fresh ones
// can be told apart on the screen.
class NBWidgetScreensTest : public WidgetsTest {
protected:
    void SetUp() override
    {
        WidgetsTest::SetUp();
        // Both storyboards are registered before a test launches one by its name.
        TodayViewController::registerStoryboard();
        NBPrecipioTodayViewController::registerStoryboard();
        service = std::make_unique<FakeWeatherLocations>();
        service->addPlace(Zurich, ZurichQuery);
        // Set before any launch, because a widget starts its lookup as it loads. Tests for a
        // refused lookup only change the authorization.
        plat::LocationSimulator::shared().setPosition(ZurichFix);
    }
    void TearDown() override
    {
        // Takes a recording transport out again, so that later tests don't go through it. For
        // tests that installed none this changes nothing.
        plat::HTTPTransport::setShared(nullptr);
        WidgetsTest::TearDown();
        service.reset();
    }

    // Zurich as a lookup stored it, with its answers stored too.
    void storeZurich(std::optional<NBPrecipioForecast> minutes)
    {
        NBUserLocation record;
        record.setLocation(makeLocation(Zurich.key, Zurich.latitude, Zurich.longitude, "CH", "ZH", "Zurich"));
        record.setPrecisionCoordinate(ZurichFix);
        storeLastKnownLocation(record);
        // Each answer is stored under the service object for the same key and parameters that the
        // widget asks with. Another number of days, for example, would be another entry, and the
        // widget would find nothing.
        store(*NBCurrentConditionsService::serviceWithLocationKey(Zurich.key, false), NBEntity::make(std::vector { currentConditions(21) }));
        store(*NBDailyForecastService::serviceWithLocationKey(Zurich.key, 10), NBEntity::make(dailyForecast(24, 11)));
        // Two alerts are stored while the fake later answers with none, so the alert icon must go
        // from shown to hidden once the fresh answer is in.
        store(*NBAlertService::serviceWithLocationKey(Zurich.key), NBEntity::make(alerts(2)));
        if (minutes)
            store(*NBPrecipioForecastService::serviceWithLocationCoordinate({ ZurichFix.latitude, ZurichFix.longitude }), NBEntity::make(*minutes));
    }
    // Waits until the widget's lookup and fetch are over: the alerts, the last call of both, have
    // been asked for `fetches` times in all.
    void settle(int fetches = 1)
    {
        // The number of alert requests is a running total kept by the fake, so a test that
        // launches several widgets passes 1, 2, 3 and so on. A failed ASSERT here leaves only this
        // helper, not the test.
        auto network = NBNetworkManager::sharedInstance();
        // The alerts having been asked for is not enough, as earlier calls may still be open.
        // Executing requests, queued services and connections must all have gone down to zero as
        // well.
        ASSERT_TRUE(runUntil([&] {
            return service->alertRequests(Zurich.key) >= fetches && network->numberOfExecutingRequests() == 0 && network->numberOfQueuedServices() == 0
                && network->numberOfConnectionIDs() == 0;
        }, 20));
        // Gives answers already posted to the main loop their turn. Work on other queues may still
        // be on its way, so some tests wait again for what they expect to see.
        plat::RunLoop::main().runUntilIdle();
    }

    std::unique_ptr<FakeWeatherLocations> service;
};

TEST_F(NBWidgetScreensTest, NimbrixFirstRunShowsDashesAndSetsUpItsAnalytics)
{
    // Refused before the launch, because loading the widget already starts the lookup.
    plat::LocationSimulator::shared().setAuthorizationAnswer(plat::AuthorizationStatus::Denied);
    launch(TodayViewController::StoryboardName);
    auto today = widget<TodayViewController>();
    ASSERT_TRUE(today);
    EXPECT_EQ(today->locationLabel()->text(), "--");
    // The pointer is checked with ASSERT before it is followed in the next line, so a missing text
    // ends the test instead of crashing it.
    ASSERT_TRUE(today->currentTempLabel()->attributedText());
    EXPECT_EQ(today->currentTempLabel()->attributedText()->string(), "--");
    EXPECT_EQ(today->thermaraTempLabel()->text(), "Thermara®: --");
    EXPECT_EQ(today->weatherTextLabel()->text(), "--");
    ASSERT_TRUE(today->day1HighsLows()->attributedText());
    EXPECT_EQ(today->day1HighsLows()->attributedText()->string(), "--/--");
    EXPECT_EQ(today->day1Label()->text(), "Today");
    EXPECT_FALSE(today->weatherIconImageView()->image());
    EXPECT_FALSE(today->day1WeatherIconImageView()->image());
    EXPECT_TRUE(today->alertIconImageView()->isHidden());
    EXPECT_EQ(today->precipioWidgetView()->precipioSummaryLabel()->text(), "--");
    EXPECT_EQ(today->precipioWidgetView()->streetAddressLabel()->text(), "--");
    // The panel comes from its own nib and has to be placed inside the frame view the storyboard
    // keeps for it.
    EXPECT_TRUE(today->precipioWidgetView()->isDescendantOf(*today->precipioViewFrame()));

    // The system's update request is answered at once with new data.
    ASSERT_EQ(host->updateRequests().size(), 1u);
    EXPECT_EQ(host->updateRequests()[0].result, plat::WidgetUpdateResult::NewData);

    auto analytics = plat::Analytics::shared();
    // Checked before its id is read, and the setup must have happened as part of the launch.
    ASSERT_TRUE(analytics->defaultTracker());
    EXPECT_EQ(analytics->defaultTracker()->trackingId(), "UA-64051372-21");
    EXPECT_FALSE(analytics->trackUncaughtExceptions());
    EXPECT_EQ(analytics->dispatchInterval(), 60);
    auto views = hitsOfType("screenview");
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0].at("cd"), "Widget - Today with Precipio");

    // A refused lookup changes nothing.
    plat::RunLoop::main().runUntilIdle();
    EXPECT_EQ(today->locationLabel()->text(), "--");
    EXPECT_FALSE(today->currentLocation());
}

TEST_F(NBWidgetScreensTest, NimbrixShowsStoredDataAtOnceThenFetchesInOrderAndKeepsStoredAnswersOfFailedServices)
{
    // The shared transport is read first and wrapped, then replaced. This must happen before the
    // launch, or the first requests go unrecorded.
    auto recorder = std::make_shared<RecordingTransport>(plat::HTTPTransport::shared());
    plat::HTTPTransport::setShared(recorder);
    // Rain at minute 20 makes this forecast one that opens the panel row, once the lookup and
    // fetch are over.
    storeZurich(minuteForecast(plat::Date::now(), 20, "Light rain starting in 20 min"));
    launch(TodayViewController::StoryboardName);
    auto today = widget<TodayViewController>();
    ASSERT_TRUE(today);

    // First display, before any answer: the stored data.
    EXPECT_EQ(today->locationLabel()->text(), "Zurich");
    // Read without running the main loop again after the launch, so a value here can't be a
    // fetched one.
    EXPECT_EQ(today->currentTempLabel()->attributedText()->string(), "21°C");
    EXPECT_EQ(today->thermaraTempLabel()->text(), "Thermara®: 19°");
    EXPECT_EQ(today->weatherTextLabel()->text(), "Mostly Cloudy");
    EXPECT_EQ(today->weatherIconImageView()->image(), NBWeatherIconUtilities::imageForWeatherIcon(6));
    EXPECT_EQ(today->day1HighsLows()->attributedText()->string(), "24°/11°");
    EXPECT_EQ(today->day1WeatherIconImageView()->image(), NBWeatherIconUtilities::imageForWeatherIcon(2));
    EXPECT_FALSE(today->alertIconImageView()->isHidden());
    EXPECT_EQ(today->precipioWidgetView()->precipioSummaryLabel()->text(), "Light rain starting in 20 min");
    EXPECT_EQ(today->precipioWidgetView()->streetAddressLabel()->text(), "--") << "the first display leaves the panel's address";

    // From here on the fetch is over: everything checked below is a mix of fresh answers and the
    // stored ones that a failure left in place.
    settle();
    ASSERT_TRUE(today->currentLocation());
    auto paths = recorder->paths();
    // Guards the range below, which reaches the fifth entry. More requests may follow; only the
    // first five have a fixed order.
    ASSERT_GE(paths.size(), 5u);
    EXPECT_EQ(paths[0], "/locations/v1/cities/geoposition/search");
    // The search comes first because the other paths need its result, the key or the fix. After it
    // the order is minutes, conditions, days, alerts.
    EXPECT_EQ(std::vector(paths.begin() + 1, paths.begin() + 5),
        (std::vector<std::string> { "/forecasts/v1/minute/1minute", "/currentconditions/v1/316622", "/forecasts/v1/daily/10day/316622", "/alerts/v1/316622" }));
    // The answers are handled after their transfers end, the geocoding's on a queue of its own:
    // wait for the last of them.
    EXPECT_TRUE(runUntil([&] {
        // Both signs are needed, because alerts and geocoding finish independently. The stored
        // record has no placemark and its name is spelled "Zurich", so the "ü" can only come from
        // the geocoder.
        return today->alertIconImageView()->isHidden() && today->precipioWidgetView()->streetAddressLabel()->text() == "for Zürich";
    }, 20));
    // Conditions and days failed: their stored answers stay; the alerts came fresh (none).
    EXPECT_EQ(today->currentTempLabel()->attributedText()->string(), "21°C");
    // The daily request was sent and failed, yet the numbers stored before remain and are not
    // replaced by dashes.
    EXPECT_EQ(today->day1HighsLows()->attributedText()->string(), "24°/11°");
    EXPECT_TRUE(today->alertIconImageView()->isHidden());
    // The stored minute forecast is still current: the row opens with the fresh address.
    EXPECT_EQ(today->precipioVerticalHeightConstraint()->constant(), 60);
    EXPECT_EQ(today->precipioWidgetView()->streetAddressLabel()->text(), "for Zürich") << "the geocoder's name of the fix";
    // The line is dimmed in over time, so its final alpha is read only after the full fade.
    advance(TodayViewController::LineFadeDuration);
    EXPECT_DOUBLE_EQ(today->precipioLine()->alpha(), 0.25);
    // The widget has to ask its host for the extra 60 points itself; opening the row alone would
    // not make room for it.
    EXPECT_EQ(today->preferredContentSize().height, TodayViewController::ConditionsHeight + 60);
}

TEST_F(NBWidgetScreensTest, AStoredMinuteForecastIsShownOnlyWhileItIsCurrent)
{
    struct Case {
        const char* name;
        double startedAgo; // seconds before now of its first minute
        bool shown;
    };
    // Counts over all cases, because the fake lives for the whole test and its total of alert
    // requests keeps growing.
    int fetches = 0;
    for (auto [name, startedAgo, shown] : { Case { "just issued", 0, true }, Case { "30 min old", 30 * 60, true },
             Case { "31 min old", 31 * 60, false }, Case { "run out", 121 * 60, false } }) {
        SCOPED_TRACE(name);
        // Moves the first minute into the past and overwrites the record of the case before. The
        // limit lies between 30 and 31 minutes; 121 minutes puts the start beyond the two hours a
        // forecast covers.
        storeZurich(minuteForecast(plat::Date::fromTimeIntervalSince1970(plat::Date::now().timeIntervalSince1970() - startedAgo), 0, "Rain ending in 20 min"));
        launch(TodayViewController::StoryboardName);
        auto today = widget<TodayViewController>();
        ASSERT_TRUE(today);
        EXPECT_EQ(today->precipioWidgetView()->precipioSummaryLabel()->text(), shown ? "Rain ending in 20 min" : "--");
        settle(++fetches);
        // The fresh fetch failed: the stored forecast opens the row only while current. The minute
        // forecast's failure can land after the other answers, so wait for it.
        EXPECT_TRUE(runUntil([&] { return today->precipioVerticalHeightConstraint()->constant() == (shown ? 60 : 0); }, 20));
        // Repeats the awaited condition as a comparison, so that a failure reports the actual
        // height and not only that the wait ran out.
        EXPECT_EQ(today->precipioVerticalHeightConstraint()->constant(), shown ? 60 : 0);
        advance(TodayViewController::LineFadeDuration);
        EXPECT_DOUBLE_EQ(today->precipioLine()->alpha(), shown ? 0.25 : 0);
        // The widget must be gone before the next launch, so that the next case loads a new one
        // and reads the store again.
        host->tearDown();
        host.reset();
    }
}

TEST_F(NBWidgetScreensTest, NimbrixTemperaturesShowDashesInTheMissingPlaceAndNoUnitAfterThem)
{
    launch(TodayViewController::StoryboardName);
    auto today = widget<TodayViewController>();
    ASSERT_TRUE(today);
    struct Case {
        std::optional<double> high, low;
        const char* shown;
    };
    // The last case shows rounding: -0.4 becomes 0 without a minus sign, and -3.6 becomes -4. A
    // missing value gets dashes and no degree sign.
    for (auto [high, low, shown] : { Case { 24, 11, "24°/11°" }, Case { 24, std::nullopt, "24°/--" }, Case { std::nullopt, 11, "--/11°" },
             Case { std::nullopt, std::nullopt, "--/--" }, Case { -0.4, -3.6, "0°/-4°" } }) {
        SCOPED_TRACE(shown);
        auto summary = dailyForecast(high, low);
        // Passes the summary straight to the widget, so neither store nor network takes part. The
        // numbers are the whole input.
        today->configureForDailyForecast(&summary);
        const auto& text = *today->day1HighsLows()->attributedText();
        EXPECT_EQ(text.string(), shown);
        // The low, with its slash, is dimmed.
        auto slash = text.string().find('/');
        // The slash is searched for because its index moves: in "--/11°" it is 2, while in
        // "24°/11°" it is 4, as the degree sign takes two bytes in UTF-8. Text before it keeps the
        // label's own colour.
        EXPECT_FALSE(text.attributesAt(0).foregroundColor);
        EXPECT_EQ(text.attributesAt(slash).foregroundColor, plat::Color::fromWhite(1, 0.7));
    }
    today->configureForDailyForecast(nullptr);
    EXPECT_EQ(today->day1HighsLows()->attributedText()->string(), "--/--");
    // Without a summary the icon is removed as well, unlike an unknown icon number in the current
    // conditions further down.
    EXPECT_FALSE(today->day1WeatherIconImageView()->image());

    auto warm = currentConditions(21);
    today->configureForCurrentConditions(&warm);
    const auto& temperature = *today->currentTempLabel()->attributedText();
    EXPECT_EQ(temperature.string(), "21°C");
    // The last byte is the "C", so these are the attributes of the unit: a small font, raised by
    // 18 beside the large number.
    auto unit = temperature.attributesAt(temperature.string().size() - 1);
    ASSERT_TRUE(unit.font);
    EXPECT_EQ(unit.font->pointSize(), 10);
    EXPECT_EQ(unit.baselineOffset, 18);
    EXPECT_FALSE(temperature.attributesAt(0).baselineOffset) << "the number itself is not raised";

    // An icon number of 0 leaves the previous icon; a missing temperature has no unit.
    auto unknown = currentConditions(std::nullopt, 0, "");
    // Depends on the warm conditions configured above: their icon, number 6, must survive while
    // all three texts go back to dashes.
    today->configureForCurrentConditions(&unknown);
    EXPECT_EQ(today->currentTempLabel()->attributedText()->string(), "--");
    EXPECT_EQ(today->thermaraTempLabel()->text(), "Thermara®: --");
    EXPECT_EQ(today->weatherTextLabel()->text(), "--");
    EXPECT_EQ(today->weatherIconImageView()->image(), NBWeatherIconUtilities::imageForWeatherIcon(6));

    std::vector<NBAlert> none;
    auto two = alerts(2);
    // Alerts are shown first and then emptied, so the hidden icon at the end is a change and not
    // just the initial state.
    today->configureForAlerts(&two);
    EXPECT_FALSE(today->alertIconImageView()->isHidden());
    today->configureForAlerts(&none);
    EXPECT_TRUE(today->alertIconImageView()->isHidden());
}

// The order of the cases matters: rain after dry and after no forecast opens the row, and no
// forecast after rain closes it again. A null forecast therefore counts as dry.
TEST_F(NBWidgetScreensTest, NimbrixPanelRowOpensOnlyForPrecipitation)
{
    launch(TodayViewController::StoryboardName);
    auto today = widget<TodayViewController>();
    ASSERT_TRUE(today);
    auto rain = minuteForecast(plat::Date::now(), 20, "Light rain starting in 20 min");
    auto dry = minuteForecast(plat::Date::now(), std::nullopt, "No precipitation for at least 120 min");
    struct Case {
        const NBPrecipioForecast* forecast;
        double height;
        double lineAlpha;
    };
    for (auto [forecast, height, lineAlpha] : { Case { &dry, 0, 0 }, Case { &rain, 60, 0.25 }, Case { nullptr, 0, 0 }, Case { &rain, 60, 0.25 } }) {
        SCOPED_TRACE(height);
        today->configureForPrecipioView(forecast);
        // The height constant jumps to its end value at once, while the line takes its time.
        EXPECT_EQ(today->precipioVerticalHeightConstraint()->constant(), height);
        advance(0.2);
        // Reads the presentation layer, which holds the value on screen during an animation. After
        // 0.2 seconds it must still be away from the target, also in the first case, where the
        // line fades out.
        EXPECT_GT(std::abs(today->precipioLine()->layer()->presentationLayer()->opacity() - lineAlpha), 0.01) << "the line fades";
        advance(0.2);
        // 0.4 seconds have passed by now, and the fade must have reached exactly its target.
        EXPECT_DOUBLE_EQ(today->precipioLine()->alpha(), lineAlpha);
        // Applies the new constant to the frames; before this pass the heights below would still
        // be the old ones.
        plat::Window::layoutVisibleWindows();
        EXPECT_EQ(host->widgetFrame().size.height, TodayViewController::ConditionsHeight + height);
        EXPECT_EQ(today->precipioViewFrame()->frame().size.height, height);
    }
}

TEST_F(NBWidgetScreensTest, NimbrixButtonSendsOneEventBeforeOpeningTheAppAndThePanelNone)
{
    launch(TodayViewController::StoryboardName);
    auto today = widget<TodayViewController>();
    ASSERT_TRUE(today);
    // Each opened URL is stored with the number of events sent by that moment. This is how the
    // order of the two is tested, which the final totals can't show.
    std::vector<std::pair<std::string, std::size_t>> opened; // URL, events sent by then
    host->extensionContext()->setOnOpenURL([&](const std::string& url) { opened.emplace_back(url, hitsOfType("event").size()); });

    // A finger on the conditions, through the window's hit testing.
    plat::Point inside = { 200, host->widgetFrame().origin.y + 50 };
    // Opening a URL also prints a line. Capturing starts right before the touch, so the text
    // compared later holds only these two opens.
    testing::internal::CaptureStdout();
    host->window()->touchDown(inside);
    host->window()->touchUp(inside);
    // The panel has its own button, pressed here directly. It must open the minute forecast
    // without also triggering the widget's large button.
    today->precipioWidgetView()->button()->sendActionsForControlEvents(plat::ControlEventTouchUpInside);
    std::string printed = testing::internal::GetCapturedStdout();

    ASSERT_EQ(opened.size(), 2u);
    // A count of 1 means the event was already sent when the app was opened. For the panel's URL
    // it is still 1, the one from the first touch.
    EXPECT_EQ(opened[0], std::pair(std::string("NimbrixApp://currentLocation"), std::size_t(1)));
    EXPECT_EQ(opened[1], std::pair(std::string("NimbrixApp://precipio"), std::size_t(1))) << "the panel sends no event";
    EXPECT_EQ(printed, "open-url NimbrixApp://currentLocation\nopen-url NimbrixApp://precipio\n");
    auto events = hitsOfType("event");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].at("ec"), "ui_action");
    EXPECT_EQ(events[0].at("ea"), "button_press");
    EXPECT_EQ(events[0].at("el"), "Widget Tap - Landing Screen");
    // The event is sent without a value at all, not with a value of 0.
    EXPECT_FALSE(events[0].contains("ev"));
}

TEST_F(NBWidgetScreensTest, PrecipioFirstRunIsNinetyPointsOfDashes)
{
    // As in the other widget, the refusal has to be in place before loading starts the lookup.
    plat::LocationSimulator::shared().setAuthorizationAnswer(plat::AuthorizationStatus::Denied);
    launch(NBPrecipioTodayViewController::StoryboardName);
    auto precipio = widget<NBPrecipioTodayViewController>();
    ASSERT_TRUE(precipio);
    plat::RunLoop::main().runUntilIdle();
    EXPECT_EQ(precipio->locationLabel()->text(), "--");
    EXPECT_TRUE(precipio->alertIconImageView()->isHidden());
    EXPECT_EQ(precipio->precipioWidgetView()->streetAddressLabel()->text(), "--");
    EXPECT_EQ(precipio->precipioWidgetView()->precipioSummaryLabel()->text(), "--");
    EXPECT_EQ(precipio->precipioWidgetView()->precipioIconWidthConstraint()->constant(), 0);
    // The height stays at 90 without any data, since this widget has no row that opens and closes.
    EXPECT_EQ(host->widgetFrame().size.height, 90);
    ASSERT_EQ(host->updateRequests().size(), 1u);
    // Here it differs from the other widget, which reports new data at once.
    EXPECT_FALSE(host->updateRequests()[0].asked) << "it does not answer the update request";
    auto views = hitsOfType("screenview");
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0].at("cd"), "Widget - Precipio");

    // The panel fills the widget below the name, across its whole width.
    using A = plat::LayoutAttribute;
    const auto& constraints = precipio->panelConstraints();
    // Guards the indexes below. Entries 0 and 4 are read by position, so the order in which the
    // widget adds its constraints is part of what this test fixes.
    ASSERT_EQ(constraints.size(), 6u);
    auto panel = precipio->precipioWidgetView();
    EXPECT_EQ(constraints[0]->firstItem(), panel);
    EXPECT_EQ(constraints[0]->secondAttribute(), A::Bottom);
    EXPECT_EQ(constraints[4]->firstAttribute(), A::Height);
    EXPECT_EQ(constraints[4]->constant(), 90);
    for (const auto& constraint : constraints) {
        EXPECT_EQ(constraint->relation(), plat::LayoutRelation::Equal);
        EXPECT_EQ(constraint->multiplier(), 1);
    }
    // The frames confirm what the constraints describe: the panel begins where the name label ends
    // and reaches down to the widget's lower edge at 90.
    EXPECT_EQ(panel->frame().origin.y, precipio->locationLabel()->frame().origin.y + precipio->locationLabel()->frame().size.height);
    EXPECT_EQ(panel->frame().origin.y + panel->frame().size.height, 90);
    EXPECT_EQ(panel->frame().size.width, 320);
    EXPECT_EQ(panel->frame().origin.x, precipio->locationLabel()->frame().origin.x);
}

TEST_F(NBWidgetScreensTest, PrecipioLooksUpOncePerLoadAndKeepsItsPanelForDryWeather)
{
    // All dry on purpose: the other widget would close its row for this forecast, while this one
    // keeps the panel and shows the phrase without an icon.
    storeZurich(minuteForecast(plat::Date::now(), std::nullopt, "No precipitation for at least 120 min"));
    launch(NBPrecipioTodayViewController::StoryboardName);
    auto precipio = widget<NBPrecipioTodayViewController>();
    ASSERT_TRUE(precipio);
    EXPECT_EQ(precipio->locationLabel()->text(), "Zurich");
    // Together with the hidden icon after the fetch, this shows that stored alerts appear first
    // and the fresh answer replaces them.
    EXPECT_FALSE(precipio->alertIconImageView()->isHidden()) << "stored alerts";
    settle();
    // The answers are handled after their transfers end, the geocoding's on a queue of its own:
    // wait for the last of them.
    EXPECT_TRUE(runUntil([&] {
        // Alerts and geocoding end in no fixed order, so the wait asks for both.
        return precipio->alertIconImageView()->isHidden() && precipio->precipioWidgetView()->streetAddressLabel()->text() == "for Zürich";
    }, 20));
    EXPECT_EQ(service->positionSearches(), 1);
    ASSERT_TRUE(precipio->userLocation());
    EXPECT_EQ(precipio->precipioWidgetView()->streetAddressLabel()->text(), "for Zürich");
    EXPECT_EQ(precipio->precipioWidgetView()->precipioSummaryLabel()->text(), "No precipitation for at least 120 min");
    EXPECT_EQ(precipio->precipioWidgetView()->precipioIconWidthConstraint()->constant(), 0);
    EXPECT_TRUE(precipio->alertIconImageView()->isHidden()) << "fresh alerts: none";
    EXPECT_FALSE(precipio->precipioWidgetView()->isHidden());
    EXPECT_EQ(host->widgetFrame().size.height, 90);

    // Coming back shows the stored answers again, without a new lookup.
    plat::Application::shared().enterBackground();
    // Returning makes the widget appear again, which is seen by the second screen view below,
    // while the number of position searches must stay at 1.
    plat::Application::shared().enterForeground();
    // The first load already satisfies the count of one alert request, so this waits for the
    // network to be quiet and does not demand a new fetch.
    settle();
    EXPECT_EQ(service->positionSearches(), 1);
    EXPECT_EQ(hitsOfType("screenview").size(), 2u);
}

TEST_F(NBWidgetScreensTest, PrecipioPanelSendsItsEventBeforeOpeningTheMinuteForecast)
{
    launch(NBPrecipioTodayViewController::StoryboardName);
    auto precipio = widget<NBPrecipioTodayViewController>();
    ASSERT_TRUE(precipio);
    std::vector<std::pair<std::string, std::size_t>> opened;
    // Stores the number of events at the time of opening, so that the 1 expected below proves that
    // the event went out first.
    host->extensionContext()->setOnOpenURL([&](const std::string& url) { opened.emplace_back(url, hitsOfType("event").size()); });
    // 60 points below the widget's top lies on the panel, under the name label. The touch goes
    // through the window, so the panel's button must really be the view that is hit.
    plat::Point inside = { 160, host->widgetFrame().origin.y + 60 };
    testing::internal::CaptureStdout();
    host->window()->touchDown(inside);
    host->window()->touchUp(inside);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "open-url NimbrixApp://precipio\n");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], std::pair(std::string("NimbrixApp://precipio"), std::size_t(1)));
    auto events = hitsOfType("event");
    ASSERT_EQ(events.size(), 1u);
    // In this widget the panel does send an event, with a label of its own, whereas the same panel
    // inside the other widget sends none.
    EXPECT_EQ(events[0].at("el"), "Widget Tap - Precipio");
    EXPECT_EQ(events[0].at("ea"), "button_press");
}

}
