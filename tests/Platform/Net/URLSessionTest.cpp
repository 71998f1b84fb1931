/*
 * Runs data tasks against a loopback server to check delivery on the session's queue, caching by
 * policy, the size limit and cancellation, then tests the cache alone. The fetch helper starts one
 * task and blocks until its handler has run, so request counts on the server can be compared right
 * after it. Each session gets its own cache, which means that kept answers are not shared between
 * sessions.
 */
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Net/URLSession.h"
#include "tests/Support/LoopbackServer.h"
#include "tests/Support/ManualClockTest.h"

#include <atomic>
#include <mutex>

using namespace plat;
using veldrin::test::LoopbackServer;

namespace {

// Holds copies of the handler's arguments, so they can be checked after the task has finished.
// Absent parts stay empty, which lets tests tell no answer from an answer with an error status.
struct TaskOutcome {
    std::optional<Data> data;
    std::optional<URLResponse> response;
    std::optional<Error> error;
    bool onDelegateQueue { false };
};

class URLSessionTest : public veldrin::test::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        // Answers 200 for each path except /gone, and names the path in the body so that a mixed
        // up answer would be noticed.
        server.setDefaultHandler([](const LoopbackServer::Request& request) {
            LoopbackServer::Response response;
            response.status = request.path == "/gone" ? 404 : 200;
            response.body = "body of " + request.path;
            return response;
        });
    }

    std::shared_ptr<URLSession> makeSession(URLRequestCachePolicy policy, std::size_t maximumSize = 1024 * 1024)
    {
        auto configuration = URLSessionConfiguration::defaultSessionConfiguration();
        configuration.requestCachePolicy = policy;
        // A new cache per call, so a session made here starts with nothing kept from an earlier
        // one.
        configuration.urlCache = URLCache::create(64 * 1024);
        configuration.maximumResponseSize = maximumSize;
        return URLSession::create(std::move(configuration), "Test Session");
    }

    TaskOutcome fetch(const std::shared_ptr<URLSession>& session, const std::string& path)
    {
        std::atomic<bool> done { false };
        TaskOutcome outcome;
        auto queue = session->delegateQueue();
        auto task = session->dataTaskWithURL(server.baseURL() + path, [&](auto& data, auto& response, auto& error) {
            // The result is stored before done is set, since the waiting thread reads it as soon
            // as it sees the flag.
            outcome = { data, response, error, queue->isCurrent() };
            done = true;
        });
        // A new task does nothing until it is resumed. Both locals are captured by reference, so
        // the wait that follows has to see the handler finish before this method returns.
        task->resume();
        EXPECT_TRUE(runUntil([&] { return done.load(); }));
        EXPECT_EQ(task->state(), URLSessionDataTask::State::Completed);
        return outcome;
    }

    LoopbackServer server;
};

TEST_F(URLSessionTest, ReturnsBodyAndStatusOnItsQueueAndServesKeptAnswersFromTheCache)
{
    auto session = makeSession(URLRequestCachePolicy::ReturnCacheDataElseLoad);
    EXPECT_EQ(session->sessionDescription(), "Test Session");
    // The second round is the one that tests the cache: /tile is then served without reaching the
    // server, while /gone is requested again.
    for (int round = 0; round < 2; ++round) {
        auto ok = fetch(session, "/tile");
        EXPECT_TRUE(ok.onDelegateQueue);
        ASSERT_TRUE(ok.data);
        EXPECT_EQ(std::string(ok.data->begin(), ok.data->end()), "body of /tile");
        ASSERT_TRUE(ok.response);
        EXPECT_EQ(ok.response->statusCode, 200);
        EXPECT_FALSE(ok.error);

        // An error status is an answer with its body, but it is never kept.
        auto gone = fetch(session, "/gone");
        ASSERT_TRUE(gone.response);
        EXPECT_EQ(gone.response->statusCode, 404);
        EXPECT_TRUE(gone.data);
        EXPECT_FALSE(gone.error);
    }
    EXPECT_EQ(server.requestCount("/tile"), 1);
    EXPECT_EQ(server.requestCount("/gone"), 2);

    auto reloading = makeSession(URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
    fetch(reloading, "/tile");
    fetch(reloading, "/tile");
    // One request from the first session plus two from the reloading one, which skips the cache
    // each time.
    EXPECT_EQ(server.requestCount("/tile"), 3);
}

TEST_F(URLSessionTest, OversizedAnswersAndCancelledTasksFail)
{
    auto small = makeSession(URLRequestCachePolicy::UseProtocolCachePolicy, 4);
    // "body of /tile" has 13 bytes, well over the limit of 4, so the task fails and hands over no
    // data.
    auto oversized = fetch(small, "/tile");
    ASSERT_TRUE(oversized.error);
    EXPECT_EQ(oversized.error->code, URLError::DataLengthExceedsMaximum);
    EXPECT_FALSE(oversized.data);

    auto session = makeSession(URLRequestCachePolicy::UseProtocolCachePolicy);
    server.setHoldsRequests(true);
    std::atomic<int> cancelled { 0 };
    // Counts only handlers that report Cancelled, so any other ending would leave the waits below
    // short of their number.
    auto countCancel = [&](auto&, auto&, const std::optional<Error>& error) {
        if (error && error->code == URLError::Cancelled)
            ++cancelled;
    };
    auto running = session->dataTaskWithURL(server.baseURL() + "/slow", countCancel);
    running->resume();
    ASSERT_TRUE(server.waitForHeld(1));
    EXPECT_EQ(session->runningTaskCount(), 1u);
    auto neverResumed = session->dataTaskWithURL(server.baseURL() + "/never", countCancel);
    // A task that was never resumed still reports its cancellation. Together with the running
    // task, which the invalidation ends, that makes two.
    neverResumed->cancel();
    session->invalidateAndCancel();
    ASSERT_TRUE(runUntil([&] { return cancelled == 2; }));
    EXPECT_EQ(session->runningTaskCount(), 0u);

    // An invalidated session starts nothing.
    auto late = session->dataTaskWithURL(server.baseURL() + "/late", countCancel);
    late->resume();
    ASSERT_TRUE(runUntil([&] { return cancelled == 3; }));
    // Holding is switched off before the release, so requests arriving afterwards are not caught
    // again.
    server.setHoldsRequests(false);
    server.releaseAll();
    EXPECT_EQ(server.requestCount("/late"), 0);
}

TEST(URLCacheTest, KeepsOnlySuccessfulAnswersWithinItsCapacity)
{
    auto cache = URLCache::create(2000); // answers up to 100 bytes are kept
    // The size sets the length of the body alone, so the cases can sit exactly at and just over
    // the limit for a single answer.
    auto answer = [](std::string url, int status, std::size_t size) {
        return URLCache::CachedResponse { URLResponse { std::move(url), status, {} }, Data(size, 'x') };
    };
    cache->storeCachedResponse(answer("http://h/404", 404, 10));
    // One byte over the limit of 100, a twentieth of the capacity, and therefore not stored even
    // though the cache is empty.
    cache->storeCachedResponse(answer("http://h/big", 200, 101));
    EXPECT_FALSE(cache->cachedResponse("http://h/404"));
    EXPECT_FALSE(cache->cachedResponse("http://h/big"));

    // Bodies of 21 times 100 bytes come to 2100, more than the 2000 allowed, so at least one
    // answer has to leave. The oldest goes and the newest stays.
    for (int i = 0; i < 21; ++i)
        cache->storeCachedResponse(answer("http://h/" + std::to_string(i), 200, 100));
    EXPECT_LE(cache->currentMemoryUsage(), 2000u);
    EXPECT_FALSE(cache->cachedResponse("http://h/0")); // the oldest made room
    EXPECT_TRUE(cache->cachedResponse("http://h/20"));
}

}
