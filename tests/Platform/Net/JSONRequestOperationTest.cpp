/*
 * Checks how a JSON request operation reports success, failure, cancellation and size limits, over
 * real transfers to a loopback server and over a fake transport that can hold answers back.
 * Completion blocks write into an Outcome, and the test waits on its call count before reading the
 * rest. Where a test needs a transfer caught in flight, it turns holding on before starting the
 * operation and releases it later. Several tests let the main run loop go idle at the end to show
 * that no second callback follows.
 */
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Net/CurlTransport.h"
#include "Platform/Net/JSONRequestOperation.h"
#include "Platform/Net/NetworkActivityIndicator.h"
#include "tests/Support/FakeTransport.h"
#include "tests/Support/LoopbackServer.h"
#include "tests/Support/ManualClockTest.h"

#include <nlohmann/json.hpp>

#include <atomic>

using namespace plat;
using veldrin::test::LoopbackServer;

namespace {

// What one completion left behind. The atomic count doubles as the signal that the other fields
// are ready, so they should be read only after it has risen. It also holds the operation, which
// lets tests inspect it after dropping their own pointer.
struct Outcome {
    std::atomic<int> calls { 0 };
    bool succeeded { false };
    bool onMain { false };
    std::shared_ptr<JSONRequestOperation> operation;
};

// Creates an operation without starting it, so that a test can still configure it. The outcome is
// captured by reference and must outlive the callbacks.
std::shared_ptr<JSONRequestOperation> makeOperation(const std::string& url, std::shared_ptr<HTTPTransport> transport, Outcome& outcome)
{
    auto operation = JSONRequestOperation::create({ .url = url }, std::move(transport));
    // One factory makes both blocks, which differ only in the success flag they store. That way a
    // test learns which of the two was called.
    auto record = [&outcome](bool success) {
        return [&outcome, success](const std::shared_ptr<JSONRequestOperation>& op) {
            outcome.succeeded = success;
            outcome.onMain = RunLoop::isMainThread();
            outcome.operation = op;
            // Raised last: a waiting test that sees the new count can rely on the fields written
            // above.
            outcome.calls++;
        };
    };
    operation->setCompletionBlocks(record(true), record(false));
    return operation;
}

}

class JSONRequestOperationTest : public veldrin::test::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        transport = CurlTransport::create();
    }

    // Returns false if no completion came, so callers assert on it before following the operation
    // pointer, which is null until then.
    bool finish(Outcome& outcome) { return runUntil([&] { return outcome.calls > 0; }); }

    // Declared before the transport, so the fixture lets go of its transport before the server is
    // destroyed.
    LoopbackServer server;
    std::shared_ptr<CurlTransport> transport;
};

TEST_F(JSONRequestOperationTest, SuccessReportsStatusHeadersAndJSONOnTheMainQueue)
{
    // The handler echoes the query value into the JSON body. It receives the decoded text, so
    // san%20jose in the address must come back as "san jose". A request without q would break it,
    // as the lookup result is not checked.
    server.setHandler("/ok", [](const LoopbackServer::Request& request) {
        return LoopbackServer::Response { .body = R"({"q":")" + request.params.find("q")->second + R"("})",
            .headers = { { "Expires", "Thu, 20 Nov 2014 14:15:00 GMT" } } };
    });
    Outcome outcome;
    // The test keeps no pointer to the operation here, so a started operation has to stay alive
    // without its creator until it reports.
    makeOperation(server.baseURL() + "/ok?q=san%20jose", transport, outcome)->start();
    ASSERT_TRUE(finish(outcome));
    EXPECT_TRUE(outcome.succeeded);
    EXPECT_TRUE(outcome.onMain);
    auto& op = *outcome.operation;
    EXPECT_EQ(op.statusCode(), 200);
    // Header names are matched without regard to case, so both spellings find the value the server
    // sent as Expires. An absent header gives an empty result, not an empty text.
    EXPECT_EQ(op.responseHeaders().value("expires"), "Thu, 20 Nov 2014 14:15:00 GMT");
    EXPECT_EQ(op.responseHeaders().value("EXPIRES"), "Thu, 20 Nov 2014 14:15:00 GMT");
    EXPECT_FALSE(op.responseHeaders().value("X-Missing"));
    ASSERT_NE(op.responseJSON(), nullptr);
    EXPECT_EQ((*op.responseJSON())["q"], "san jose");
    EXPECT_FALSE(op.error());
}

TEST_F(JSONRequestOperationTest, FailingAnswersKeepStatusAndDecodeAJSONBody)
{
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::string domain;
        int code;
        bool hasJSON;
    };
    // A bad status outranks a bad body: 404 with "nope" is a server error, while the JSON error
    // appears only when the status was fine, as with 200 and "<html>". A JSON body is decoded even
    // on failure, so callers can read the service's own error details.
    const std::vector<Case> cases = {
        { "400 with JSON", 400, R"({"Code":"ServiceError"})", URLError::Domain, URLError::BadServerResponse, true },
        { "500 without body", 500, "", URLError::Domain, URLError::BadServerResponse, false },
        { "200 not JSON", 200, "<html>", JSONRequestOperation::JSONErrorDomain, JSONRequestOperation::JSONErrorCode, false },
        { "404 not JSON", 404, "nope", URLError::Domain, URLError::BadServerResponse, false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Registering the same path again replaces the handler of the previous round.
        server.setHandler("/answer", [&](const LoopbackServer::Request&) { return LoopbackServer::Response { .status = c.status, .body = c.body }; });
        Outcome outcome;
        makeOperation(server.baseURL() + "/answer", transport, outcome)->start();
        ASSERT_TRUE(finish(outcome));
        EXPECT_FALSE(outcome.succeeded);
        auto& op = *outcome.operation;
        EXPECT_EQ(op.statusCode(), c.status);
        ASSERT_TRUE(op.error());
        EXPECT_EQ(op.error()->domain, c.domain);
        EXPECT_EQ(op.error()->code, c.code);
        EXPECT_EQ(op.responseJSON() != nullptr, c.hasJSON);
        // The raw bytes stay available in all four cases, decoded or not.
        EXPECT_EQ(std::string(op.responseBody().begin(), op.responseBody().end()), c.body);
    }
}

TEST_F(JSONRequestOperationTest, TransferFailuresCarryURLErrorCodes)
{
    int closedPort;
    {
        // The server lives just long enough to be given a port. Once this scope ends the port is
        // closed, which yields an address where a connection is refused.
        LoopbackServer gone;
        closedPort = gone.port();
    }
    // With requests held, /slow gets no answer, so its limit of 0.2 seconds is what ends the
    // transfer.
    server.setHoldsRequests(true);
    struct Case {
        const char* name;
        HTTPRequest request;
        int code;
    };
    const std::vector<Case> cases = {
        { "nothing listens", { .url = "http://127.0.0.1:" + std::to_string(closedPort) + "/x" }, URLError::CannotConnectToHost },
        { "answer too slow", { .url = server.baseURL() + "/slow", .timeout = 0.2 }, URLError::TimedOut },
        { "not a URL", { .url = "notascheme://x" }, URLError::BadURL },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome outcome;
        auto operation = JSONRequestOperation::create(c.request, transport);
        // Only the failure block counts, so an unexpected success would leave the count at zero
        // and finish would report it.
        operation->setCompletionBlocks(nullptr, [&](auto& op) { outcome.operation = op; outcome.calls++; });
        operation->start();
        ASSERT_TRUE(finish(outcome));
        ASSERT_TRUE(outcome.operation->error());
        EXPECT_EQ(outcome.operation->error()->domain, URLError::Domain);
        EXPECT_EQ(outcome.operation->error()->code, c.code);
    }
    server.releaseAll();
}

TEST_F(JSONRequestOperationTest, OversizedBodyIsRefused)
{
    // Spaces before {} keep the body valid JSON, so its 10002 bytes against a limit of 4096 are
    // the only reason to fail. Nothing of the partial body is kept.
    server.setHandler("/big", [](const LoopbackServer::Request&) { return LoopbackServer::Response { .body = std::string(10000, ' ') + "{}" }; });
    Outcome outcome;
    auto operation = JSONRequestOperation::create({ .url = server.baseURL() + "/big", .maximumResponseSize = 4096 }, transport);
    operation->setCompletionBlocks(nullptr, [&](auto& op) { outcome.operation = op; outcome.calls++; });
    operation->start();
    ASSERT_TRUE(finish(outcome));
    EXPECT_EQ(outcome.operation->error()->code, URLError::DataLengthExceedsMaximum);
    EXPECT_TRUE(outcome.operation->responseBody().empty());
}

TEST_F(JSONRequestOperationTest, CancelEndsAHeldTransferOnceWithCancelled)
{
    server.setHoldsRequests(true);
    Outcome outcome;
    auto operation = makeOperation(server.baseURL() + "/held", transport, outcome);
    operation->start();
    // Waiting until the server holds the request makes sure that a transfer really in flight is
    // cancelled, not one that has yet to connect.
    ASSERT_TRUE(server.waitForHeld(1));
    EXPECT_TRUE(NetworkActivityIndicator::isVisible());
    operation->cancel();
    // The second cancel must change nothing; the count below stays at one.
    operation->cancel();
    ASSERT_TRUE(finish(outcome));
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_TRUE(operation->isCancelled());
    EXPECT_EQ(operation->error()->code, URLError::Cancelled);
    server.releaseAll();
    // Gives a late answer from the released request its chance to cause a second completion before
    // the count is checked.
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_FALSE(NetworkActivityIndicator::isVisible());
}

TEST_F(JSONRequestOperationTest, CompletionRunsOnTheChosenQueue)
{
    auto queue = DispatchQueue::createSerial("com.veldrin.test.completion");
    std::atomic<bool> onQueue { false };
    std::atomic<int> calls { 0 };
    // Takes the place of the fixture's transport inside this test. Without a set answer the fake
    // one succeeds, so the success block is the one expected.
    auto transport = FakeTransport::create();
    auto operation = JSONRequestOperation::create({ .url = "http://fake/x" }, transport);
    operation->setCompletionQueue(queue);
    // The queue flag is stored before the count rises, so the wait below cannot end with the flag
    // still unset.
    operation->setCompletionBlocks([&](auto&) { onQueue = queue->isCurrent(); calls++; }, nullptr);
    operation->start();
    ASSERT_TRUE(runUntil([&] { return calls > 0; }));
    EXPECT_TRUE(onQueue);
}

TEST_F(JSONRequestOperationTest, FakeTransportHoldsCountsAndAnswersErrors)
{
    auto fake = FakeTransport::create();
    fake->setHoldsTransfers(true);
    fake->setAnswer("http://fake/offline", { .errorCode = URLError::DataNotAllowed });
    // Sized once and not grown, because an Outcome holds an atomic and cannot be copied or moved,
    // and the blocks keep references to the elements.
    std::vector<Outcome> outcomes(3);
    std::vector<std::shared_ptr<JSONRequestOperation>> operations;
    const char* urls[] = { "http://fake/a", "http://fake/offline", "http://fake/c" };
    for (int i = 0; i < 3; ++i) {
        operations.push_back(makeOperation(urls[i], fake, outcomes[i]));
        operations.back()->start();
    }
    EXPECT_EQ(fake->inFlightCount(), 3u);
    // Releasing by address ends just that transfer, so the count falls from 3 to 2 and the first
    // operation has still not reported.
    EXPECT_TRUE(fake->release("http://fake/offline"));
    ASSERT_TRUE(runUntil([&] { return outcomes[1].calls > 0; }));
    EXPECT_EQ(operations[1]->error()->code, URLError::DataNotAllowed);
    EXPECT_EQ(fake->inFlightCount(), 2u);
    EXPECT_EQ(outcomes[0].calls, 0);
    fake->releaseAll();
    ASSERT_TRUE(runUntil([&] { return outcomes[0].calls > 0 && outcomes[2].calls > 0; }));
    EXPECT_TRUE(outcomes[0].succeeded);
    // Compared in order: the transport lists addresses as they were started, not as they finished.
    EXPECT_EQ(fake->startedURLs(), std::vector<std::string>(std::begin(urls), std::end(urls)));
}

TEST_F(JSONRequestOperationTest, TransferEndedBlockRunsOnceOffTheCompletionQueueBeforeTheCompletion)
{
    struct Case {
        const char* name;
        bool cancel;
    };
    // Runs the same checks for an answered and a cancelled transfer, since the ended block has to
    // run exactly once in both.
    for (auto c : { Case { "answered", false }, Case { "cancelled", true } }) {
        SCOPED_TRACE(c.name);
        auto fake = FakeTransport::create();
        fake->setHoldsTransfers(true);
        Outcome outcome;
        auto operation = makeOperation("http://fake/ended", fake, outcome);
        std::atomic<int> ended { 0 };
        // Both flags start at the value that fails the checks below, so a block that never runs
        // cannot pass by accident.
        std::atomic<bool> endedBeforeCompletion { false };
        std::atomic<bool> endedOnMain { true };
        operation->setTransferEndedBlock([&] {
            // The completion raises calls, so a zero here means that it has not run yet.
            endedBeforeCompletion = outcome.calls == 0;
            endedOnMain = RunLoop::isMainThread();
            ended++;
        });
        operation->start();
        EXPECT_EQ(ended, 0);
        if (c.cancel)
            operation->cancel();
        else
            fake->release();
        ASSERT_TRUE(finish(outcome));
        EXPECT_EQ(ended, 1);
        EXPECT_TRUE(endedBeforeCompletion);
        EXPECT_FALSE(endedOnMain);
        EXPECT_TRUE(outcome.onMain);
        EXPECT_EQ(outcome.succeeded, !c.cancel);
        // After a cancel the fake may still have an answer to give. Releasing it and draining the
        // main loop shows that the ended block does not run again.
        fake->releaseAll();
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(ended, 1);
    }
}
