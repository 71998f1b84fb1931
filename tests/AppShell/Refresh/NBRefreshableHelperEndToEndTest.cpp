// One card's fetch through the real data layer against the weather-service executable on a
// loopback port: the card base and its helper with real services, the result cache and HTTP.
#ifdef VELDRIN_WEATHER_SERVICE_EXE

#include "AppShell/Refresh/NBRefreshController.h"
#include "AppShell/Refresh/NBRefreshableHelper.h"
#include "NBKit/Model/NBCurrentConditions.h"
#include "NBKit/Model/NBForecastSummary.h"
#include "NBKit/Services/NBCurrentConditionsService.h"
#include "NBKit/Services/NBDailyForecastService.h"
#include "NBKit/Services/NBNetworkManager.h"
#include "NBKit/Services/NBServiceSettings.h"
#include "Platform/Foundation/UserDefaults.h"
#include "tests/AppShell/AppShellTest.h"
#include "tests/AppShell/Refresh/NBRefreshTestSupport.h"
#include "tests/AppShell/Strips/NBTestCard.h"
#include "tests/EndToEnd/EndToEndSupport.h"

#include <algorithm>

using namespace veldrin::test;

class NBRefreshableHelperEndToEndTest : public AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        connectToWeatherService(clock);
    }

    void TearDown() override
    {
        if (auto* process = WeatherServiceProcess::shared()) {
            EXPECT_TRUE(process->clearFailures());
        }
        AppShellTest::TearDown();
        NBServiceSettings::setBaseURL(std::nullopt);
    }

    /// A placed card of Mumbai with the two services of a forecast card; waits (bounded) for the
    /// fetch's status.
    std::shared_ptr<NBTestCard> placeCard()
    {
        auto card = NBStripViewCellViewController::create<NBTestCard>(nullptr, nullptr, recorder, makeTestUserLocation(MumbaiKey));
        card->makeServices = [](const std::string& key) {
            return NBServiceList { NBCurrentConditionsService::serviceWithLocationKey(key, false), NBDailyForecastService::serviceWithLocationKey(key, 25) };
        };
        card->view();
        auto answers = recorder->answers.size();
        card->stripViewCellWillBePlacedInStrip();
        EXPECT_TRUE(runUntil([&] { return recorder->answers.size() > answers; }, 30.0)) << "no status from the fetch";
        return card;
    }

    static bool hasConditions(const std::shared_ptr<NBNetworkService>& service, bool stored)
    {
        auto record = stored ? service->cachedResult() : service->result();
        auto conditions = record.as<std::vector<NBCurrentConditions>>();
        return conditions && !conditions->empty();
    }
    static bool hasForecast(const std::shared_ptr<NBNetworkService>& service, bool stored)
    {
        auto record = stored ? service->cachedResult() : service->result();
        auto summary = record.as<NBForecastSummary>();
        return summary && !summary->dailyForecasts().empty();
    }

    std::shared_ptr<NBRefreshRecordingDelegate> recorder = std::make_shared<NBRefreshRecordingDelegate>();
};

TEST_F(NBRefreshableHelperEndToEndTest, ACardShowsStoredThenFetchedDataAndReportsWhereItCameFrom)
{
    auto& server = *WeatherServiceProcess::shared();

    // The forecast path fails: the conditions still arrive, the forecast carries its own error.
    ASSERT_TRUE(server.injectFailure(R"({"path":"/forecasts/","status":500})"));
    auto first = placeCard();
    EXPECT_EQ(recorder->statuses(), (std::vector<int> { 0 }));
    ASSERT_EQ(first->passes.size(), 2u);
    EXPECT_EQ(first->passes[0].shown, (std::vector<std::string> { "nothing", "nothing" })) << "nothing stored yet";
    auto finished = first->passes[1].shown; // in the order the services finished
    std::ranges::sort(finished);
    EXPECT_EQ(finished, (std::vector<std::string> { "error", "record" }));
    const auto& fetched = first->passes[1].services;
    ASSERT_EQ(fetched.size(), 2u);
    for (auto& service : fetched) {
        if (std::dynamic_pointer_cast<NBCurrentConditionsService>(service)) {
            EXPECT_FALSE(service->error());
            EXPECT_TRUE(hasConditions(service, false));
            EXPECT_FALSE(service->isResultRetreivedFromCache());
        } else {
            ASSERT_TRUE(service->error());
            EXPECT_EQ(service->error()->domain, NBNetworkService::ErrorDomain);
            EXPECT_FALSE(service->result());
        }
    }
    EXPECT_FALSE(first->passes[1].queueError) << "failures are the services' own";

    // The forecast is back, and a new refresh asks for it again: stored conditions at once, then
    // the forecast from the network.
    ASSERT_TRUE(server.clearFailures());
    NBNetworkManager::sharedInstance()->forgetFailedRequests();
    auto second = placeCard();
    EXPECT_EQ(recorder->statuses(), (std::vector<int> { 0, 1 }));
    ASSERT_EQ(second->passes.size(), 2u);
    EXPECT_EQ(second->passes[0].shown, (std::vector<std::string> { "record", "nothing" })) << "the stored-data pass";
    EXPECT_TRUE(hasConditions(second->passes[0].services[0], true));
    for (auto& service : second->passes[1].services) {
        if (std::dynamic_pointer_cast<NBDailyForecastService>(service)) {
            EXPECT_TRUE(hasForecast(service, false));
            EXPECT_FALSE(service->isResultRetreivedFromCache());
        } else {
            EXPECT_TRUE(service->isResultRetreivedFromCache());
        }
    }

    // Everything fresh in the store: no request reaches the server, nothing is new.
    ASSERT_TRUE(server.injectFailure(R"({"path":"/","status":500})"));
    auto third = placeCard();
    EXPECT_EQ(recorder->statuses(), (std::vector<int> { 0, 1, 2 }));
    ASSERT_EQ(third->passes.size(), 2u);
    for (auto& service : third->passes[1].services) {
        EXPECT_TRUE(service->isResultRetreivedFromCache());
        EXPECT_FALSE(service->error());
    }
    EXPECT_EQ(third->passes[0].shown, (std::vector<std::string> { "record", "record" }));
}

TEST_F(NBRefreshableHelperEndToEndTest, OneRefreshAsksForAFailedURLOnceAndTheNextRefreshAsksAgain)
{
    auto& server = *WeatherServiceProcess::shared();
    // Only the first request for current conditions fails: one that came again would succeed.
    ASSERT_TRUE(server.injectFailure(R"({"path":"/currentconditions/","status":500,"times":1})"));

    // Two cards of the same place come into view one after the other, as the landing and the
    // bubbles card of a page do, or the GPS page and the saved page of one place: the second is
    // told the first one's failure instead of asking again.
    auto landing = placeCard();
    auto bubbles = placeCard();
    EXPECT_EQ(recorder->statuses(), (std::vector<int> { 0, 0 }));
    for (auto& card : { landing, bubbles }) {
        ASSERT_EQ(card->passes.size(), 2u);
        auto shown = card->passes[1].shown;
        std::ranges::sort(shown);
        EXPECT_EQ(shown, (std::vector<std::string> { "error", "record" }));
    }

    // The coordinator's next refresh asks again, once for both cards.
    auto coordinator = NBRefreshController::create(plat::UserDefaults::standard());
    auto screens = std::make_shared<NBRefreshRecordingControllerDelegate>();
    screens->refreshables = { landing, bubbles };
    coordinator->setDelegate(screens);
    landing->setRefreshDelegate(coordinator);
    bubbles->setRefreshDelegate(coordinator);
    coordinator->initiateRefreshForRefreshKey(MumbaiKey);
    ASSERT_TRUE(runUntil([&] { return screens->events.size() >= 2; }, 30.0));
    EXPECT_EQ(screens->events, (std::vector<std::string> { "initiate " + std::string(MumbaiKey), "finish " + std::string(MumbaiKey) + " ok" }));
    for (auto& card : { landing, bubbles }) {
        ASSERT_EQ(card->passes.size(), 3u);
        EXPECT_EQ(card->passes[2].shown, (std::vector<std::string> { "record", "record" }));
    }
}

#endif
