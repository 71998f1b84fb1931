/*
 * Checks the concrete weather services: the address and cache id each one builds, how their
 * answers are parsed and stored, and what a reused search object reports. The first test compares
 * strings without sending anything, while the others go through the loopback server set up by the
 * fixture, with handlers that return canned bodies. Answers travel from server to parser to cache
 * to completion, so the tests look both at the completion's result and at what a new service
 * object reads back from the cache.
 */
#include "NBKit/Model/NBCurrentConditions.h"
#include "NBKit/Model/NBForecastSummary.h"
#include "NBKit/Model/NBHourlyForecast.h"
#include "NBKit/Model/NBPrecipioForecast.h"
#include "NBKit/Model/NBLocation.h"
#include "NBKit/Services/NBAlarmService.h"
#include "NBKit/Services/NBAlertService.h"
#include "NBKit/Services/NBCurrentConditionsService.h"
#include "NBKit/Services/NBDailyForecastService.h"
#include "NBKit/Services/NBHourlyForecastService.h"
#include "NBKit/Services/NBLocationSearchService.h"
#include "NBKit/Services/NBLocationService.h"
#include "NBKit/Services/NBPrecipioForecastService.h"
#include "tests/NBKit/Services/ServiceTestSupport.h"

#include <functional>
#include <mutex>

using namespace veldrin::test;

class NBWeatherServiceCatalogueTest : public ServiceTest { };

TEST_F(NBWeatherServiceCatalogueTest, EachServiceBuildsItsURLAndCacheId)
{
    // The base ends in a slash and the paths begin with one; the expected addresses have a single
    // slash, so the join has to drop the extra one.
    NBServiceSettings::setBaseURL("http://api.test/");
    // These parameters come first in each address, ahead of the service's own ones.
    const std::string key = std::string("apikey=") + NBServiceSettings::DefaultAPIKey + "&language=en";
    struct Case {
        const char* name;
        std::shared_ptr<NBNetworkService> service;
        std::string url;
        std::string cacheId;
    };
    // Builds a search in one expression for the table below. Type 0 gives the autocomplete path
    // and type 1 the full search, and the type also ends the cache id, so the same text searched
    // both ways has two entries.
    auto search = [](int type, std::string text) {
        auto service = NBLocationSearchService::serviceWithQueryType(type);
        service->setLocationName(std::move(text));
        return service;
    };
    // Text is percent-encoded in the address but stays raw in the cache id: "a&b=c" becomes
    // a%26b%3Dc, while the id is "a&b=c.1". The search by position rounds to two decimals, 47.6062
    // to 47.61, in both address and id, so nearby positions share an entry; the minute forecast
    // keeps all four decimals. Hour and day counts and the historical flag are part of the id,
    // which keeps answers of different lengths for one location apart.
    const std::vector<Case> cases = {
        { "hourly", NBHourlyForecastService::serviceWithLocationKey("12345", 72),
            "/forecasts/v1/hourly/72hour/12345?" + key + "&metric=true&details=true", "12345.72" },
        { "daily", NBDailyForecastService::serviceWithLocationKey("12345", 25),
            "/forecasts/v1/daily/25day/12345?" + key + "&metric=true&details=true", "12345.25" },
        { "current", NBCurrentConditionsService::serviceWithLocationKey("12345", false), "/currentconditions/v1/12345?" + key + "&details=true", "12345" },
        { "historical", NBCurrentConditionsService::serviceWithLocationKey("12345", true),
            "/currentconditions/v1/12345/historical?" + key + "&details=true", "12345_historical" },
        { "alerts", NBAlertService::serviceWithLocationKey("12345"), "/alerts/v1/12345?" + key + "&details=true", "12345" },
        { "alarms", NBAlarmService::serviceWithLocationKey("12345", 5), "/alarms/v1/5day/12345?" + key + "&details=true", "12345.5" },
        { "autocomplete", search(0, "san jose"), "/locations/v1/cities/autocomplete?" + key + "&q=san%20jose&details=true&alias=always", "san jose.0" },
        { "full search", search(1, "a&b=c"), "/locations/v1/cities/search?" + key + "&q=a%26b%3Dc&details=true&alias=always", "a&b=c.1" },
        { "location by key", NBLocationService::serviceWithLocationKey("12/34"), "/locations/v1/12%2F34?" + key + "&details=true", "12/34" },
        { "location by position", NBLocationService::serviceWithLocationCoordinate({ 47.6062, -122.3321 }),
            "/locations/v1/cities/geoposition/search?" + key + "&q=47.61%2C-122.33&details=true", "47.61,-122.33" },
        { "minute forecast", NBPrecipioForecastService::serviceWithLocationCoordinate({ 47.6062, -122.3321 }),
            "/forecasts/v1/minute/1minute?" + key + "&q=47.6062%2C-122.3321&details=true", "47.6062,-122.3321" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.service->requestURLString(), "http://api.test" + c.url);
        EXPECT_EQ(c.service->requestURL(), "http://api.test" + c.url);
        EXPECT_EQ(c.service->cacheId(), c.cacheId);
    }
    // Units follow the preference.
    NBUnitPreferences::sharedPreferences()->setUnitSystem(0);
    // The same hourly request had metric=true in the table above, so the flag is taken from the
    // preference and not fixed in the service.
    EXPECT_NE(NBHourlyForecastService::serviceWithLocationKey("1", 72)->requestURLString().find("&metric=false&"), std::string::npos);
}

TEST_F(NBWeatherServiceCatalogueTest, HistoricalConditionsComeBackReversedAndEmptyIsAnError)
{
    // The server lists the newest observation first, with epoch times 3, 2, 1; the service is
    // expected to hand them over oldest first.
    server.setHandler("/currentconditions/v1/12345/historical", [](const LoopbackServer::Request&) {
        return LoopbackServer::Response { .body = R"([{"EpochTime":3,"WeatherText":"newest","Temperature":{"Metric":{"Value":3}}},)"
                                                  R"({"EpochTime":2,"Temperature":{"Metric":{"Value":2}}},)"
                                                  R"({"EpochTime":1,"WeatherText":"oldest","Temperature":{"Metric":{"Value":1}}}])" };
    });
    // An empty array is valid JSON, but it holds no conditions and has to end as an error instead
    // of an empty success.
    server.setHandler("/currentconditions/v1/99999", [](const LoopbackServer::Request&) { return LoopbackServer::Response { .body = "[]" }; });
    auto historical = NBCurrentConditionsService::serviceWithLocationKey("12345", true);
    auto empty = NBCurrentConditionsService::serviceWithLocationKey("99999", false);
    Completion first, second;
    historical->retrieveCurrentConditionsWithCompletionHandler(first.handler());
    empty->retrieveCurrentConditionsWithCompletionHandler(second.handler());
    ASSERT_TRUE(runUntil([&] { return first.calls > 0 && second.calls > 0; }));
    // After the reversal the newest observation is at the back, which is also where shownOf looks
    // for current conditions further down.
    auto conditions = historical->currentConditions();
    ASSERT_TRUE(conditions);
    ASSERT_EQ(conditions->size(), 3u);
    EXPECT_EQ(conditions->front().weatherText(), "oldest");
    EXPECT_EQ(conditions->back().weatherText(), "newest");
    ASSERT_TRUE(second.error);
    EXPECT_EQ(second.error->code, 3);
    EXPECT_EQ(second.error->localizedDescription(), "The parser did not return a NBCurrentConditions object");

    // The stored answer is the reversed one and comes back typed after a restart.
    restart();
    // Key and historical flag give the same cache id, 12345_historical, so this new object finds
    // the entry stored by the first one.
    auto again = NBCurrentConditionsService::serviceWithLocationKey("12345", true);
    auto cached = again->cachedResult().as<std::vector<NBCurrentConditions>>();
    ASSERT_TRUE(cached);
    // Comparing whole lists also proves that reading from the cache does not reverse the order a
    // second time.
    EXPECT_EQ(*cached, *conditions);
}

// The parsers skip a member of the wrong type and read the rest; but an answer left with nothing a
// page shows (no temperature, no forecast day, no minute) is a failure: reported as the service's
// answer (code 3) and stored over nothing, so the last good answer stays.
TEST_F(NBWeatherServiceCatalogueTest, AnAnswerWithNothingToShowFailsAndKeepsTheStoredAnswer)
{
    // One service with its answers. make is a factory because each fetch and each look into the
    // cache uses a new service object, so that no result is carried over inside one.
    struct Case {
        const char* name;
        std::function<std::shared_ptr<NBNetworkService>()> make;
        const char* path;
        const char* good;           // shows 20: a temperature, the first day's maximum, the first minute's
        const char* oneMemberWrong; // still shows 21
        std::vector<const char*> nothingToShow;
    };
    // Reduces any of the four result types to one number, so that a single loop can check them
    // all. A result of another type fails the cast and falls through to the next attempt; a null
    // result or an empty list ends as nullopt, which is unequal to both 20 and 21.
    auto shownOf = [](const NBEntity& result) -> std::optional<double> {
        if (auto conditions = result.as<std::vector<NBCurrentConditions>>(); conditions && !conditions->empty())
            return conditions->back().temperature().metric().value();
        if (auto summary = result.as<NBForecastSummary>(); summary && !summary->dailyForecasts().empty())
            return summary->dailyForecasts().front().temperature().maximum().value();
        if (auto hours = result.as<std::vector<NBHourlyForecast>>(); hours && !hours->empty())
            return hours->front().temperature().value();
        if (auto minutes = result.as<NBPrecipioForecast>(); minutes && !minutes->intervals().empty())
            return minutes->intervals().front().minute();
        return std::nullopt;
    };
    // The good and the partly wrong answers carry different values, 20 and 21, so a look into the
    // cache tells which of them was stored last. In the partly wrong ones the shown value is
    // intact and a neighbour has the wrong type, such as a number for WeatherText or a text for
    // Minimum.
    const std::vector<Case> cases = {
        { "current conditions", [] { return NBCurrentConditionsService::serviceWithLocationKey("12345", false); }, "/currentconditions/v1/12345",
            R"([{"WeatherText":"Sunny","Temperature":{"Metric":{"Value":20,"Unit":"C"},"Imperial":{"Value":68,"Unit":"F"}}}])",
            R"([{"WeatherText":5,"Temperature":{"Metric":{"Value":21,"Unit":"C"},"Imperial":{"Value":"warm","Unit":"F"}}}])",
            { R"([{"WeatherText":{},"Temperature":"wrong type"}])", R"([{"Temperature":{"Metric":"hot","Imperial":[]}}])" } },
        { "daily forecast", [] { return NBDailyForecastService::serviceWithLocationKey("12345", 5); }, "/forecasts/v1/daily/5day/12345",
            R"({"DailyForecasts":[{"Temperature":{"Minimum":{"Value":1,"Unit":"C"},"Maximum":{"Value":20,"Unit":"C"}}}]})",
            R"({"Headline":"wrong type","DailyForecasts":[{"Date":5,"Temperature":{"Minimum":"cold","Maximum":{"Value":21,"Unit":"C"}}}]})",
            { R"({"Headline":{},"DailyForecasts":"wrong type"})", R"({"DailyForecasts":[]})",
                R"({"DailyForecasts":[{"Date":{},"EpochDate":"wrong type","Temperature":"wrong type","Day":{"Icon":2}}]})" } },
        { "hourly forecast", [] { return NBHourlyForecastService::serviceWithLocationKey("12345", 12); }, "/forecasts/v1/hourly/12hour/12345",
            R"([{"Temperature":{"Value":20,"Unit":"C"}},{"Temperature":{"Value":19,"Unit":"C"}}])",
            R"([{"IconPhrase":7,"Temperature":{"Value":21,"Unit":"C"}},{"Temperature":"wrong type"}])",
            { R"([{"IconPhrase":{},"Temperature":"wrong type"}])", R"([])" } },
        { "minute forecast", [] { return NBPrecipioForecastService::serviceWithLocationCoordinate({ 40.0, -105.0 }); }, "/forecasts/v1/minute/1minute",
            R"({"Summary":{"Phrase":"No precipitation"},"Intervals":[{"Minute":20},{"Minute":21}]})",
            R"({"Summary":"wrong type","Intervals":[{"Minute":21,"Dbz":"wet"}]})",
            { R"({"Summary":"wrong type","Summaries":{},"Intervals":{}})", R"({"Intervals":[]})" } },
    };
    // Guards body, which the server's handler reads while answering and fetch replaces between
    // requests.
    std::mutex mutex;
    std::string body;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The handler refers to body instead of copying it, so one registration per service is
        // enough for all of its answers.
        server.setHandler(c.path, [&](const LoopbackServer::Request&) {
            std::lock_guard lock(mutex);
            return LoopbackServer::Response { .body = body };
        });
        // Sends one request that is answered with the given text and waits for its completion.
        // Returning the Completion by value is sound because its references point into the shared
        // state, which the copy keeps alive.
        auto fetch = [&](const std::string& answer) {
            {
                std::lock_guard lock(mutex);
                body = answer;
            }
            auto service = c.make();
            // Without this, the second and later fetches could be served from the entry the first
            // one stored, and the new body would not be parsed.
            service->setShouldBypassCache(true);
            Completion done;
            service->setCompletionHandler(done.handler());
            service->startService();
            EXPECT_TRUE(runUntil([&] { return done.calls > 0; }));
            return done;
        };
        auto good = fetch(c.good);
        // Stops the test before the result is used; the error text is evaluated just when the
        // assertion fails, so reading through the optional is valid there.
        ASSERT_FALSE(good.error) << good.error->localizedDescription();
        EXPECT_EQ(shownOf(good.result), 20);

        auto skipped = fetch(c.oneMemberWrong);
        ASSERT_FALSE(skipped.error) << "a member of the wrong type is skipped: " << skipped.error->localizedDescription();
        EXPECT_EQ(shownOf(skipped.result), 21);
        // The answer with one wrong member counts as a full success, so it has replaced the stored
        // 20.
        EXPECT_EQ(shownOf(c.make()->cachedResult()), 21);

        // Each of these answers arrives as valid JSON and with a normal status, so the failure has
        // to come from parsing.
        for (const char* answer : c.nothingToShow) {
            SCOPED_TRACE(answer);
            auto failed = fetch(answer);
            ASSERT_TRUE(failed.error);
            EXPECT_EQ(failed.error->domain, NBNetworkService::ErrorDomain);
            EXPECT_EQ(failed.error->code, NBNetworkService::InvalidResponse);
            EXPECT_TRUE(NBNetworkService::isServiceAnswerError(*failed.error)) << "the service answered: it is not told as offline";
            // The failed completion carries no result; it does not fall back to the stored one by
            // itself.
            EXPECT_FALSE(failed.result);
            EXPECT_EQ(shownOf(c.make()->cachedResult()), 21) << "the last good answer stays stored";
        }
    }
}

TEST_F(NBWeatherServiceCatalogueTest, SearchObjectAskedAgainReportsOnlyTheLatestText)
{
    // All three searches must be under way before any answer arrives, or an early one could be
    // reported before the text changes.
    server.setHoldsRequests(true);
    // Echoes the searched text as the location key, so each answer shows which request it belongs
    // to.
    server.setHandler("/locations/v1/cities/autocomplete", [](const LoopbackServer::Request& request) {
        return LoopbackServer::Response { .body = R"([{"Key":")" + request.params.find("q")->second + R"("}])" };
    });
    // One object serves all three searches; with a new object for each text, nothing would replace
    // the earlier requests.
    auto service = NBLocationSearchService::serviceWithQueryType(0);
    std::vector<std::string> reported;
    for (auto* text : { "s", "sa", "san" }) {
        service->retrieveLocationsMatchingName(text, [&](const NBEntity& result, const std::optional<plat::Error>&) {
            auto locations = result.as<std::vector<NBLocation>>();
            reported.push_back(locations && !locations->empty() ? locations->front().key().value_or("") : "<none>");
        });
    }
    // Holding ends before the release, so a request that reaches the server late is answered at
    // once and does not wait for a second release.
    server.setHoldsRequests(false);
    server.releaseAll();
    // Waiting for the executing requests to reach zero, and then draining the loop, leaves time
    // for reports of the earlier texts to turn up.
    ASSERT_TRUE(runUntil([&] { return !reported.empty() && manager()->numberOfExecutingRequests() == 0; }));
    plat::RunLoop::main().runUntilIdle();
    EXPECT_EQ(reported, std::vector<std::string> { "san" });
}
