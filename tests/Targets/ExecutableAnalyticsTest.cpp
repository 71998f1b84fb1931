// The app run whole, as users run it, reports what its user looked at: the cards a drag brought
// into view and the overlays opened reach the weather-service executable's analytics endpoint in
// a batch when the app goes to the background, and every 60 s while it stays open.
#include "tests/EndToEnd/EndToEndSupport.h"
#include "tests/Targets/ExecutableRun.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

using veldrin::test::ExecutableRun;
using veldrin::test::WeatherServiceProcess;

namespace {

constexpr const char* BoulderAnalyticsPosition = "40.015,-105.27";

class ExecutableAnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(WeatherServiceProcess::shared()) << WeatherServiceProcess::failure();
        ::setenv("VELDRIN_USAGE_REPORTING", "on", 1);
        ::setenv("VELDRIN_FIRST_LAUNCH", "seen", 1);
        takeReceived();
    }
    void TearDown() override
    {
        ::unsetenv("VELDRIN_USAGE_REPORTING");
        ::unsetenv("VELDRIN_FIRST_LAUNCH");
    }

    struct Received {
        std::map<std::string, std::string> fields;
    };
    /// The hits the stand-in received since the last call.
    static std::vector<Received> takeReceived()
    {
        httplib::Client control("127.0.0.1", WeatherServiceProcess::shared()->port());
        auto answer = control.Get("/__control/analytics");
        std::vector<Received> hits;
        if (answer && answer->status == 200) {
            for (const auto& hit : nlohmann::json::parse(answer->body))
                hits.push_back({ hit["parameters"].get<std::map<std::string, std::string>>() });
        }
        control.Delete("/__control/analytics");
        return hits;
    }
    static std::set<std::string> screenNames(const std::vector<Received>& hits)
    {
        std::set<std::string> names;
        for (const auto& hit : hits) {
            if (auto found = hit.fields.find("cd"); found != hit.fields.end() && hit.fields.at("t") == "screenview")
                names.insert(found->second);
        }
        return names;
    }

    /// Plays `script` in the app on the service's own clock, headless, from Boulder.
    static void play(const std::string& script)
    {
        ExecutableRun run;
        auto file = run.writeFile("analytics.script", script);
        auto result = run.run("veldrin",
            { "--location", BoulderAnalyticsPosition, "--clock", std::to_string(WeatherServiceProcess::Now), "--script", file });
        EXPECT_FALSE(result.timedOut) << result.output;
        EXPECT_EQ(result.exitStatus, 0) << result.output;
        EXPECT_EQ(ExecutableRun::sanitizerReport(result.output), "") << result.output;
    }
};

// The drag up shows the bubbles and the hourly card, the drag back the landing card; each
// recording waits for the cards to come to rest and 2 s more. The menu is a screen of its own.
constexpr const char* DragsAndMenu = "wait 4\n"
                                     "drag 160 450 160 150 0.4\n"
                                     "wait 7\n"
                                     "drag 160 150 160 450 0.4\n"
                                     "wait 7\n"
                                     "tap 25 37\n"
                                     "wait 1\n";

}

TEST_F(ExecutableAnalyticsTest, DragsAndScreensGoOutWhenTheAppGoesToTheBackground)
{
    play(std::string(DragsAndMenu) + "background\nwait 2\nquit\n");
    auto hits = takeReceived();
    auto names = screenNames(hits);
    for (const char* name : { "Current Conditions Section", "Landing Section", "Application Menu Drawer" })
        EXPECT_TRUE(names.contains(name)) << name;
    EXPECT_TRUE(std::any_of(names.begin(), names.end(), [](const auto& name) { return name.starts_with("Hourly Summary Section"); }));
    ASSERT_FALSE(hits.empty());
    for (const auto& hit : hits) {
        EXPECT_EQ(hit.fields.at("tid"), "UA-64051372-21");
        EXPECT_EQ(hit.fields.at("cd8"), "false") << "the launch's dimensions travel with every hit";
    }
}

TEST_F(ExecutableAnalyticsTest, WhileTheAppStaysOpenABatchLeavesEverySixtySeconds)
{
    play(std::string(DragsAndMenu) + "wait 45\nquit\n");
    auto names = screenNames(takeReceived());
    EXPECT_TRUE(names.contains("Landing Section"));
    EXPECT_TRUE(names.contains("Application Menu Drawer"));
}
