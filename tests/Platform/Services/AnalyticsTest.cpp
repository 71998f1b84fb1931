/*
 * Checks that hits sent through a tracker are queued, leave by POST in batches, and drop out of
 * the queue once a batch is delivered. Each test gets its own temporary container and a new shared
 * client. Batches go to a loopback server working on another thread, while the dispatch interval
 * follows a manual clock, so tests step the clock for the interval and use runUntil to wait for
 * the answer. Resetting the shared client stands for a relaunch: whatever the next client finds
 * must have been kept in the container.
 */
#include "Platform/Services/Analytics.h"

#include "Platform/Foundation/Container.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "tests/Support/LoopbackServer.h"
#include "tests/Support/ManualClockTest.h"
#include "tests/Support/TemporaryDirectory.h"

#include <atomic>
#include <mutex>

using namespace plat;
using veldrin::test::LoopbackServer;

namespace {

// The analytics endpoint: keeps each batch's lines and answers with the status the test sets.
class Endpoint {
public:
    Endpoint()
    {
        // Set in the constructor's body, when the mutex and the batch list already exist even
        // though they are declared after the server. The handler runs apart from the test's
        // thread, hence the lock around the list and the atomic status.
        server.setHandler("/batch", [this](const LoopbackServer::Request& request) {
            std::lock_guard lock(mutex);
            // A request by another method is kept as an empty string: it still counts as a batch,
            // but a comparison of its lines fails.
            batches.push_back(request.method == "POST" ? request.body : std::string());
            return LoopbackServer::Response { .status = status.load(), .body = "" };
        });
    }
    std::string url() const { return server.baseURL() + "/batch"; }
    std::vector<std::string> received()
    {
        // Returns a copy made under the lock, so a test can go through the batches while the
        // server adds another.
        std::lock_guard lock(mutex);
        return batches;
    }

    // Read when a request is answered, so a test sets it before it dispatches.
    std::atomic<int> status { 200 };

private:
    LoopbackServer server;
    std::mutex mutex;
    std::vector<std::string> batches;
};

class AnalyticsTest : public veldrin::test::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        home = std::make_unique<veldrin::test::TemporaryDirectory>();
        // The container is switched before the reset, so the client that the test creates next
        // opens its queue in this test's directory.
        Container::setCurrent(home->path(), "analytics-tests");
        Analytics::resetShared();
    }
    void TearDown() override
    {
        // The directory is a member of the fixture and goes after TearDown, so it still exists
        // while the client is dropped.
        Analytics::resetShared();
        ManualClockTest::TearDown();
    }

    std::unique_ptr<veldrin::test::TemporaryDirectory> home;
};

TEST_F(AnalyticsTest, HitsCarryTheTrackersFieldsAndTheFirstTrackerIsTheDefault)
{
    auto analytics = Analytics::shared();
    EXPECT_FALSE(analytics->defaultTracker());
    auto tracker = analytics->trackerWithTrackingId("UA-64051372-21");
    // Asking again for a known id gives back the same tracker, and the second id below must not
    // take over as the default.
    EXPECT_EQ(analytics->trackerWithTrackingId("UA-64051372-21"), tracker);
    analytics->trackerWithTrackingId("UA-other");
    EXPECT_EQ(analytics->defaultTracker(), tracker);

    // The screen name is set on the tracker and not on the hit; it shows up as "cd" in the screen
    // view sent afterwards.
    tracker->set(analyticsField::ScreenName, "Widget - Precipio");
    tracker->send(analyticsHit::screenView());
    tracker->send(analyticsHit::event("ui_action", "button_press", "Widget Tap - Precipio"));
    tracker->send(analyticsHit::event("ui_action", "button_press", "Counted", 3));

    const auto& hits = analytics->sentHits();
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].at("t"), "screenview");
    EXPECT_EQ(hits[0].at("cd"), "Widget - Precipio");
    EXPECT_EQ(hits[0].at("tid"), "UA-64051372-21");
    EXPECT_EQ(hits[1].at("t"), "event");
    EXPECT_EQ(hits[1].at("ec"), "ui_action");
    EXPECT_EQ(hits[1].at("ea"), "button_press");
    EXPECT_EQ(hits[1].at("el"), "Widget Tap - Precipio");
    EXPECT_FALSE(hits[1].contains("ev")) << "an event without a value sends none";
    EXPECT_EQ(hits[2].at("ev"), "3");
    EXPECT_EQ(hits[0].at("cid"), hits[2].at("cid"));
    // No endpoint is set and nothing was dispatched, so the queue still equals the full list of
    // sent hits.
    EXPECT_EQ(analytics->queuedHits(), hits);
}

TEST_F(AnalyticsTest, TheQueueOutlivesTheProcessUntilABatchIsDelivered)
{
    Endpoint endpoint;
    auto analytics = Analytics::shared();
    // The space, the ampersand, the equals sign and the non-ASCII letters would break a line of
    // joined key=value pairs if they went out unescaped. The decoded batch below has to give the
    // first three back unchanged.
    analytics->trackerWithTrackingId("UA-1")->send(analyticsHit::event("a b", "x&y=z", "ünï"));
    analytics->dispatch(); // no endpoint yet: nothing leaves
    EXPECT_EQ(analytics->queuedHits().size(), 1u);

    // Another process over the same container finds the hit, and the same client id.
    auto clientId = analytics->sentHits()[0].at("cid");
    Analytics::resetShared();
    analytics = Analytics::shared();
    ASSERT_EQ(analytics->queuedHits().size(), 1u);
    EXPECT_EQ(analytics->queuedHits()[0].at("el"), "ünï");
    analytics->trackerWithTrackingId("UA-1")->send(analyticsHit::screenView());
    EXPECT_EQ(analytics->sentHits()[0].at("cid"), clientId);

    // A refused batch keeps its hits; a delivered one empties the queue, on disk too.
    analytics->setEndpoint(endpoint.url());
    endpoint.status = 500;
    analytics->dispatch();
    EXPECT_TRUE(analytics->isDispatching());
    // The dispatch returns before the answer is in, so the run loop has to turn until the client
    // has handled the refusal. The counts below mean nothing before that.
    ASSERT_TRUE(runUntil([&] { return !analytics->isDispatching(); }));
    EXPECT_EQ(endpoint.received().size(), 1u);
    // Two hits wait here: the one restored after the reset and the screen view sent since.
    EXPECT_EQ(analytics->queuedHits().size(), 2u);
    EXPECT_EQ(analytics->deliveredBatches(), 0);

    endpoint.status = 200;
    analytics->dispatch();
    ASSERT_TRUE(runUntil([&] { return analytics->deliveredBatches() == 1; }));
    auto batches = endpoint.received();
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[1], batches[0]) << "the refused batch is sent again whole";
    std::vector<std::string> lines;
    // Takes the text before each newline, so a hit counts only if its line is ended. "A\nB\n"
    // gives "A" from 0 to 1 and "B" from 2 to 3, then the search from 4 finds nothing; without the
    // last newline "B" would be missed and the size check would fail.
    for (std::size_t start = 0, end; (end = batches[1].find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(batches[1].substr(start, end - start));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Analytics::decodeHit(lines[0]).at("ec"), "a b");
    EXPECT_EQ(Analytics::decodeHit(lines[0]).at("ea"), "x&y=z");
    EXPECT_TRUE(analytics->queuedHits().empty());
    // The queue was seen empty in memory above; a new client shows that the delivered hits are
    // gone from the container as well.
    Analytics::resetShared();
    EXPECT_TRUE(Analytics::shared()->queuedHits().empty());
}

TEST_F(AnalyticsTest, QueuedHitsGoOutEveryDispatchIntervalOnTheRunLoopClock)
{
    Endpoint endpoint;
    auto analytics = Analytics::shared();
    analytics->setEndpoint(endpoint.url());
    analytics->setDispatchInterval(60);
    analytics->trackerWithTrackingId("UA-1")->send(analyticsHit::screenView());
    // One second short of the interval; the single second added below completes the 60.
    advance(59);
    // Neither on its way nor (on a fast loopback) already delivered.
    EXPECT_FALSE(analytics->isDispatching());
    EXPECT_EQ(analytics->deliveredBatches(), 0);
    // The clock stands still from here: only the 60 s tick can have sent it. Whether the batch is
    // still on its way when the tick returns is up to the threads, so the test waits for it.
    advance(1);
    ASSERT_TRUE(runUntil([&] { return analytics->deliveredBatches() == 1; }));
    EXPECT_EQ(endpoint.received().size(), 1u);

    // An empty queue sends nothing.
    advance(60);
    // The clock now stands 120 s after the interval was set, so a second tick has come due with no
    // hits waiting.
    EXPECT_FALSE(analytics->isDispatching());
}


// `--verbose` is how a user sees that reporting works: each hit as it is queued, each batch as it
// is delivered, and never the client id that ties the hits to one device.
TEST_F(AnalyticsTest, TheVerboseLogNamesEachHitQueuedAndEachBatchDeliveredButNotTheClient)
{
    std::mutex mutex;
    std::vector<std::string> lines;
    // The threshold is shared by the whole process, so the earlier one is kept and put back once
    // the lines are in.
    const auto threshold = log::threshold();
    log::setThreshold(log::Level::Info);
    log::setListener([&](log::Level, const std::string& message) {
        std::lock_guard lock(mutex);
        lines.push_back(message);
    });
    Endpoint endpoint;
    auto analytics = Analytics::shared();
    analytics->setEndpoint(endpoint.url());
    auto tracker = analytics->trackerWithTrackingId("UA-1");
    tracker->set(analyticsField::ScreenName, "Weather Bubbles");
    tracker->send(analyticsHit::screenView());
    tracker->send(analyticsHit::event("ui_action", "button_press", "Menu"));
    analytics->dispatch();
    ASSERT_TRUE(runUntil([&] { return analytics->deliveredBatches() == 1; }));
    // Flushing hands over lines still under way before the listener goes. The listener refers to
    // the locals above, so it must be removed before they leave scope.
    log::flush();
    log::setListener({});
    log::setThreshold(threshold);

    const std::string clientId = analytics->sentHits().at(0).at(analyticsField::ClientId);
    std::lock_guard lock(mutex);
    // The whole list is compared, so an extra line or another order fails too. The event's line
    // names its category and action but not its label, "Menu".
    EXPECT_EQ(lines, (std::vector<std::string> { "analytics: queued screen view \"Weather Bubbles\"",
                         "analytics: queued event \"ui_action\" / \"button_press\"", "analytics: delivered a batch of 2 hits" }));
    for (const auto& line : lines)
        EXPECT_EQ(line.find(clientId), std::string::npos) << line;
}

TEST_F(AnalyticsTest, WithUsageReportingOffNothingIsQueuedOrSentAndWaitingHitsAreDropped)
{
    Endpoint endpoint;
    auto analytics = Analytics::shared();
    auto tracker = analytics->trackerWithTrackingId("UA-1");
    tracker->send(analyticsHit::screenView());
    ASSERT_EQ(analytics->queuedHits().size(), 1u);

    analytics->setUsageReportingEnabled(false);
    EXPECT_TRUE(analytics->queuedHits().empty()) << "a hit from before the user said no stays";
    tracker->send(analyticsHit::event("ui_action", "button_press", "Share Tap"));
    // With an endpoint set, the dispatch has somewhere to send to, so an idle client shows that
    // the switch held it back and not a lack of address.
    analytics->setEndpoint(endpoint.url());
    analytics->dispatch();
    EXPECT_FALSE(analytics->isDispatching());
    EXPECT_TRUE(analytics->queuedHits().empty());
    // The event sent while reporting was off is missing from the sent list too, which leaves the
    // count at 1.
    EXPECT_EQ(analytics->sentHits().size(), 1u) << "only the hit from before";

    // Nor does a relaunch find anything to send.
    Analytics::resetShared();
    EXPECT_TRUE(Analytics::shared()->queuedHits().empty());
}

}
