// The app's tracker against the weather-service executable, which takes the analytics batches
// and tells what it received on its control path.
#ifdef VELDRIN_WEATHER_SERVICE_EXE

#include "NecessaryEvils/Tracking/NBAnalyticsController.h"

#include "Locations/Search/NBSearchViewController.h"
#include "NBKit/Services/NBServiceSettings.h"
#include "Platform/Services/Analytics.h"
#include "tests/AppShell/AppShellTest.h"
#include "tests/EndToEnd/EndToEndSupport.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstdlib>

using namespace veldrin::test;

class NBAnalyticsEndToEndTest : public AppShellTest {
protected:
    // The service is connected before a tracker exists, because the client takes its endpoint from
    // the base URL when it is set up.
    void SetUp() override
    {
        AppShellTest::SetUp();
        connectToWeatherService(clock);
        plat::Analytics::resetShared();
    }
    // The opt-out variable is removed here and not in the test, so that an assertion that ends the
    // test early cannot leave reporting off for later ones.
    void TearDown() override
    {
        ::unsetenv("VELDRIN_USAGE_REPORTING");
        plat::Analytics::resetShared();
        NBServiceSettings::setBaseURL(std::nullopt);
        AppShellTest::TearDown();
    }

    // What the stand-in received since the last call, as one set of fields per hit.
    static std::vector<std::map<std::string, std::string>> takeReceivedHits()
    {
        httplib::Client client("127.0.0.1", WeatherServiceProcess::shared()->port());
        auto answer = client.Get("/__control/analytics");
        // An expectation, not an assertion, because a fatal assertion cannot be used in a function
        // that returns a value. Without an answer the failure is noted and the list stays empty.
        EXPECT_TRUE(answer && answer->status == 200);
        std::vector<std::map<std::string, std::string>> hits;
        if (answer) {
            for (const auto& hit : nlohmann::json::parse(answer->body))
                hits.push_back(hit["parameters"].get<std::map<std::string, std::string>>());
        }
        // Clears the service's record, so the next call returns only later hits.
        client.Delete("/__control/analytics");
        return hits;
    }

    // The app's reports of one session: a screen and a button.
    static void reportASession()
    {
        auto tracker = NBAnalyticsController::create();
        // Must precede the two reports, or they would go out without the launch's dimensions.
        tracker->setupDefaults();
        tracker->captureScreenViewForViewController(*NBSearchViewController::create());
        tracker->shareTapped();
        // Sends the queue at once instead of waiting for the interval.
        plat::Analytics::shared()->dispatch();
    }
};

TEST_F(NBAnalyticsEndToEndTest, ScreenViewsAndEventsReachTheServiceUnlessTheUserOptedOut)
{
    // The service process is shared, so whatever earlier tests left there is thrown away first.
    takeReceivedHits();
    reportASession();
    // Delivery crosses a real connection, so the test waits for the batch to be confirmed before
    // it asks the service.
    ASSERT_TRUE(runUntil([] { return plat::Analytics::shared()->deliveredBatches() == 1; }, 30.0));
    auto hits = takeReceivedHits();
    ASSERT_EQ(hits.size(), 2u);
    // Looks a hit up by one field, so the order of arrival does not matter.
    auto find = [&](const char* field, const char* value) {
        return std::find_if(hits.begin(), hits.end(), [&](const auto& hit) {
            auto found = hit.find(field);
            return found != hit.end() && found->second == value;
        });
    };
    auto screen = find("cd", "Location Search");
    ASSERT_NE(screen, hits.end());
    EXPECT_EQ(screen->at("t"), "screenview");
    EXPECT_EQ(screen->at("tid"), "UA-64051372-21");
    EXPECT_EQ(screen->at("cd8"), "false") << "the launch's dimensions go with it";
    auto event = find("el", "Share Tap");
    ASSERT_NE(event, hits.end());
    EXPECT_EQ(event->at("ec"), "ui_action");
    EXPECT_EQ(event->at("ea"), "button_press");
    EXPECT_TRUE(plat::Analytics::shared()->queuedHits().empty());

    // Opted out: a whole session, its dispatch interval and a dispatch deliver nothing.
    plat::Analytics::resetShared();
    ::setenv("VELDRIN_USAGE_REPORTING", "off", 1);
    reportASession();
    // Covers the tracker's 60-second dispatch interval, so a timed dispatch would have had its
    // chance too.
    advance(60);
    EXPECT_FALSE(plat::Analytics::shared()->isDispatching());
    EXPECT_TRUE(takeReceivedHits().empty());
}

#endif
