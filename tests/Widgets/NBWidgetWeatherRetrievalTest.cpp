// The widgets' shared retrieval on its own: what it reads of the store for what a widget asks, and
// that only the latest retrieval of a live object ever answers. The widgets' screens test shows
// what each widget makes of the answers.

#include "Widgets/NBWidgetWeatherRetrieval.h"

#include "NBKit/Services/NBAlertService.h"
#include "NBKit/Services/NBCurrentConditionsService.h"
#include "NBKit/Services/NBDailyForecastService.h"
#include "NBKit/Services/NBNetworkManager.h"
#include "NBKit/Services/NBPrecipioForecastService.h"
#include "tests/Widgets/WidgetsTestSupport.h"

using namespace veldrin::test;

namespace {

using RetrievalContents = NBWidgetWeatherRetrieval::Contents;
using RetrievedWeather = NBWidgetWeatherRetrieval::Weather;

// Seeds the store with expired answers for one location while the fake service stands ready to
// give different ones, so a test can tell a stored answer from a fresh one.
class NBWidgetWeatherRetrievalTest : public WidgetsTest {
protected:
    void SetUp() override
    {
        WidgetsTest::SetUp();
        service = std::make_unique<FakeWeatherLocations>();
        service->addPlace(Zurich, ZurichQuery);
        // The service reports no alerts while the store below holds two, so the length of the list
        // shows which of them answered.
        service->setAlertCount(Zurich.key, 0);
        zurich = std::make_shared<NBUserLocation>(userLocation(Zurich.key, Zurich.latitude, Zurich.longitude, true));
        // The minute forecast below is stored for this same fix, not for the slightly different
        // coordinates of the place itself.
        zurich->setPrecisionCoordinate(ZurichFix);
        // Two observations, the newer last; a current minute forecast; two alerts.
        store(*NBCurrentConditionsService::serviceWithLocationKey(Zurich.key, false),
            NBEntity::make(std::vector { currentConditions(19), currentConditions(21, 7, "Sunny") }));
        store(*NBDailyForecastService::serviceWithLocationKey(Zurich.key, 10), NBEntity::make(dailyForecast(24, 11)));
        store(*NBAlertService::serviceWithLocationKey(Zurich.key), NBEntity::make(alerts(2)));
        // Minute 0 is now and the forecast runs for 120 minutes, so it is still current when a
        // test reads it, even though its cache entry has expired.
        store(*NBPrecipioForecastService::serviceWithLocationCoordinate({ ZurichFix.latitude, ZurichFix.longitude }),
            NBEntity::make(minuteForecast(plat::Date::now(), 20, "Rain in 20 min")));
    }
    void TearDown() override
    {
        // The base teardown comes first, so the fake service outlives the host and the shared
        // state that it clears.
        WidgetsTest::TearDown();
        service.reset();
    }

    // Waits until no transfer of the data layer is left.
    void settleNetwork()
    {
        auto network = NBNetworkManager::sharedInstance();
        // All three counters must be zero at the same moment. A failed assertion leaves only this
        // helper, and the calling test carries on.
        ASSERT_TRUE(runUntil([&] {
            return network->numberOfExecutingRequests() == 0 && network->numberOfQueuedServices() == 0 && network->numberOfConnectionIDs() == 0;
        }, 20));
        // Lets work already queued on the main loop run, so callbacks have arrived before the
        // caller counts them.
        plat::RunLoop::main().runUntilIdle();
    }

    std::unique_ptr<FakeWeatherLocations> service;
    std::shared_ptr<NBUserLocation> zurich;
};

TEST_F(NBWidgetWeatherRetrievalTest, StoredWeatherHoldsWhatTheWidgetAsksForOfALocationWithAKey)
{
    const RetrievalContents everything { .currentConditions = true, .dailyForecastDays = 10 };
    auto keyless = std::make_shared<NBUserLocation>();
    struct Case {
        const char* name;
        RetrievalContents contents;
        const NBUserLocation* location;
        // Expected of the two parts that the contents switch on. The second row leaves them out
        // and must get null for both.
        bool hasConditionsAndDays;
        // Expected of the two parts that come with any contents, as long as the location has a
        // key.
        bool hasAlertsAndMinutes;
    } cases[] = {
        { "everything", everything, zurich.get(), true, true },
        { "the minute forecast and the alerts only", {}, zurich.get(), false, true },
        { "a location without a key", everything, keyless.get(), false, false },
        { "no location", everything, nullptr, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own retrieval and reads the result at once, without running the main
        // loop.
        RetrievedWeather weather = NBWidgetWeatherRetrieval::create(c.contents)->storedWeather(c.location);
        EXPECT_EQ(weather.currentConditions != nullptr, c.hasConditionsAndDays);
        EXPECT_EQ(weather.forecastSummary != nullptr, c.hasConditionsAndDays);
        EXPECT_EQ(weather.alerts != nullptr, c.hasAlertsAndMinutes);
        EXPECT_EQ(weather.precipioForecast != nullptr, c.hasAlertsAndMinutes);
        if (weather.currentConditions) {
            // The older observation says "Mostly Cloudy", so taking the first entry instead of the
            // last would fail here.
            EXPECT_EQ(weather.currentConditions->weatherText(), "Sunny") << "the newest observation";
        }
        if (weather.alerts) {
            EXPECT_EQ(weather.alerts->size(), 2u);
        }
    }
}

TEST_F(NBWidgetWeatherRetrievalTest, OnlyTheLatestRetrievalOfALiveObjectAnswers)
{
    auto retrieval = NBWidgetWeatherRetrieval::create({});
    int replaced = 0, answered = 0;
    std::optional<RetrievedWeather> weather;
    // Replaced by the next call before the main loop turns, so this callback must never run.
    retrieval->retrieve(zurich, [&](const RetrievedWeather&) { ++replaced; });
    retrieval->retrieve(zurich, [&](const RetrievedWeather& got) {
        ++answered;
        weather = got;
    });
    ASSERT_TRUE(runUntil([&] { return answered > 0; }, 20));
    // Going on after the first answer gives a second one, or one from the replaced retrieval, the
    // chance to show up in the counts.
    settleNetwork();
    EXPECT_EQ(replaced, 0);
    EXPECT_EQ(answered, 1);
    ASSERT_TRUE(weather->alerts);
    // An empty list is still an answer, which is why the pointer is checked for non-null first.
    EXPECT_TRUE(weather->alerts->empty()) << "the fresh answer, not the two stored alerts";
    ASSERT_TRUE(weather->precipioForecast) << "the failed minute call falls back to the current stored forecast";
    EXPECT_FALSE(weather->currentConditions) << "not asked for";

    // A location without a key starts nothing; a retrieval whose object ends answers never.
    int late = 0;
    retrieval->retrieve(std::make_shared<NBUserLocation>(), [&](const RetrievedWeather&) { ++late; });
    // No queue is left after the keyless call, not even one from the retrieval that answered
    // before.
    EXPECT_FALSE(retrieval->serviceQueue());
    retrieval->retrieve(zurich, [&](const RetrievedWeather&) { ++late; });
    // Proves that work is under way before the object goes. Without it, a count of zero below
    // would say nothing about ending a retrieval.
    ASSERT_TRUE(retrieval->serviceQueue());
    retrieval.reset();
    // The transfers get time to finish while `late`, which the callbacks capture by reference, is
    // still in scope.
    settleNetwork();
    EXPECT_EQ(late, 0);
}

}
