/*
 * Checks that four service clients record each call made on them and write one info-level log line
 * for it, with keys reduced to their length. The fixture puts a listener on the process-wide log
 * and collects lines and levels separately; reading either flushes the log first and empties that
 * list. The table test drives all four clients through the same checks, and resets them before
 * each row because the shared instances keep their records until then.
 */
#include "Platform/Foundation/Log.h"
#include "Platform/Services/AppEventsClient.h"
#include "Platform/Services/AudienceContextClient.h"
#include "Platform/Services/AudienceMeasurementClient.h"
#include "Platform/Services/UsageAnalyticsClient.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

using namespace plat;

namespace {

// The stand-ins of the clients the app starts at launch, one case each.
class OutsideClientsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetAll();
        // Lines still pending from earlier work are flushed out before the listener is in place,
        // so they can't be counted as this test's.
        log::flush();
        // The stand-ins log at the info level, which `--verbose` shows.
        log::setThreshold(log::Level::Info);
        log::setListener([this](log::Level level, const std::string& line) {
            std::lock_guard lock(m_mutex);
            m_lines.push_back(line);
            m_levels.push_back(level);
        });
    }
    void TearDown() override
    {
        // The listener holds a pointer to this fixture. Pending lines are delivered first, then
        // the listener is removed while the lists it fills still exist.
        log::flush();
        log::setListener({});
        log::setThreshold(log::Level::Warning);
        resetAll();
    }

    static void resetAll()
    {
        AppEventsClient::resetShared();
        UsageAnalyticsClient::resetShared();
        AudienceMeasurementClient::resetShared();
        AudienceContextClient::resetShared();
    }

    std::vector<std::string> loggedLines()
    {
        log::flush();
        std::lock_guard lock(m_mutex);
        // Takes the lines and leaves the list empty, so the next row starts from none. The levels
        // are kept apart and must be taken through their own method, or they pile up across rows.
        return std::exchange(m_lines, {});
    }
    std::vector<log::Level> loggedLevels()
    {
        log::flush();
        std::lock_guard lock(m_mutex);
        return std::exchange(m_levels, {});
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
    std::vector<log::Level> m_levels;
};

TEST_F(OutsideClientsTest, EachCallIsRecordedAndLoggedOnceWithoutItsKey)
{
    // Both keys have a known length that must come back in the record: this one is 20 characters,
    // the other 16 + 1 + 16 = 33.
    const std::string analyticsKey = "K7Q2M9X4B8N1P5R3T6W0";
    const std::string measurementKey = "a1b2c3d4e5f6g7h8-i9j0k1l2m3n4o5p6";
    // One row of the table. The calls are functions because the shared client has to be looked up
    // after the reset in the loop, and an empty secret means that there is no key to search for.
    struct Case {
        const char* name;
        std::function<void()> call;
        std::function<std::vector<RecordedCall>()> recorded;
        RecordedCall expected;
        std::string secret;
    };
    const Case cases[] = {
        { "app events", [] { AppEventsClient::shared()->activateApp(); }, [] { return AppEventsClient::shared()->recordedCalls(); },
            { .name = "activateApp" }, {} },
        { "usage analytics", [&] { UsageAnalyticsClient::shared()->startSession(analyticsKey); },
            [] { return UsageAnalyticsClient::shared()->recordedCalls(); },
            { .name = "startSession", .arguments = { { "apiKey", "set, 20 characters" } } }, analyticsKey },
        { "audience measurement",
            [&] { AudienceMeasurementClient::shared()->setup(measurementKey, std::nullopt, { { "app", "Veldrin" } }); },
            [] { return AudienceMeasurementClient::shared()->recordedCalls(); },
            { .name = "setup", .arguments = { { "appKey", "set, 33 characters" }, { "userId", "none" }, { "label app", "Veldrin" } } },
            measurementKey },
        { "audience measurement without a key", [] { AudienceMeasurementClient::shared()->setup("", std::string("user-7")); },
            [] { return AudienceMeasurementClient::shared()->recordedCalls(); },
            { .name = "setup", .arguments = { { "appKey", "none" }, { "userId", "user-7" } } }, {} },
        { "audience context", [] { AudienceContextClient::shared()->setApplicationContext("Veldrin"); },
            [] { return AudienceContextClient::shared()->recordedCalls(); },
            { .name = "setApplicationContext", .arguments = { { "applicationName", "Veldrin" } } }, {} },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two rows use the same client; without the reset the second would also find the first
        // one's call in the record.
        resetAll();
        c.call();
        EXPECT_EQ(c.recorded(), std::vector<RecordedCall> { c.expected });
        auto lines = loggedLines();
        // Stops the test here when no line was logged, since the checks below read the first one.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(loggedLevels(), std::vector<log::Level> { log::Level::Info }) << "nothing needs the user's attention";
        EXPECT_NE(lines[0].find(c.expected.name), std::string::npos) << lines[0];
        if (!c.secret.empty()) {
            EXPECT_EQ(lines[0].find(c.secret), std::string::npos) << lines[0];
            // Not even a part long enough to give it away.
            EXPECT_EQ(lines[0].find(c.secret.substr(0, 6)), std::string::npos) << lines[0];
        }
    }
}

TEST_F(OutsideClientsTest, SharedClientsKeepTheirRecordUntilReset)
{
    auto client = UsageAnalyticsClient::shared();
    EXPECT_EQ(UsageAnalyticsClient::shared(), client);
    client->startSession("FIRST");
    client->startSession("SECOND");
    // Starting a session twice is recorded twice; the second call neither replaces the first nor
    // is merged with it.
    EXPECT_EQ(client->recordedCalls().size(), 2u);

    UsageAnalyticsClient::resetShared();
    auto fresh = UsageAnalyticsClient::shared();
    EXPECT_NE(fresh, client);
    EXPECT_TRUE(fresh->recordedCalls().empty());
    EXPECT_TRUE(AppEventsClient::shared()->recordedCalls().empty()); // the others are separate
}

}
