#include "NBKit/Model/NBCurrentConditions.h"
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

using namespace veldrin::test;

class NBWeatherServiceCatalogueTest : public ServiceTest { };

TEST_F(NBWeatherServiceCatalogueTest, EachServiceBuildsItsURLAndCacheId)
{
    NBServiceSettings::setBaseURL("http://api.test/");
    const std::string key = std::string("apikey=") + NBServiceSettings::DefaultAPIKey + "&language=en";
    struct Case {
        const char* name;
        std::shared_ptr<NBNetworkService> service;
        std::string url;
        std::string cacheId;
    };
    auto search = [](int type, std::string text) {
        auto service = NBLocationSearchService::serviceWithQueryType(type);
        service->setLocationName(std::move(text));
        return service;
    };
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
    EXPECT_NE(NBHourlyForecastService::serviceWithLocationKey("1", 72)->requestURLString().find("&metric=false&"), std::string::npos);
}

TEST_F(NBWeatherServiceCatalogueTest, HistoricalConditionsComeBackReversedAndEmptyIsAnError)
{
    server.setHandler("/currentconditions/v1/12345/historical", [](const LoopbackServer::Request&) {
        return LoopbackServer::Response { .body = R"([{"EpochTime":3,"WeatherText":"newest"},{"EpochTime":2},{"EpochTime":1,"WeatherText":"oldest"}])" };
    });
    server.setHandler("/currentconditions/v1/99999", [](const LoopbackServer::Request&) { return LoopbackServer::Response { .body = "[]" }; });
    auto historical = NBCurrentConditionsService::serviceWithLocationKey("12345", true);
    auto empty = NBCurrentConditionsService::serviceWithLocationKey("99999", false);
    Completion first, second;
    historical->retrieveCurrentConditionsWithCompletionHandler(first.handler());
    empty->retrieveCurrentConditionsWithCompletionHandler(second.handler());
    ASSERT_TRUE(runUntil([&] { return first.calls > 0 && second.calls > 0; }));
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
    auto again = NBCurrentConditionsService::serviceWithLocationKey("12345", true);
    auto cached = again->cachedResult().as<std::vector<NBCurrentConditions>>();
    ASSERT_TRUE(cached);
    EXPECT_EQ(*cached, *conditions);
}

TEST_F(NBWeatherServiceCatalogueTest, SearchObjectAskedAgainReportsOnlyTheLatestText)
{
    server.setHoldsRequests(true);
    server.setHandler("/locations/v1/cities/autocomplete", [](const LoopbackServer::Request& request) {
        return LoopbackServer::Response { .body = R"([{"Key":")" + request.params.find("q")->second + R"("}])" };
    });
    auto service = NBLocationSearchService::serviceWithQueryType(0);
    std::vector<std::string> reported;
    for (auto* text : { "s", "sa", "san" }) {
        service->retrieveLocationsMatchingName(text, [&](const NBEntity& result, const std::optional<plat::Error>&) {
            auto locations = result.as<std::vector<NBLocation>>();
            reported.push_back(locations && !locations->empty() ? locations->front().key().value_or("") : "<none>");
        });
    }
    server.setHoldsRequests(false);
    server.releaseAll();
    ASSERT_TRUE(runUntil([&] { return !reported.empty() && manager()->numberOfExecutingRequests() == 0; }));
    plat::RunLoop::main().runUntilIdle();
    EXPECT_EQ(reported, std::vector<std::string> { "san" });
}
