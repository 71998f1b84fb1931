// The ad scheduler, its targeting, the revenue-share decision, the scroll listeners and the
// presentation listener's reactions, on the manual clock. The ad client sends nothing here (no
// request address): what a request would carry is read back from the client's pairs.

#include "NecessaryEvils/Ads/NBAdController.h"
#include "NecessaryEvils/Ads/NBAdMetadata.h"
#include "NecessaryEvils/Ads/NBAdScrollListenerDelegate.h"
#include "NecessaryEvils/Ads/NBPrecipioRevenueSharingController.h"

#include "AppShell/Navigation/NBLocationManagementController.h"
#include "AppShell/Presentation/NBAnalyticsReporting.h"
#include "AppShell/Presentation/NBGenericPagingViewController.h"
#include "AppShell/Presentation/NBPrecipioOverlayViewController.h"
#include "AppShell/Presentation/NBPresentationListenerController.h"
#include "AppShell/Strips/NBScrollListenerController.h"
#include "AppShell/Strips/NBWeatherStripViewController.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "NBKit/Cache/NBGenericArchiveDAO.h"
#include "NBKit/Model/NBCurrentConditions.h"
#include "NBKit/Model/NBForecastSummary.h"
#include "NBKit/Model/NBPrecipioForecast.h"
#include "NBKit/Model/NBPrecipioMinute.h"
#include "NBKit/Services/NBCurrentConditionsService.h"
#include "NBKit/Services/NBDailyForecastService.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Services/AdClient.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/Window.h"
#include "ViewControllers/ForecastCards/Alerts/NBAlertsViewControllerDataSource.h"
#include "ViewControllers/ForecastCards/Daily/NBDailyForecastViewController.h"
#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsViewController.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastViewController.h"
#include "ViewControllers/ForecastCards/Landing/NBLandingScreenViewController.h"
#include "ViewControllers/ForecastCards/LookingAhead/NBLFSOverlayViewControllerDataSource.h"
#include "tests/AppShell/AppShellTest.h"
#include "tests/AppShell/Strips/NBStripTestSupport.h"

#include <cstdlib>

using namespace veldrin::test;

namespace ads_test {

using Pairs = plat::AdClient::Pairs;

// What the shell's listeners asked the scheduler for.
struct RecordingAds final : NBAdRequesting {
    // Holds the screen by shared pointer, so a recorded call can still be compared after the code
    // under test has let go of it.
    struct Call {
        int type;
        std::shared_ptr<plat::ViewController> screen;
    };
    std::vector<Call> calls;
    void getNewAdWithPrecipioRevenueShareType(int type, const std::shared_ptr<plat::ViewController>& screen) override
    {
        calls.push_back({ type, screen });
    }
};

// Answers with a settable type and counts the questions. The default 3 differs from the type 1
// that listeners use without asking, so a test can tell where a type came from.
struct FixedSharing final : NBPrecipioRevenueSharing {
    int type { 3 };
    int asked { 0 };
    int determinePrecipioRevenueSharingType(NBStripViewController&) override { return ++asked, type; }
};

struct RecordingTracker final : NBAnalyticsReporting {
    // Bare addresses, good for comparing alone: the test must keep the screens alive, or a new
    // object could turn up at an old address.
    std::vector<const plat::ViewController*> screens;
    void captureScreenViewForViewController(const plat::ViewController& screen) override { screens.push_back(&screen); }
    void setupDefaults() override { }
    void locationListVisibilityChanged() override { }
    void skippedFirstLaunchTutorialAtPage(int) override { }
    void affiliateBrandingTapped() override { }
    void contactSupportPressed() override { }
    void rateAppTapped() override { }
    void tourTapped() override { }
    void shareTapped() override { }
};

// An overlay of the minute-precipitation kind, as the shell knows it.
struct MinuteOverlay final : NBPrecipioOverlayViewController {
    void updateForNewUserLocation(std::shared_ptr<NBUserLocation>) override { }
};

// Dry and wet forecasts both have one default minute; the phrase is the sole difference. The
// sharing test expects type 3 with the phrase and type 2 without it.
std::shared_ptr<NBPrecipioForecast> minuteForecast(bool wet)
{
    auto forecast = std::make_shared<NBPrecipioForecast>();
    forecast->setIntervals({ NBPrecipioMinute {} });
    if (wet)
        forecast->setPhrase("Rain starting in 10 min");
    return forecast;
}

// A landing card above plain test cards.
class LandingSource final : public NBStripViewControllerDataSource {
public:
    std::shared_ptr<plat::ViewController> landing;
    std::vector<std::shared_ptr<NBStripTestCard>> cards;
    // Index 0 is the landing card and the plain cards follow shifted by one. With four cards,
    // index 1 gives cards[0], index 4 gives cards[3], and index 5 gives null, as there is no card
    // left.
    std::shared_ptr<plat::ViewController> viewControllerAtIndex(NBStripViewController&, std::size_t index) override
    {
        if (index == 0)
            return landing;
        return index - 1 < cards.size() ? cards[index - 1] : nullptr;
    }
    bool stripViewControllerShouldLoadViewsImmediately(NBStripViewController&) override { return true; }
};

// A fresh ad client for each test, without a request address, and a card strip with a landing
// card of a covered place in a window.
class AdsTest : public AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        plat::AdClient::resetShared();
        ::setenv("VELDRIN_AD_REQUEST_URL", "", 1);
        // The order counts: the first entry, de-CH, is what the "lang" pair and the metadata
        // description are expected to carry.
        plat::Locale::setPreferredLanguages({ "de-CH", "en" });
    }
    // Undoes SetUp, with the base class last. The window is null in tests that build no strip,
    // hence the check. The client is reset after the variables are gone, so no client configured
    // from them is left for the next test.
    void TearDown() override
    {
        if (window)
            window->setRootViewController(nullptr);
        window.reset();
        ::unsetenv("VELDRIN_AD_REQUEST_URL");
        ::unsetenv("VELDRIN_USAGE_REPORTING");
        plat::Locale::resetConfiguration();
        plat::AdClient::resetShared();
        AppShellTest::TearDown();
    }

    // Builds a landing card for the country and forecast, puts it above four plain cards and shows
    // the strip in a window. It fills source, strip and window, and a second call replaces all
    // three, so a test must read the members again afterwards. The landing card is returned for
    // comparing and measuring.
    std::shared_ptr<NBLandingScreenViewController> makeCardStrip(const char* country, std::shared_ptr<const NBPrecipioForecast> forecast)
    {
        auto location = std::make_shared<NBUserLocation>();
        location->setLocation(makeLocation("1001", 40.7, -74.0, country));
        auto landing = NBStripViewCellViewController::create<NBLandingScreenViewController>(nullptr, nullptr, {}, location);
        // Called for its effect alone: the view is loaded before the forecast is handed to the
        // card.
        landing->view();
        landing->configureViewForPrecipioForecast(std::move(forecast));
        source = std::make_shared<LandingSource>();
        source->landing = landing;
        // Makes the cards "A" to "D", one letter each.
        for (char name = 'A'; name < 'A' + 4; ++name)
            source->cards.push_back(NBStripTestCard::create(std::string(1, name), 250));
        strip = NBStripViewController::create();
        strip->setDataSource(source);
        window = plat::Window::create({ 0, 0, 320, 568 });
        window->setRootViewController(strip);
        window->makeKeyAndVisible();
        // The first layout pass gives the strip its size before it loads cards. The second, after
        // reloadData, places the loaded cards, whose frames the sharing test converts and scrolls
        // by.
        plat::Window::layoutVisibleWindows();
        strip->reloadData();
        plat::Window::layoutVisibleWindows();
        return landing;
    }

    std::shared_ptr<LandingSource> source;
    std::shared_ptr<NBStripViewController> strip;
    std::shared_ptr<plat::Window> window;
};

}

using ads_test::Pairs;

class NBAdControllerTest : public ads_test::AdsTest { };

TEST_F(NBAdControllerTest, ConfiguresTheClientOnceFromTheSettings)
{
    ::setenv("VELDRIN_AD_PAIR_MYNBX", "houseOnly", 1);
    // The variable is set just while create() runs. Finding houseOnly among the pairs afterwards
    // shows that the setting is read at creation and kept.
    auto ads = NBAdController::create();
    ::unsetenv("VELDRIN_AD_PAIR_MYNBX");
    const auto& client = ads->adManager();
    ASSERT_EQ(client, plat::AdClient::sharedManager());
    EXPECT_FALSE(client->debugLogging());
    EXPECT_EQ(client->refreshInterval(), 0.0);
    EXPECT_EQ(client->partnerId(), "91573");
    EXPECT_FALSE(client->isTestMode());
    EXPECT_TRUE(client->isUserGestureRequired());
    EXPECT_TRUE(client->areRequestsEnabled());
    // Compares the whole list, so an additional pair fails too. Four pairs exist at creation; the
    // ones for place, weather, section and type join with the first ad call.
    EXPECT_EQ(client->targeting(),
        (Pairs { { "partner", "iphoneapp7.0" }, { "adtestkey", "none" }, { "mynbx", "houseOnly" }, { "appversion", "iOS1.0" } }));
    // Starting as answered, with the last call in the distant past, lets the first request through
    // whenever it comes.
    EXPECT_TRUE(ads->received());
    EXPECT_EQ(ads->lastAdCall(), plat::Date::distantPast());

    // The default address is the weather service's; opting out of usage reporting stops requests.
    ::unsetenv("VELDRIN_AD_REQUEST_URL");
    ::setenv("VELDRIN_USAGE_REPORTING", "off", 1);
    // The first client has already taken its settings. Without a reset the second scheduler would
    // share it and the changed variables would have no effect.
    plat::AdClient::resetShared();
    auto quiet = NBAdController::create();
    // Checks the path alone and leaves host and port of the address open.
    EXPECT_TRUE(quiet->adManager()->requestURL().ends_with("/upsteed/wap/adrequest"));
    EXPECT_FALSE(quiet->adManager()->areRequestsEnabled());
}

TEST_F(NBAdControllerTest, ThrottlesByTheLastAnswerAndTheLastRequest)
{
    auto ads = NBAdController::create();
    // One call to the scheduler: "at" is in seconds from the start of the test and not from the
    // row before, "answerFirst" says whether the previous request gets its answer just before the
    // call, and "goesOut" is the expected decision.
    struct Step {
        double at;
        bool answerFirst;
        bool goesOut;
    };
    const Step steps[] = {
        { 0.0, false, true },   // the first after launch
        { 1.0, false, false },  // unanswered and young
        { 2.5, true, true },    // answered, 2.5 s after the last
        { 4.0, true, false },   // answered, but only 1.5 s after the last
        { 4.6, true, true },    // answered, 2.1 s after the last
        { 14.5, false, false }, // unanswered, 9.9 s
        { 14.7, false, true },  // unanswered, 10.1 s: the request before is given up
    };
    double now = 0;
    // All rows share one scheduler, so each depends on those before it and new rows must keep the
    // times rising. Ages count from the last request that went out: the row at 4.0 is measured
    // from 2.5, which gives 1.5 s, and the row at 14.5 from 4.6, which gives 9.9 s.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.at);
        advance(step.at - now);
        now = step.at;
        if (step.answerFirst)
            ads->setReceived(true);
        plat::Date before = ads->lastAdCall();
        ads->getNewAd();
        // The time of the last call moves only when a request goes out. A call held back leaves it
        // alone, so repeated calls do not push the next request further away.
        EXPECT_EQ(ads->lastAdCall() != before, step.goesOut);
        // A request that goes out clears the flag, and one held back leaves it as it was. At 4.0
        // it stays true, because the answer came and nothing followed; at 1.0 it stays false,
        // because the first request is still open.
        EXPECT_EQ(ads->received(), !step.goesOut && step.answerFirst);
    }
}

TEST_F(NBAdControllerTest, TargetsTheGPSLocationBeforeTheActiveOneWithCoarseCoordinates)
{
    auto locations = NBUserLocationsController::create();
    auto ads = NBAdController::create();
    ads->setUserlocationsController(locations);
    const auto& client = ads->adManager();

    // Nothing known: every value is its default word; "lang" is the first preferred language.
    ads->getNewAdWithPrecipioRevenueShareType(1, nullptr);
    // The four pairs from creation come first, then twelve from the metadata, then the type passed
    // in, 17 in all. Most default words are the key plus "Default", but "lng" has longDefault and
    // "latlontype" has a word all in lower case, and the match is exact.
    Pairs expected { { "partner", "iphoneapp7.0" }, { "adtestkey", "none" }, { "mynbx", "mynbxDefault" }, { "appversion", "iOS1.0" },
        { "country", "countryDefault" }, { "state", "stateDefault" }, { "city", "cityDefault" }, { "zip", "zipDefault" },
        { "lat", "latDefault" }, { "lng", "longDefault" }, { "lang", "de-CH" }, { "cuwx", "cuwxDefault" }, { "cuhi", "cuhiDefault" },
        { "fc1wx", "fc1wxDefault" }, { "section", "sectionDefault" }, { "latlontype", "latlontypedefault" }, { "brisquel", "1" } };
    EXPECT_EQ(client->targeting(), expected);
    EXPECT_EQ(client->postalCode(), "zipDefault") << "the request's postal-code field says what the zip pair says";

    // A saved active location with stored weather, then the GPS location, which wins.
    auto saved = std::make_shared<NBUserLocation>();
    // The coordinates are chosen so that rounding shows: 40.01496 must come out as 40.01 and
    // -105.27055 as -105.27.
    auto place = makeLocation("2002", 40.01496, -105.27055, "US", "CO");
    place.setPrimaryPostalCode("80302");
    saved->setLocation(place);
    locations->setActiveUserLocation(saved);
    NBCurrentConditions now;
    now.setWeatherIcon(7);
    NBWeatherMeasurements temperature;
    NBMeasurement fahrenheit;
    fahrenheit.setValue(71.5);
    temperature.setImperial(fahrenheit);
    now.setTemperature(temperature);
    // Writes the conditions straight into the service's store under the service's own cache id.
    // The metadata can then find them by the location key, with no request to answer.
    auto conditions = NBCurrentConditionsService::serviceWithLocationKey("2002", false);
    conditions->dao()->create(NBEntity::make(std::vector<NBCurrentConditions> { now }), conditions->cacheId());
    NBForecastSummary summary;
    NBDailyForecast day;
    NBHalfDayForecast half;
    // Only the day half of the first day gets an icon, so the 12 expected for "fc1wx" can come
    // from nowhere else.
    half.setWeatherIcon(12);
    day.setDay(half);
    summary.setDailyForecasts({ day });
    auto daily = NBDailyForecastService::serviceWithLocationKey("2002", 25);
    daily->dao()->create(NBEntity::make(summary), daily->cacheId());

    auto card = NBStripViewCellViewController::create<NBDailyForecastViewController>(nullptr, nullptr, {}, saved);
    // Both steps are needed to get past the throttle. The first request was not answered here, and
    // at 3 s it is too young to be given up, so without setReceived the call would be held back.
    advance(3);
    ads->setReceived(true);
    ads->getNewAdWithPrecipioRevenueShareType(3, card);
    // A missing key reads as "?", which matches no expected value and keeps the failure message
    // readable.
    auto value = [&](const char* key) { return client->targetingValue(key).value_or("?"); };
    EXPECT_EQ(value("country"), "US");
    EXPECT_EQ(value("state"), "CO");
    // The city pair is expected to carry the text the place was made with as its first argument,
    // 2002, and not a readable name.
    EXPECT_EQ(value("city"), "2002");
    EXPECT_EQ(value("zip"), "80302");
    EXPECT_EQ(client->postalCode(), "80302");
    EXPECT_EQ(value("lat"), "40.01");
    EXPECT_EQ(value("lng"), "-105.27");
    EXPECT_EQ(value("cuwx"), "7");
    EXPECT_EQ(value("cuhi"), "71.5");
    EXPECT_EQ(value("fc1wx"), "12");
    EXPECT_EQ(value("section"), "daily");
    // The saved place counts as "weather", while the one made below with true as its last argument
    // counts as "physical".
    EXPECT_EQ(value("latlontype"), "weather");
    EXPECT_EQ(value("brisquel"), "3");
    EXPECT_EQ(client->targeting().size(), expected.size()) << "a key set again keeps its place";

    auto gps = std::make_shared<NBUserLocation>(userLocation("3003", 47.376888, 8.541694, true));
    // The active location stays set, so the change to 3003 shows which of the two is preferred.
    // The latitude also shows rounding upwards: 47.376888 becomes 47.38.
    locations->setCurrentGeoLocation(gps);
    advance(3);
    ads->setReceived(true);
    ads->getNewAd();
    EXPECT_EQ(value("city"), "3003");
    EXPECT_EQ(value("lat"), "47.38");
    EXPECT_EQ(value("lng"), "8.54");
    EXPECT_EQ(value("latlontype"), "physical");
    EXPECT_EQ(value("cuwx"), "cuwxDefault") << "nothing stored for the GPS place, nothing fetched";
}

class NBAdMetadataTest : public ads_test::AdsTest { };

TEST_F(NBAdMetadataTest, SectionsByExactClassAndTheRulesByKind)
{
    auto location = std::make_shared<NBUserLocation>();
    location->setLocation(makeLocation("1001"));
    // The pointer argument is a mere type tag: callers pass a null pointer cast to the wanted
    // class, from which Card is deduced, and it is not read.
    auto card = [&]<class Card>(Card*) -> std::shared_ptr<plat::ViewController> {
        return NBStripViewCellViewController::create<Card>(nullptr, nullptr, {}, location);
    };
    // Pagers are alike but for their data source, so a difference between their sections must come
    // from the kind of source.
    auto pager = [&](std::shared_ptr<NBLocationManagementController> dataSource) -> std::shared_ptr<plat::ViewController> {
        return NBGenericPagingViewController::create(NBStripViewController::create(), location, std::move(dataSource));
    };
    // The lambda returns the base type. The static cast back is valid because the card was created
    // as exactly this class, and nothing would check it at run time.
    auto hourlyGraph = std::static_pointer_cast<NBHourlyForecastViewController>(card(static_cast<NBHourlyForecastViewController*>(nullptr)));
    // Loads the card's view before its section is read; the hourly row of the table expects the
    // name that belongs to the graph.
    hourlyGraph->view();
    auto lfs = NBLFSOverlayViewControllerDataSource::create();
    auto alerts = NBAlertsViewControllerDataSource::create();

    struct Case {
        const char* name;
        std::shared_ptr<plat::ViewController> screen;
        const char* section;
    };
    const Case cases[] = {
        { "no screen", nullptr, "sectionDefault" },
        { "a screen not in the table", plat::ViewController::create(), "sectionDefault" },
        { "landing card", card(static_cast<NBLandingScreenViewController*>(nullptr)), "current" },
        { "daily card", card(static_cast<NBDailyForecastViewController*>(nullptr)), "daily" },
        { "minute overlay's own class is not the shell's", std::make_shared<ads_test::MinuteOverlay>(), "sectionDefault" },
        { "hourly card on its graph", hourlyGraph, "hourly-graph" },
        { "looking-ahead pager", pager(lfs), "looking-ahead" },
        { "alerts pager", pager(alerts), "alerts" },
        { "a pager of other pages", pager(NBLocationManagementController::create()), "looking-ahdead" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The metadata gets a bare pointer, null in the first row. The table owns the screens and
        // outlives the loop.
        NBAdMetadata metadata(location, c.screen.get());
        EXPECT_EQ(metadata.section(), c.section);
    }
    // Adding a screen to the table or removing one means changing this number, and a new screen
    // deserves a row above as well.
    EXPECT_EQ(NBAdMetadata::viewControllersToScreenNames().size(), 18u);
}

TEST_F(NBAdMetadataTest, CoordinatesGoOutRoundedToTwoDecimals)
{
    // The text has at most two decimals and no padding: 47.5 stays 47.5 and 0.004 becomes 0. A
    // small negative value such as -0.004 must lose its sign too and not appear as -0. A hundredth
    // of a degree of latitude is about 1.1 km.
    const std::pair<double, const char*> cases[] = {
        { 40.014986, "40.01" }, { -105.270546, "-105.27" }, { 0.004, "0" }, { -0.004, "0" }, { 47.5, "47.5" }, { 12.345, "12.35" },
    };
    for (const auto& [degrees, text] : cases)
        EXPECT_EQ(NBAdMetadata::coarseCoordinate(degrees), text) << degrees;

    auto location = std::make_shared<NBUserLocation>(userLocation("1001", 40.014986, -105.270546, true));
    // The full text is compared, so the names and order of the fields are fixed by this test. Here
    // the place has coordinates and a key but no country, state, postal code or stored weather,
    // which is why their default words appear.
    EXPECT_EQ(NBAdMetadata(location, nullptr).description(),
        "<NBAdMetadata: country: countryDefault; state: stateDefault; city: 1001; zip: zipDefault; latitude: 40.01; longitude: -105.27; "
        "language: de-CH; section: sectionDefault; currentWeatherIcon: cuwxDefault; currentTemperature: cuhiDefault; "
        "dayOneForecastWeatherIcon: fc1wxDefault; locationType: physical;>");
}

class NBPrecipioRevenueSharingControllerTest : public ads_test::AdsTest { };

// Type 3 stands for a button in sight with rain coming, 2 for one with a dry forecast, and 1 for
// the rest: no forecast yet, a country not covered, a button scrolled away or covered, or no
// landing card.
TEST_F(NBPrecipioRevenueSharingControllerTest, TheTypeFollowsTheMinuteButtonInSight)
{
    struct Case {
        const char* name;
        const char* country;
        std::shared_ptr<NBPrecipioForecast> forecast;
        int type;
    };
    const Case cases[] = {
        { "rain coming", "US", ads_test::minuteForecast(true), 3 },
        { "all dry", "US", ads_test::minuteForecast(false), 2 },
        { "not loaded yet", "US", nullptr, 1 },
        { "a place the product does not cover", "CH", ads_test::minuteForecast(true), 1 },
    };
    auto sharing = NBPrecipioRevenueSharingController::create();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the strip for each row while the sharing controller stays the same, so its
        // answer must come from the strip it is given and not from an earlier one.
        makeCardStrip(c.country, c.forecast);
        EXPECT_EQ(sharing->determinePrecipioRevenueSharingType(*strip), c.type);
    }

    // Scrolled so that the button shows only in the strip's top 30 points: in sight without a
    // location bar, hidden under a 64-point bar.
    auto landing = makeCardStrip("US", ads_test::minuteForecast(true));
    auto button = landing->precipioButton();
    // A view's frame is in its superview's coordinates, so the conversion starts there. The result
    // is in the scroll view's content coordinates, the ones a content offset is measured in.
    plat::Rect frame = button->superview()->convertRectTo(button->frame(), strip->scrollView().get());
    // Puts the button's lower edge 30 points below the top of the visible part. A button at y 200
    // with height 44 would give an offset of 214, and its lower edge, at 244, would show at 30.
    strip->scrollView()->setContentOffset({ 0, frame.origin.y + frame.size.height - 30 });
    EXPECT_EQ(sharing->determinePrecipioRevenueSharingType(*strip), 3);
    auto bar = plat::ViewController::create();
    // The bar covers the points from 0 to 64, and so the whole remaining strip of 30 points.
    bar->view()->setFrame({ 0, 0, 320, 64 });
    sharing->setLocationBarViewController(bar);
    EXPECT_EQ(sharing->determinePrecipioRevenueSharingType(*strip), 1);

    // A strip without a landing card.
    source->landing = source->cards.front();
    strip->reloadData();
    EXPECT_EQ(sharing->determinePrecipioRevenueSharingType(*strip), 1);
}

class NBAdScrollListenerDelegateTest : public ads_test::AdsTest {
protected:
    void SetUp() override
    {
        AdsTest::SetUp();
        ads = std::make_shared<ads_test::RecordingAds>();
        sharing = std::make_shared<ads_test::FixedSharing>();
    }
    // Wires a listener to the two recording doubles. The seconds are the wait between the end of a
    // drag and the request: 2 for the card strip's test, 0 for the page strip's.
    std::shared_ptr<NBAdScrollListenerDelegate> makeListener(int seconds)
    {
        auto listener = NBAdScrollListenerDelegate::create(seconds);
        listener->setAdController(ads);
        listener->setPrecipioRevenueSharingController(sharing);
        return listener;
    }
    std::shared_ptr<ads_test::RecordingAds> ads;
    std::shared_ptr<ads_test::FixedSharing> sharing;
};

TEST_F(NBAdScrollListenerDelegateTest, AsksTwoSecondsAfterACardDragUnlessCancelled)
{
    auto landing = makeCardStrip("US", ads_test::minuteForecast(true));
    auto listener = makeListener(2);
    // Events go in through the fan-out controller and not straight to the listener, so passing
    // them on is tested along with the reaction.
    auto fanOut = NBScrollListenerController::create({ listener });

    fanOut->didEndDraggingAt(*strip, { 0, 0 }, false);
    // Stops just short of the 2 s; the further 0.1 s then reaches the limit exactly, where the
    // request must already be made.
    advance(1.9);
    EXPECT_TRUE(ads->calls.empty());
    advance(0.1);
    ASSERT_EQ(ads->calls.size(), 1u);
    // The 3 is the fixed answer of the sharing double, so the listener has asked it and not used
    // its own type 1.
    EXPECT_EQ(ads->calls[0].type, 3);
    EXPECT_EQ(ads->calls[0].screen, landing) << "the first card on display";

    // A new drag within the 2 s, or the background, cancels; a drag movement resets the type.
    fanOut->didEndDraggingAt(*strip, { 0, 0 }, false);
    advance(1);
    // Comes 1 s into the wait, while the request is still pending, and so must both cancel it and
    // forget the type and screen gathered for it.
    fanOut->didScrollToContentOffset(*strip, { 0, 10 }, NBStripScrollDirection {});
    EXPECT_FALSE(listener->isRequestPending());
    EXPECT_EQ(listener->precipioRevenueShareType(), 1);
    EXPECT_FALSE(listener->onScreenViewController());
    fanOut->didEndDraggingAt(*strip, { 0, 0 }, false);
    advance(1);
    plat::NotificationCenter::defaultCenter().post(plat::Application::DidEnterBackgroundNotification);
    // Goes well beyond the 2 s, so either of the two cancelled requests would have shown up by
    // now. The count of one is still the call from the first part.
    advance(5);
    EXPECT_EQ(ads->calls.size(), 1u);
}

TEST_F(NBAdScrollListenerDelegateTest, APageStripAsksAtOnceForItsLastPage)
{
    makeCardStrip("US", ads_test::minuteForecast(false));
    // Keeps the card strip at hand under its own name, since the test goes on to work with a
    // second, horizontal strip of pages.
    auto cardStrip = strip;
    auto location = std::make_shared<NBUserLocation>();
    location->setLocation(makeLocation("1001", 40.7, -74.0, "US"));
    auto page = NBWeatherStripViewController::create({ .stripViewController = cardStrip }, location);
    // The page took its strip over; the test's cards stay.
    cardStrip->setDataSource(source);
    cardStrip->reloadData();

    // Pages of an overlay pager: type 1, no card, on the next pass of the run loop.
    auto pages = std::make_shared<NBStripTestDataSource>();
    pages->cards.push_back(NBStripTestCard::create("P", 320));
    auto pager = NBStripViewController::create();
    pager->setLayoutDirectionType(NBStripViewController::LayoutDirectionHorizontal);
    pager->setDataSource(pages);
    // A second window, because the fixture's own already holds the card strip.
    auto host = plat::Window::create({ 0, 0, 320, 568 });
    host->setRootViewController(pager);
    host->makeKeyAndVisible();
    plat::Window::layoutVisibleWindows();
    pager->reloadData();
    auto listener = makeListener(0);
    auto fanOut = NBScrollListenerController::create({ listener });
    fanOut->didScrollToContentOffset(*pager, { 10, 0 }, NBStripScrollDirection {});
    fanOut->didEndDraggingAt(*pager, { 0, 0 }, false);
    // Even with a wait of 0 s nothing is asked inside the drag call itself; the request comes when
    // the clock next runs, here through advance(0).
    EXPECT_TRUE(ads->calls.empty());
    advance(0);
    ASSERT_EQ(ads->calls.size(), 1u);
    EXPECT_EQ(ads->calls[0].type, 1);
    EXPECT_FALSE(ads->calls[0].screen);
    // The sharing double was not asked at all. Its answer would have been 3, so the type 1 above
    // is the listener's own.
    EXPECT_EQ(sharing->asked, 0);

    // A location page: the type and first card of its card strip.
    struct PageSource final : NBStripViewControllerDataSource {
        std::shared_ptr<plat::ViewController> page;
        std::shared_ptr<plat::ViewController> viewControllerAtIndex(NBStripViewController&, std::size_t index) override
        {
            return index == 0 ? page : nullptr;
        }
        bool stripViewControllerShouldLoadViewsImmediately(NBStripViewController&) override { return true; }
    };
    auto locationPages = std::make_shared<PageSource>();
    locationPages->page = page;
    pager->setDataSource(locationPages);
    pager->reloadData();
    // Makes sure the page is on display before the drag, since the listener looks for it among the
    // strip's presented controllers.
    ASSERT_FALSE(pager->presentedControllers().empty());
    // Differs from the listener's own 1 and from the double's default 3, so a recorded 2 can come
    // only from asking the double this time.
    sharing->type = 2;
    fanOut->didEndDraggingAt(*pager, { 0, 0 }, false);
    advance(0);
    ASSERT_EQ(ads->calls.size(), 2u);
    EXPECT_EQ(ads->calls[1].type, 2);
    EXPECT_EQ(sharing->asked, 1);
    // The screen is the landing card inside the page's strip, not the page that was dragged.
    EXPECT_EQ(ads->calls[1].screen, source->landing);
    // TearDown empties only the fixture's window, so this local one has to let go of its pager
    // here.
    host->setRootViewController(nullptr);
}

class NBPresentationListenerReactionsTest : public ads_test::AdsTest { };

TEST_F(NBPresentationListenerReactionsTest, AnOverlayComingAndGoingAsksForAds)
{
    // Supplies the page strip the reactions look at. It is null until the test sets it, which
    // makes the first dismissal the case without any location page.
    struct Host final : NBPresentationListenerController {
        std::shared_ptr<NBStripViewController> pages;
        std::shared_ptr<NBStripViewController> pageStripViewController() const override { return pages; }
    };
    auto host = std::make_shared<Host>();
    auto ads = std::make_shared<ads_test::RecordingAds>();
    auto sharing = std::make_shared<ads_test::FixedSharing>();
    auto tracker = std::make_shared<ads_test::RecordingTracker>();
    host->setAdController(ads);
    host->setPrecipioRevenueSharingController(sharing);
    host->setGoogleAnalyticsController(tracker);
    // The reactions take a presenter by reference, so one has to exist. This one does nothing and
    // its stack stays empty, so what is recorded comes from the host alone.
    struct NoPresenter final : NBPresentationController {
        std::vector<std::shared_ptr<NBPresentableViewController>> stack;
        void overlayViewController(std::shared_ptr<NBPresentableViewController>, int, unsigned, std::function<void()>) override { }
        void dismissViewController() override { }
        void dismissViewControllerWithManualCleanup() override { }
        void setDelegate(std::weak_ptr<NBPresentationControllerDelegate>) override { }
        void setBrandingView(std::weak_ptr<plat::View>) override { }
        void setAlertView(std::weak_ptr<plat::View>) override { }
        const std::vector<std::shared_ptr<NBPresentableViewController>>& presentedStack() const override { return stack; }
    } presenter;

    auto minute = std::make_shared<ads_test::MinuteOverlay>();
    auto other = std::make_shared<NBPresentableViewController>();
    host->presentationControllerWillOverlayViewController(presenter, minute);
    host->presentationControllerWillOverlayViewController(presenter, other);
    ASSERT_EQ(ads->calls.size(), 2u);
    // An overlay's type follows from its kind: 6 for a minute overlay, 1 for another. The sharing
    // double would have said 3, so it has no part in an overlay's coming.
    EXPECT_EQ(ads->calls[0].type, 6);
    EXPECT_EQ(ads->calls[0].screen, minute);
    EXPECT_EQ(ads->calls[1].type, 1);
    EXPECT_EQ(ads->calls[1].screen, other);
    // Both overlays are reported as screen views, in the order in which they came.
    EXPECT_EQ(tracker->screens, (std::vector<const plat::ViewController*> { minute.get(), other.get() }));

    // Going: nothing without a location page last in the page strip; with one, its strip's type.
    host->presentationControllerWillDismissViewController(presenter, other);
    EXPECT_EQ(ads->calls.size(), 2u);
    makeCardStrip("US", nullptr);
    auto location = std::make_shared<NBUserLocation>();
    location->setLocation(makeLocation("1001"));
    auto page = NBWeatherStripViewController::create({ .stripViewController = strip }, location);
    // Set again after the page was made with this strip, so that the test's cards fill it and not
    // the page's own.
    strip->setDataSource(source);
    strip->reloadData();
    struct PageSource final : NBStripViewControllerDataSource {
        std::shared_ptr<plat::ViewController> page;
        std::shared_ptr<plat::ViewController> viewControllerAtIndex(NBStripViewController&, std::size_t index) override
        {
            return index == 0 ? page : nullptr;
        }
        bool stripViewControllerShouldLoadViewsImmediately(NBStripViewController&) override { return true; }
    };
    auto pageSource = std::make_shared<PageSource>();
    pageSource->page = page;
    host->pages = NBStripViewController::create();
    host->pages->setLayoutDirectionType(NBStripViewController::LayoutDirectionHorizontal);
    host->pages->setDataSource(pageSource);
    auto pageWindow = plat::Window::create({ 0, 0, 320, 568 });
    pageWindow->setRootViewController(host->pages);
    pageWindow->makeKeyAndVisible();
    plat::Window::layoutVisibleWindows();
    // Has to run before the dismissal, so that the strip has its page on display when the host
    // looks for the last one.
    host->pages->reloadData();
    host->presentationControllerWillDismissViewController(presenter, minute);
    ASSERT_EQ(ads->calls.size(), 3u);
    // This time the type is the sharing double's 3, although a minute overlay is leaving: what
    // counts is the page that comes back into view, not the overlay's kind.
    EXPECT_EQ(ads->calls[2].type, 3);
    // Unlike the request after a drag, this one names no screen, although the page's strip has a
    // landing card.
    EXPECT_FALSE(ads->calls[2].screen);
    EXPECT_EQ(tracker->screens.size(), 2u) << "a dismissal is no screen view";
    pageWindow->setRootViewController(nullptr);
}
