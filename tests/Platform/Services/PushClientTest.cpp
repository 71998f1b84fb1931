/*
 * Checks a push client through what its delegates hear and what it writes to its record file. The
 * client reports registrations and notifications from the run loop and not from inside the call
 * that causes them, so tests make a call, pump the loop and then compare the recorder's list.
 * Record writes wait for the end of the turn in the same way. The fixture can replace the shared
 * client over the same container, which stands for a restart: switch, channel and deliveries come
 * back from the record, while take-off has to be done again.
 */
#include "Platform/Foundation/Container.h"
#include "Platform/Foundation/InputLimits.h"
#include "Platform/Foundation/Json.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Services/PushClient.h"
#include "tests/Support/ManualClockTest.h"
#include "tests/Support/TemporaryDirectory.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace plat;

namespace {

// Serves as both delegates and writes everything into one list, so tests can check the order
// between registrations and notifications.
class Recorder final : public PushNotificationDelegate, public PushRegistrationDelegate {
public:
    void receivedForegroundNotification(const PushPayload& payload) override { record("foreground", payload); }
    void receivedBackgroundNotification(const PushPayload& payload) override { record("background", payload); }
    void launchedFromNotification(const PushPayload& payload) override { record("launch", payload); }
    void registrationSucceeded(const std::string& channelId, const std::string&) override
    {
        calls.push_back("registered");
        // The hook runs inside the registration callback, after the entry is added, which lets a
        // test call back into the client from there.
        if (onRegistration)
            onRegistration();
    }

    void record(const char* kind, const PushPayload& payload)
    {
        // Entries read like "foreground x"; a payload without a text id leaves just the kind.
        auto* id = payload.count("id") ? payload.at("id").asString() : nullptr;
        calls.push_back(std::string(kind) + (id ? " " + *id : ""));
    }

    std::vector<std::string> calls;
    std::function<void()> onRegistration;
};

class PushClientTest : public veldrin::test::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        Container::setCurrent(home.path(), "PushClientTest");
        startClient();
    }
    void TearDown() override
    {
        ManualClockTest::TearDown();
        PushClient::resetShared();
    }

    void startClient()
    {
        // The previous client lives on through the member until the assignment below, so the new
        // one starts from what had been written by then. Tests pump before a restart to get
        // pending changes into the record.
        PushClient::resetShared();
        client = PushClient::shared();
        client->setPushNotificationDelegate(recorder);
        client->setRegistrationDelegate(recorder);
        client->setUserNotificationTypes(notificationType::Badge | notificationType::Sound | notificationType::Alert);
    }

    void takeOff()
    {
        // Key and secret repeat a short pattern, so a search for "K3yK3y" or "S3cr3t" in the
        // record's text finds even a piece of them.
        PushConfig config = PushConfig::defaultConfig();
        config.inProduction = true;
        config.productionAppKey = "K3yK3yK3yK3yK3yK3yK3yK";
        config.productionAppSecret = "S3cr3tS3cr3tS3cr3tS3cr";
        client->takeOff(config);
    }

    // A missing or unreadable file gives a JSON null. Looking up a key in that gives null again,
    // so a comparison fails instead of throwing.
    nlohmann::json record() const
    {
        auto parsed = json::parseFile(client->recordFile());
        return parsed ? *parsed : nlohmann::json();
    }

    // The raw text, for finding what may sit under any key and for the marker, which isn't JSON.
    std::string recordText() const
    {
        std::ifstream in(client->recordFile());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static PushPayload payload(const char* id, PropertyList alert = "Severe weather")
    {
        return { { "id", id }, { "aps", PropertyList::Dictionary { { "alert", std::move(alert) } } } };
    }

    // Runs what is ready now without moving the clock; anything due later needs advance().
    void pump() { RunLoop::main().runUntilIdle(); }

    veldrin::test::TemporaryDirectory home;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    // Declared last and so destroyed first, while the directory is still there for a client that
    // writes as it goes.
    std::shared_ptr<PushClient> client;
};

}

TEST_F(PushClientTest, SwitchSetBeforeTakeOffRegistersOnceAndIsRecordedWithoutSecrets)
{
    client->setUserPushNotificationsEnabled(true);
    client->setTags({ "cityId:12345" });
    takeOff();
    client->setUserPushNotificationsEnabledByDefault(false); // the switch set earlier wins
    EXPECT_TRUE(client->userPushNotificationsEnabled());
    // Take-off asked for a registration, but the delegate hears of it only once the loop runs.
    EXPECT_TRUE(recorder->calls.empty());
    pump();
    EXPECT_EQ(recorder->calls, std::vector<std::string> { "registered" });
    ASSERT_TRUE(client->channelId());

    auto r = record();
    EXPECT_EQ(r["takenOff"], true);
    EXPECT_EQ(r["inProduction"], true);
    EXPECT_EQ(r["hasAppKey"], true);
    EXPECT_EQ(r["notificationTypes"], nlohmann::json({ "badge", "sound", "alert" }));
    EXPECT_EQ(r["pushEnabled"], true);
    EXPECT_EQ(r["tags"], nlohmann::json({ "cityId:12345" }));
    EXPECT_EQ(r["channelId"], *client->channelId());
    auto text = recordText();
    EXPECT_EQ(text.find("K3yK3y"), std::string::npos);
    EXPECT_EQ(text.find("S3cr3t"), std::string::npos);
}

TEST_F(PushClientTest, UpdatingRegistrationFromItsCallbackDoesNotLoopAndTagsAreReplaced)
{
    client->setUserPushNotificationsEnabled(true);
    takeOff();
    // The first registration sets a tag and asks for an update, which registers again. The second
    // sets the same tag, so its update finds nothing new and the chain ends at two.
    recorder->onRegistration = [this] {
        client->setTags({ "cityId:1" });
        client->updateRegistration();
    };
    pump();
    // Moves the clock past the pump, so that a further registration set for a little later would
    // show in the count.
    advance(10);
    // The first registration, then one for the new tag; the callback's second update changes nothing.
    EXPECT_EQ(client->registrationCount(), 2);
    EXPECT_EQ(client->tags(), std::vector<std::string> { "cityId:1" });

    // Without this the hook would put "cityId:1" back on the next registration.
    recorder->onRegistration = nullptr;
    // The repeated tag is kept once, and the new list takes the place of the old one instead of
    // adding to it.
    client->setTags({ "cityId:2", "cityId:2" });
    client->updateRegistration();
    pump();
    EXPECT_EQ(client->tags(), std::vector<std::string> { "cityId:2" });
    EXPECT_EQ(client->registrationCount(), 3);
    EXPECT_EQ(record()["tags"], nlohmann::json({ "cityId:2" }));
}

TEST_F(PushClientTest, PushStaysOffUntilSwitchedOnAndTheSwitchSurvivesARestart)
{
    takeOff();
    client->setUserPushNotificationsEnabledByDefault(false);
    client->receiveNotification(payload("a"));
    pump();
    EXPECT_TRUE(recorder->calls.empty());
    // With push off the delegate hears nothing, but the notification still leaves an entry in the
    // record.
    EXPECT_EQ(record()["deliveries"][0]["kind"], "dropped");

    client->setUserPushNotificationsEnabled(true);
    pump();
    // Switching push on registers and nothing more: the notification dropped earlier isn't
    // delivered after all.
    EXPECT_EQ(recorder->calls, std::vector<std::string> { "registered" });
    auto channel = client->channelId();

    startClient();
    EXPECT_TRUE(client->userPushNotificationsEnabled());
    EXPECT_EQ(client->channelId(), channel);
    // Switch and channel come back from the record, but each new client has to take off again.
    EXPECT_FALSE(client->hasTakenOff());
}

TEST_F(PushClientTest, TheApplicationStateDecidesHowANotificationArrives)
{
    client->setUserPushNotificationsEnabled(true);
    // A notification before take-off is the one the app was launched from.
    client->receiveNotification(payload("cold"));
    takeOff();
    pump();
    // The notification held since before take-off follows the registration.
    EXPECT_EQ(recorder->calls, (std::vector<std::string> { "registered", "launch cold" }));

    struct Case {
        PushClient::ApplicationState state;
        const char* expected;
    } cases[] = {
        { PushClient::ApplicationState::Active, "foreground x" },
        { PushClient::ApplicationState::Inactive, "launch x" },
        { PushClient::ApplicationState::Background, "background x" },
    };
    for (auto& c : cases) {
        recorder->calls.clear();
        // Refers to the row in the array, which outlives the loop, so the last provider can still
        // be asked further down.
        client->setApplicationStateProvider([&] { return c.state; });
        client->receiveNotification(payload("x"));
        EXPECT_TRUE(recorder->calls.empty()) << "never from inside the call";
        pump();
        EXPECT_EQ(recorder->calls, std::vector<std::string> { c.expected });
    }
    recorder->calls.clear();
    // The state is still Background from the last row, yet opening a notification arrives as a
    // launch, unlike receiving one in that state.
    client->openNotification(payload("tapped"));
    pump();
    EXPECT_EQ(recorder->calls, std::vector<std::string> { "launch tapped" });
}

TEST_F(PushClientTest, ScriptedJSONPayloadsSetTheBadgeAndMalformedOnesAreRefused)
{
    client->setUserPushNotificationsEnabled(true);
    takeOff();
    std::string problem;
    EXPECT_TRUE(client->receiveNotificationJSON(R"({"aps":{"alert":{"body":"Storm warning"},"badge":3},"id":"j"})", &problem)) << problem;
    pump();
    // No state provider is set in this test, and the notification arrives as it would for an
    // active app. The list's last entry is read because the registration comes before it.
    EXPECT_EQ(recorder->calls.back(), "foreground j");
    EXPECT_EQ(client->badgeNumber(), 3);
    auto delivered = record()["deliveries"].back();
    EXPECT_EQ(delivered["kind"], "foreground");
    EXPECT_EQ(delivered["payload"]["aps"]["alert"]["body"], "Storm warning");

    client->resetBadge();
    // The badge changes at once; the record follows after the pump.
    EXPECT_EQ(client->badgeNumber(), 0);
    pump();
    EXPECT_EQ(record()["badge"], 0);

    // An empty text and a cut-off object aren't JSON at all, while the array and the bare string
    // are valid JSON without an object at the top. All four are refused with a reason.
    for (auto* bad : { "", "[1,2]", "{\"aps\":", "\"text\"" }) {
        EXPECT_FALSE(client->receiveNotificationJSON(bad, &problem)) << bad;
        EXPECT_FALSE(problem.empty());
    }
}

TEST_F(PushClientTest, PayloadsNestedDeeperThanTheInputLimitAreRefusedAndAcceptedOnesSurviveARestart)
{
    client->setUserPushNotificationsEnabled(true);
    takeOff();
    // `depth` levels of arrays and objects: the payload object itself, then arrays under "deep".
    auto nested = [](std::size_t depth) {
        // A depth of 3 gives {"id":"deep","deep":[[1]]}: one object and two arrays. The depth must
        // be at least 1, or the subtraction wraps around.
        return R"({"id":"deep","deep":)" + std::string(depth - 1, '[') + "1" + std::string(depth - 1, ']') + "}";
    };
    std::string problem;
    // The first depth is one over the limit and so checks the exact boundary; the deepest has to
    // be turned down without exhausting the stack.
    for (std::size_t depth : { MaximumInputNestingDepth + 1, std::size_t(513), std::size_t(20000) }) {
        EXPECT_FALSE(client->receiveNotificationJSON(nested(depth), &problem)) << depth;
        EXPECT_NE(problem.find("nests deeper"), std::string::npos) << problem;
    }
    pump();
    EXPECT_TRUE(recorder->calls.empty() || recorder->calls.back() == "registered");

    ASSERT_TRUE(client->receiveNotificationJSON(nested(MaximumInputNestingDepth), &problem)) << problem;
    pump();
    EXPECT_EQ(recorder->calls.back(), "foreground deep");

    // The record holds the payload a few levels further in, and still reads back.
    startClient();
    takeOff();
    // A new delivery makes the restarted client write the record again, so the deep payload must
    // survive being read and written back, not just stay in an untouched file.
    client->receiveNotification(payload("after"));
    pump();
    auto deliveries = record()["deliveries"];
    ASSERT_EQ(deliveries.size(), 2u);
    EXPECT_EQ(deliveries[0]["payload"]["id"], "deep");
    // Without spaces the arrays print as one bracket each way per level around a single digit: a
    // depth of 3 gives [[1]], which is 2 * 2 + 1 = 5 characters.
    EXPECT_EQ(deliveries[0]["payload"]["deep"].dump().size(), 2 * (MaximumInputNestingDepth - 1) + 1);
}

TEST_F(PushClientTest, TheRecordIsWrittenOnlyWhenItWouldChange)
{
    // The file is replaced behind the client's back after each step, so a step that writes shows
    // as a record again, and one that doesn't as the marker left.
    takeOff();
    // Lets the writes caused by take-off happen first, so they can't be taken for the first
    // step's.
    pump();
    struct Case {
        const char* what;
        std::function<void(PushClient&)> step;
        bool writes;
    };
    // The rows build on each other: each is compared with the state the one before it left. The
    // repeated "boulder" counts as no change because duplicates are dropped.
    const std::vector<Case> cases {
        { "tags set", [](PushClient& c) { c.setTags({ "boulder" }); }, true },
        { "the same tags once more", [](PushClient& c) { c.setTags({ "boulder", "boulder" }); }, false },
        { "the same notification types", [](PushClient& c) { c.setUserNotificationTypes(notificationType::Badge | notificationType::Sound | notificationType::Alert); }, false },
        { "another notification type", [](PushClient& c) { c.setUserNotificationTypes(notificationType::Badge); }, true },
        { "other tags", [](PushClient& c) { c.setTags({ "denver" }); }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The temporary stream closes at the end of this statement, so the marker is on disk
        // before the step runs. A client that compared its state with the file would see a
        // difference each time and write, so the unchanged rows also show that it doesn't.
        std::ofstream(client->recordFile(), std::ios::trunc) << "marker";
        c.step(*client);
        pump();
        EXPECT_EQ(recordText() != "marker", c.writes);
    }
}

TEST_F(PushClientTest, ChangesMadeTogetherAreWrittenWhenTheTurnEndsOrTheClientGoes)
{
    takeOff();
    pump();
    std::ofstream(client->recordFile(), std::ios::trunc) << "marker";
    client->setTags({ "boulder" });
    client->setBadgeNumber(2);
    EXPECT_EQ(recordText(), "marker") << "not within the turn that made the changes";
    pump();
    EXPECT_EQ(record()["tags"], nlohmann::json({ "boulder" }));
    EXPECT_EQ(record()["badge"], 2);

    // The app ending before the turn does loses nothing.
    client->setBadgeNumber(5);
    // The path is taken now, as the client that knows it is gone by the time the file is read.
    auto file = client->recordFile();
    // The fixture and the shared slot both hold the client. Both let go without a pump in between,
    // so the badge of 5 can reach the file only through the client's own ending.
    client.reset();
    PushClient::resetShared();
    auto parsed = json::parseFile(file);
    ASSERT_TRUE(parsed);
    EXPECT_EQ((*parsed)["badge"], 5);
}
