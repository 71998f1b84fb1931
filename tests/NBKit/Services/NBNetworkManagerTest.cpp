/*
 * Drives the request manager with many services at once and checks how transfers are shared,
 * queued, cancelled and answered. Services with equal URLs share one transfer, led by one of them,
 * and at most five transfers hold a slot. A loopback server that can hold requests, or a fake
 * transport that can hold transfers, stops the work at a known point so a test can act in between.
 * Outcomes arrive on the main run loop, so tests pump it with runUntil, and drain it with
 * runUntilIdle before claiming that nothing more was reported.
 */
#include "NBKit/Model/NBLocation.h"
#include "NBKit/Services/NBLocationSearchService.h"
#include "tests/NBKit/Services/ServiceTestSupport.h"
#include "tests/Support/FakeTransport.h"

#include <chrono>
#include <condition_variable>
#include <thread>

using namespace veldrin::test;

namespace {

/// Holds whoever waits on it until opened (bounded, so a broken test fails instead of hanging).
class Gate {
public:
    // Counts the caller before it sleeps, so another thread can tell from waiting() that it has
    // arrived. The condition is checked first, so a wait that begins after open() returns at once.
    // When the ten seconds run out it simply returns, and the test has to notice from its own
    // checks.
    void wait()
    {
        std::unique_lock lock(m_mutex);
        ++m_waiting;
        m_changed.notify_all();
        m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_open; });
    }
    // Opens for good: nothing sets the flag back, so later callers pass straight through.
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // Tells how many have arrived so far, not how many are still held, because leaving does not
    // lower the count.
    int waiting() const
    {
        std::lock_guard lock(m_mutex);
        return m_waiting;
    }

private:
    // Mutable so that the const waiting() can lock it.
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open { false };
    int m_waiting { 0 };
};

/// A test service whose parsing waits at a gate: its answer is in, its outcome is not ready yet.
class GatedService : public NBNetworkService {
public:
    // The constructor is private, so each instance starts out owned by a shared pointer. That is
    // also why this uses new: std::make_shared could not reach the constructor.
    static std::shared_ptr<GatedService> create(std::string path, std::shared_ptr<Gate> gate)
    {
        return std::shared_ptr<GatedService>(new GatedService(std::move(path), std::move(gate)));
    }
    std::string cacheId() const override { return m_path; }
    std::string requestURLString() const override
    {
        // The parsing test expects a TestService for the same path to join this one, and services
        // join by URL, so both must build the same string.
        return URLStringWithBaseURLString(NBServiceSettings::baseURL() + m_path, NBPreferenceQueryParamAPIKey | NBPreferenceQueryParamLanguage, { { "details", "true" } });
    }
    NBEntity parseJSONResponse(const nlohmann::json& root, std::optional<plat::Error>* error) override
    {
        // Holds whichever thread does the parsing. The test has to open the gate from another
        // thread, or the parse resumes only when the wait runs out.
        m_gate->wait();
        return NBNetworkService::parseJSONResponse(root, error);
    }

private:
    GatedService(std::string path, std::shared_ptr<Gate> gate)
        : m_path(std::move(path))
        , m_gate(std::move(gate))
    {
        setParser(std::make_shared<TestRecordParser>());
        setDao(std::make_shared<TestDAO>());
    }
    std::string m_path;
    std::shared_ptr<Gate> m_gate;
};

}

class NBNetworkManagerTest : public ServiceTest {
protected:
    // Creates a service and asks at once. The caller keeps the returned service to cancel or
    // inspect it, and the completion to see what was reported.
    std::shared_ptr<TestService> start(const std::string& path, Completion& completion)
    {
        auto service = TestService::create(path);
        service->retrieve(completion.handler());
        return service;
    }

    /// Holds every slot with a transfer of its own, on a fake transport that holds transfers.
    std::shared_ptr<plat::FakeTransport> fillTheSlots(std::vector<Completion>& completions, std::vector<std::shared_ptr<TestService>>& services)
    {
        auto fake = plat::FakeTransport::create();
        plat::HTTPTransport::setShared(fake);
        fake->setHoldsTransfers(true);
        fake->setDefaultAnswer({ .body = R"({"text":"answer","number":7})" });
        // The vector gets its full size before handlers are taken from its elements, because
        // growing it later would move them.
        completions.resize(NBNetworkManager::MaxNumberOfConcurrentRequests);
        for (std::size_t i = 0; i < completions.size(); ++i) {
            services.push_back(TestService::create("/busy" + std::to_string(i)));
            // Tests may call this several times with the same paths. Without the bypass, an answer
            // stored earlier could serve a service with no transfer, and its slot would stay free.
            services.back()->setShouldBypassCache(true);
            services.back()->retrieve(completions[i].handler());
        }
        // Transfers start asynchronously, so this waits until each slot is really taken. It is an
        // EXPECT because the fatal ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(runUntil([&] { return fake->inFlightCount() == completions.size(); }));
        return fake;
    }
};

TEST_F(NBNetworkManagerTest, FiveTransfersRunAndTheSixthWaitsItsTurn)
{
    server.setHoldsRequests(true);
    std::vector<Completion> completions(6);
    std::vector<std::shared_ptr<TestService>> services;
    for (int i = 0; i < 6; ++i)
        services.push_back(start("/p" + std::to_string(i), completions[i]));
    // With five requests held at the server no slot can free itself, so the counts below stand
    // still while they are read.
    ASSERT_TRUE(server.waitForHeld(5));
    EXPECT_EQ(manager()->numberOfExecutingRequests(), 5);
    EXPECT_EQ(manager()->numberOfQueuedServices(), 1u);
    EXPECT_EQ(server.requestCount("/p5"), 0);
    // A service waiting for a slot still reads as not started, although it has been asked.
    EXPECT_EQ(services[5]->status(), NBNetworkService::NotStarted);

    ASSERT_TRUE(server.releaseOne("/p0"));
    ASSERT_TRUE(runUntil([&] { return completions[0].calls > 0; }));
    // Four of the old requests are still held, so reaching five again means that /p5 has taken the
    // slot of /p0.
    ASSERT_TRUE(server.waitForHeld(5));
    EXPECT_EQ(server.requestCount("/p5"), 1);
    EXPECT_EQ(manager()->numberOfQueuedServices(), 0u);

    // Holding is switched off before the release, so that a request arriving afterwards is not
    // held in its turn.
    server.setHoldsRequests(false);
    server.releaseAll();
    ASSERT_TRUE(runUntil([&] { return std::ranges::all_of(completions, [](auto& c) { return c.calls == 1; }); }));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(text(completions[i].result), "/p" + std::to_string(i));
}

TEST_F(NBNetworkManagerTest, EqualURLsShareOneTransferAndOneResult)
{
    server.setHoldsRequests(true);
    Completion first, second;
    auto leader = start("/same", first);
    // Waits until the first request is out, so the second service meets a running transfer rather
    // than racing with its start.
    ASSERT_TRUE(server.waitForHeld(1));
    auto follower = start("/same", second);
    server.setHoldsRequests(false);
    server.releaseAll();
    ASSERT_TRUE(runUntil([&] { return first.calls > 0 && second.calls > 0; }));
    EXPECT_EQ(server.requestCount("/same"), 1);
    // Both get the very same object, not merely an equal one, so the shared answer is handed out
    // without a second parse.
    EXPECT_TRUE(first.result.isSameObject(second.result));
    EXPECT_TRUE(first.onMain && second.onMain);
    EXPECT_EQ(follower->status(), NBNetworkService::Finished);

    // After the transfer ended, the same URL starts a new one.
    auto later = TestService::create("/same");
    // Without the bypass, the answer stored by the first transfer could serve this service and no
    // new request would show.
    later->setShouldBypassCache(true);
    Completion third;
    later->retrieve(third.handler());
    ASSERT_TRUE(runUntil([&] { return third.calls > 0; }));
    EXPECT_EQ(server.requestCount("/same"), 2);
}

TEST_F(NBNetworkManagerTest, SameURLAsAWaitingServiceJoinsItInsteadOfTheList)
{
    server.setHoldsRequests(true);
    std::vector<Completion> completions(7);
    std::vector<std::shared_ptr<TestService>> services;
    for (int i = 0; i < 5; ++i)
        services.push_back(start("/busy" + std::to_string(i), completions[i]));
    services.push_back(start("/later", completions[5]));
    services.push_back(start("/later", completions[6]));
    ASSERT_TRUE(server.waitForHeld(5));
    // The five busy paths take the slots, so both /later services have to wait, and together they
    // count as one entry.
    EXPECT_EQ(manager()->numberOfQueuedServices(), 1u);
    server.setHoldsRequests(false);
    server.releaseAll();
    ASSERT_TRUE(runUntil([&] { return std::ranges::all_of(completions, [](auto& c) { return c.calls == 1; }); }));
    EXPECT_EQ(server.requestCount("/later"), 1);
    EXPECT_TRUE(completions[5].result.isSameObject(completions[6].result));
}

TEST_F(NBNetworkManagerTest, CancelledLeaderLeavesTheTransferToItsFollower)
{
    server.setHoldsRequests(true);
    Completion leaderCompletion, followerCompletion;
    auto leader = start("/shared", leaderCompletion);
    ASSERT_TRUE(server.waitForHeld(1));
    auto follower = start("/shared", followerCompletion);
    // The follower has to be registered before the cancel, or the test would meet a transfer with
    // a single service instead.
    ASSERT_TRUE(runUntil([&] { return manager()->isLeaderService(leader); }));
    leader->cancel();
    // The follower still needs the answer, so the cancel must neither stop the transfer nor free
    // its slot.
    EXPECT_EQ(manager()->numberOfExecutingRequests(), 1);
    server.releaseAll();
    ASSERT_TRUE(runUntil([&] { return followerCompletion.calls > 0; }));
    EXPECT_EQ(text(followerCompletion.result), "/shared");
    // Runs what is left on the main loop, so a late call to the cancelled handler would be counted
    // by the next check.
    plat::RunLoop::main().runUntilIdle();
    EXPECT_EQ(leaderCompletion.calls, 0);
    // A cancelled service ends as Finished like others; what sets it apart here is that its
    // handler was not called.
    EXPECT_EQ(leader->status(), NBNetworkService::Finished);
}

// A screen that fetches again cancels its fetch and asks at once; the cancel and the new ask reach
// the manager from different threads, in either order. Either way the request already out serves
// the new ask.
TEST_F(NBNetworkManagerTest, AnAskRightAfterTheOnlyAskerCancelledJoinsTheRequestInFlight)
{
    enum class Order {
        CancelArrivesFirst,
        AskArrivesFirst,
    };
    struct Case {
        const char* path;
        Order order;
    };
    // Each order has a path of its own, so the request count and the stored answer of one round
    // cannot hide a mistake in the other.
    for (const Case& c : { Case { "/cancel-then-ask", Order::CancelArrivesFirst }, Case { "/ask-then-cancel", Order::AskArrivesFirst } }) {
        SCOPED_TRACE(c.path);
        server.setHoldsRequests(true);
        Completion cancelledCompletion, askerCompletion;
        auto cancelled = start(c.path, cancelledCompletion);
        ASSERT_TRUE(server.waitForHeld(1));
        std::shared_ptr<TestService> asker;
        if (c.order == Order::AskArrivesFirst) {
            asker = start(c.path, askerCompletion);
            // Waits until the manager has both services on the transfer, so the ask is certain to
            // be in before the cancel.
            ASSERT_TRUE(runUntil([&] { return manager()->isLeaderService(cancelled); }));
        }
        cancelled->cancel();
        // The manager has taken the cancel: the cancelled service has its empty outcome.
        ASSERT_TRUE(runUntil([&] { return cancelled->status() == NBNetworkService::Finished; }));
        // Here the cancelled service was alone on the transfer, so the request is running with no
        // one waiting when the new ask arrives and has to take it over.
        if (c.order == Order::CancelArrivesFirst)
            asker = start(c.path, askerCompletion);

        server.setHoldsRequests(false);
        server.releaseAll();
        // Also waits for the connection entries to go, so that a surplus second request would have
        // ended before the requests are counted.
        ASSERT_TRUE(runUntil([&] { return askerCompletion.calls > 0 && manager()->numberOfConnectionIDs() == 0; }));
        plat::RunLoop::main().runUntilIdle();
        EXPECT_EQ(server.requestCount(c.path), 1);
        EXPECT_EQ(askerCompletion.calls, 1);
        EXPECT_FALSE(askerCompletion.error);
        EXPECT_EQ(text(askerCompletion.result), c.path);
        EXPECT_TRUE(TestDAO().findById(c.path)) << "the answer of the ask is stored";
        EXPECT_EQ(cancelledCompletion.calls, 0);
    }
}

TEST_F(NBNetworkManagerTest, ATransferNoOneWaitsForRunsOnUntilAnotherNeedsItsSlot)
{
    std::vector<Completion> busyCompletions;
    std::vector<std::shared_ptr<TestService>> busy;
    auto fake = fillTheSlots(busyCompletions, busy);
    busy.front()->cancel();
    ASSERT_TRUE(runUntil([&] { return busy.front()->status() == NBNetworkService::Finished; }));
    // The service finishes as soon as it is cancelled, but its transfer stays in flight and keeps
    // its slot while nothing else wants it.
    EXPECT_EQ(fake->inFlightCount(), busy.size());
    EXPECT_EQ(manager()->numberOfExecutingRequests(), NBNetworkManager::MaxNumberOfConcurrentRequests);

    // Another URL takes its slot at once instead of waiting behind it.
    Completion newcomerCompletion;
    auto newcomer = start("/newcomer", newcomerCompletion);
    // With all slots taken, the newcomer can start only if the abandoned transfer gives way. The
    // counts below stay at the maximum, so it is replaced and not joined by a sixth.
    ASSERT_TRUE(runUntil([&] { return fake->startCount(newcomer->requestURL()) == 1; }));
    EXPECT_EQ(manager()->numberOfQueuedServices(), 0u);
    EXPECT_EQ(manager()->numberOfExecutingRequests(), NBNetworkManager::MaxNumberOfConcurrentRequests);
    EXPECT_EQ(fake->inFlightCount(), busy.size());

    fake->setHoldsTransfers(false);
    fake->releaseAll();
    ASSERT_TRUE(runUntil([&] { return newcomerCompletion.calls > 0 && manager()->numberOfExecutingRequests() == 0; }));
    plat::RunLoop::main().runUntilIdle();
    EXPECT_EQ(busyCompletions.front().calls, 0);
    // The transfer that gave way ended without an answer, so nothing is stored for /busy0.
    EXPECT_FALSE(TestDAO().findById("/busy0"));
}

TEST_F(NBNetworkManagerTest, CancellingTheOnlyServiceFreesItsSlotForTheFirstWaiting)
{
    server.setHoldsRequests(true);
    std::vector<Completion> completions(7);
    std::vector<std::shared_ptr<TestService>> services;
    for (int i = 0; i < 7; ++i)
        services.push_back(start("/c" + std::to_string(i), completions[i]));
    ASSERT_TRUE(server.waitForHeld(5));
    ASSERT_EQ(manager()->numberOfQueuedServices(), 2u);

    // A waiting service's cancel leaves the running count alone.
    services[6]->cancel();
    EXPECT_EQ(manager()->numberOfExecutingRequests(), 5);
    // The cancelled service keeps its place in the queue, which is why two are still counted.
    EXPECT_EQ(manager()->numberOfQueuedServices(), 2u);

    // The only service of a running transfer: its slot goes to the first waiting service.
    services[0]->cancel();
    // /c5 was the first in the queue, so it is the one to get the slot.
    ASSERT_TRUE(runUntil([&] { return server.requestCount("/c5") == 1; }));
    EXPECT_EQ(manager()->numberOfExecutingRequests(), 5);

    server.setHoldsRequests(false);
    server.releaseAll();
    // The cancelled waiting service still runs in its turn; its answer reaches the store.
    ASSERT_TRUE(runUntil([&] { return server.requestCount("/c6") == 1 && TestDAO().findById("/c6"); }));
    ASSERT_TRUE(runUntil([&] { return completions[5].calls > 0; }));
    plat::RunLoop::main().runUntilIdle();
    EXPECT_EQ(completions[0].calls, 0);
    // The answer of /c6 was stored, but its cancelled service must still not call its handler.
    EXPECT_EQ(completions[6].calls, 0);
    // The transfer of /c0 was cut short to free its slot, so no answer of it reached the store.
    EXPECT_FALSE(TestDAO().findById("/c0"));
}

TEST_F(NBNetworkManagerTest, CancelRacingTheEndOfATransferFreesOneSlot)
{
    auto fake = plat::FakeTransport::create();
    plat::HTTPTransport::setShared(fake);
    fake->setHoldsTransfers(true);
    std::atomic<int> maxInFlight { 0 };
    // Which comes first, the cancel or the end of the transfer, is up to the scheduler, so many
    // rounds are run to meet both orders.
    for (int round = 0; round < 40; ++round) {
        std::vector<std::shared_ptr<TestService>> services;
        // Seven services for five slots leave two waiting, so a freed slot has a taker at once and
        // a slot freed twice could start one transfer too many.
        for (int i = 0; i < 7; ++i) {
            auto service = TestService::create("/race" + std::to_string(round) + "-" + std::to_string(i));
            service->setShouldBypassCache(true);
            service->startService();
            services.push_back(service);
        }
        ASSERT_TRUE(runUntil([&] { return fake->inFlightCount() == 5; }));
        // Cancels from a second thread while this one ends transfers, so both ways of freeing a
        // slot can hit the same transfer.
        std::thread canceller([&] {
            for (auto& service : services)
                service->cancel();
        });
        for (int i = 0; i < 7; ++i) {
            fake->release();
            // Samples the count after each release, to catch a moment with more than five
            // transfers that would be gone by the end of the round.
            maxInFlight = std::max<int>(maxInFlight, static_cast<int>(fake->inFlightCount()));
        }
        canceller.join();
        fake->setHoldsTransfers(false);
        fake->releaseAll();
        // All three counts must be zero before the next round, or leftovers would blur what that
        // round shows.
        ASSERT_TRUE(runUntil([&] { return manager()->numberOfExecutingRequests() == 0 && fake->inFlightCount() == 0
                                      && manager()->numberOfQueuedServices() == 0; }))
            << "round " << round << " executing " << manager()->numberOfExecutingRequests();
        fake->setHoldsTransfers(true);
    }
    EXPECT_LE(maxInFlight, 5);
    // A freed slot counted twice would let the next batch run six at once.
    std::vector<std::shared_ptr<TestService>> services;
    for (int i = 0; i < 6; ++i) {
        services.push_back(TestService::create("/after" + std::to_string(i)));
        services.back()->startService();
    }
    // Five in flight out of six started means the limit still holds after the races; the sixth
    // must be the one in the queue.
    ASSERT_TRUE(runUntil([&] { return fake->inFlightCount() == 5; }));
    EXPECT_EQ(manager()->numberOfExecutingRequests(), 5);
    EXPECT_EQ(manager()->numberOfQueuedServices(), 1u);
    fake->setHoldsTransfers(false);
    fake->releaseAll();
    ASSERT_TRUE(runUntil([&] { return fake->inFlightCount() == 0 && manager()->numberOfExecutingRequests() == 0; }));
    fake->releaseAll();
}

TEST_F(NBNetworkManagerTest, RestartingAServiceMidTransferGivesItsSlotBack)
{
    auto fake = plat::FakeTransport::create();
    plat::HTTPTransport::setShared(fake);
    fake->setHoldsTransfers(true);
    // One search object asked again and again, as while typing: each ask replaces the previous.
    std::vector<std::pair<std::string, std::string>> items;
    auto service = TestService::create("/typing");
    Completion completion;
    for (int keystroke = 0; keystroke < 8; ++keystroke) {
        // Drops the previous ask before the next. The bypass is set again afterwards, so the ask
        // does not depend on whether the flag survives cleanUp.
        service->cleanUp();
        service->setShouldBypassCache(true);
        service->retrieve(completion.handler());
    }
    // Eight asks may have started several transfers. The count falls to one only when each
    // replaced ask has given its slot back.
    ASSERT_TRUE(runUntil([&] { return manager()->numberOfExecutingRequests() <= 1 && fake->inFlightCount() >= 1; }));
    fake->setHoldsTransfers(false);
    fake->releaseAll();
    ASSERT_TRUE(runUntil([&] { return completion.calls > 0 && manager()->numberOfExecutingRequests() == 0; }));
    plat::RunLoop::main().runUntilIdle();
    // Of the eight asks just one may report, although they share a single completion.
    EXPECT_EQ(completion.calls, 1);
}

TEST_F(NBNetworkManagerTest, SlotIsHandedOnWhenTheAnswerIsInWhileItIsStillParsed)
{
    auto fake = plat::FakeTransport::create();
    plat::HTTPTransport::setShared(fake);
    fake->setHoldsTransfers(true);
    fake->setDefaultAnswer({ .body = R"({"text":"answer","number":7})" });
    auto gate = std::make_shared<Gate>();
    auto gated = GatedService::create("/slow", gate);
    Completion gatedCompletion;
    gated->setCompletionHandler(gatedCompletion.handler());
    gated->startService();
    std::vector<Completion> completions(5);
    std::vector<std::shared_ptr<TestService>> services;
    // Together with /slow these make six, so /q4 is the one left waiting for a slot.
    for (int i = 0; i < 5; ++i)
        services.push_back(start("/q" + std::to_string(i), completions[i]));
    ASSERT_TRUE(runUntil([&] { return fake->inFlightCount() == 5 && manager()->numberOfQueuedServices() == 1; }));

    // The answer of /slow is in; its parsing waits. The waiting /q4 starts meanwhile.
    ASSERT_TRUE(fake->release(gated->requestURL()));
    // The slot is handed on before parsing begins, so the parse may reach its gate a moment later.
    ASSERT_TRUE(runUntil([&] { return fake->startCount(services[4]->requestURL()) == 1 && gate->waiting() == 1; }));
    // The five counted are now /q0 to /q4. /slow no longer counts, although its outcome is still
    // missing.
    EXPECT_EQ(manager()->numberOfExecutingRequests(), 5);
    EXPECT_EQ(manager()->numberOfQueuedServices(), 0u);

    // Until the outcome is ready, a service asking for the same URL joins the ended transfer.
    Completion lateCompletion;
    // No slot is free at this point, so a new transfer for /slow would show up in the queue count
    // below.
    auto late = start("/slow", lateCompletion);
    EXPECT_EQ(manager()->numberOfQueuedServices(), 0u); // also waits until it has registered

    // Opened only now, because the late service has to join while the outcome is still pending;
    // after that it could need a transfer of its own.
    gate->open();
    fake->setHoldsTransfers(false);
    fake->releaseAll();
    ASSERT_TRUE(runUntil([&] {
        return gatedCompletion.calls == 1 && lateCompletion.calls == 1
            && std::ranges::all_of(completions, [](auto& c) { return c.calls == 1; });
    }));
    EXPECT_EQ(fake->startCount(gated->requestURL()), 1u);
    EXPECT_EQ(text(gatedCompletion.result), "answer");
    // The late service gets the object parsed for the first one, so a single transfer and a single
    // parse serve both.
    EXPECT_TRUE(lateCompletion.result.isSameObject(gatedCompletion.result));
    ASSERT_TRUE(runUntil([&] { return manager()->numberOfExecutingRequests() == 0; }));
    plat::RunLoop::main().runUntilIdle();
    EXPECT_EQ(gatedCompletion.calls, 1);
}

namespace {

/// Reports of finished services wait here, on the request manager's queue, which they hold
/// meanwhile: a test can line up work behind it in an order of its choosing.
class BlockingDelegate : public NBNetworkServiceDelegate {
public:
    explicit BlockingDelegate(std::shared_ptr<Gate> gate)
        : m_gate(std::move(gate))
    {
    }
    // Each report counts as one arrival at the gate, so a test can wait for waiting() to reach 1
    // before it lines up more work.
    void networkServiceDidFinish(const std::shared_ptr<NBNetworkService>&) override { m_gate->wait(); }

private:
    std::shared_ptr<Gate> m_gate;
};

}

TEST_F(NBNetworkManagerTest, ALiveServiceAskingRightAfterACancelGetsAnAnswerNotTheCancel)
{
    auto fake = plat::FakeTransport::create();
    plat::HTTPTransport::setShared(fake);
    fake->setHoldsTransfers(true);
    fake->setDefaultAnswer({ .body = R"({"text":"answer","number":7})" });
    Completion cancelledCompletion, askerCompletion;
    auto cancelled = start("/u", cancelledCompletion);
    ASSERT_TRUE(runUntil([&] { return fake->inFlightCount() == 1; }));

    // Another service's report holds the manager's queue, so the cancel's question whether
    // anyone else waits is answered before the new service registers, and the cancel's end
    // arrives after it has.
    auto gate = std::make_shared<Gate>();
    auto blocker = TestService::create("/blocker");
    auto delegate = std::make_shared<BlockingDelegate>(gate);
    blocker->setDelegate(delegate);
    blocker->startService();
    ASSERT_TRUE(runUntil([&] { return fake->inFlightCount() == 2; }));
    // Only the blocker is released. Its report then occupies the manager's queue, while the
    // transfer of /u stays in flight.
    ASSERT_TRUE(fake->release(blocker->requestURL()));
    ASSERT_TRUE(runUntil([&] { return gate->waiting() == 1; }));
    // The cancel gets a thread of its own, because it may have to wait for the manager's queue,
    // which stays held until this thread opens the gate.
    std::thread canceller([&] { cancelled->cancel(); });
    // The service counts as cancelled before the manager has dealt with it, so this shows that the
    // cancel has begun and not that it is over.
    ASSERT_TRUE(runUntil([&] { return cancelled->isCancelled(); }));
    auto asker = start("/u", askerCompletion);
    gate->open();
    // Joined after the gate is open; joining first could leave this thread waiting for a cancel
    // that itself waits for the gate.
    canceller.join();

    fake->setHoldsTransfers(false);
    fake->releaseAll();
    ASSERT_TRUE(runUntil([&] { return askerCompletion.calls == 1; }));
    EXPECT_EQ(text(askerCompletion.result), "answer");
    EXPECT_FALSE(askerCompletion.error);
    plat::RunLoop::main().runUntilIdle();
    EXPECT_EQ(cancelledCompletion.calls, 0);
}

TEST_F(NBNetworkManagerTest, EveryCancelReportsOnceCallsNoBlockAndLeavesTheOthersTheirAnswer)
{
    // The places a service can hold in the manager when its cancel arrives. Each takes a different
    // way through the manager, but what the service reports must be the same.
    enum class Role {
        OnlyServiceOfARunningTransfer,
        WaitingForASlot,
        FollowerOfARunningTransfer,
        LeaderAFollowerStillWaitsFor,
    };
    struct Case {
        const char* path;
        Role role;
    };
    const std::vector<Case> cases = {
        { "/only", Role::OnlyServiceOfARunningTransfer },
        { "/waiting", Role::WaitingForASlot },
        { "/follower", Role::FollowerOfARunningTransfer },
        { "/leader", Role::LeaderAFollowerStillWaitsFor },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<Completion> busyCompletions;
        std::vector<std::shared_ptr<TestService>> busy;
        // Each role gets a new fake transport, so the start counts begin at zero in each round.
        auto fake = fillTheSlots(busyCompletions, busy);
        // One slot made free for the case's transfer: a cancelled transfer gives its slot to the
        // next one that needs it.
        if (c.role != Role::WaitingForASlot) {
            busy.front()->cancel();
            ASSERT_TRUE(runUntil([&] { return busy.front()->status() == NBNetworkService::Finished; }));
        }

        Completion cancelledCompletion, otherCompletion;
        std::shared_ptr<TestService> other;
        // The order of asking sets the role: whoever asks first leads. Started here, the other
        // service makes the one to be cancelled its follower; started after it, further down, it
        // becomes the follower.
        if (c.role == Role::FollowerOfARunningTransfer)
            other = start(c.path, otherCompletion);
        auto cancelled = TestService::create(c.path);
        auto delegate = std::make_shared<CountingDelegate>();
        cancelled->setDelegate(delegate);
        cancelled->retrieve(cancelledCompletion.handler());
        if (c.role == Role::LeaderAFollowerStillWaitsFor)
            other = start(c.path, otherCompletion);
        cancelled->cancel();
        ASSERT_TRUE(runUntil([&] { return cancelled->status() == NBNetworkService::Finished; }));
        // A service still waiting for its slot has sent nothing. In the other roles one transfer
        // has started, shared or not.
        EXPECT_EQ(fake->startCount(cancelled->requestURL()), c.role == Role::WaitingForASlot ? 0u : 1u);

        fake->setHoldsTransfers(false);
        fake->releaseAll();
        ASSERT_TRUE(runUntil([&] {
            return (!other || otherCompletion.calls > 0) && manager()->numberOfExecutingRequests() == 0
                && manager()->numberOfConnectionIDs() == 0;
        }));
        plat::RunLoop::main().runUntilIdle();
        // The delegate hears once that the service ended, even when cancelled, while the
        // completion handler stays silent.
        EXPECT_EQ(delegate->reports, 1);
        EXPECT_EQ(cancelledCompletion.calls, 0);
        if (other) {
            EXPECT_EQ(otherCompletion.calls, 1);
            EXPECT_EQ(text(otherCompletion.result), "answer");
            // The remaining service is served by the transfer that was already running, so the
            // cancel must not lead to a second start.
            EXPECT_EQ(fake->startCount(other->requestURL()), 1u);
        }
    }
}

TEST_F(NBNetworkManagerTest, AServiceAskingForAURLWhoseWaitingTransferLostItsServiceJoinsIt)
{
    std::vector<Completion> busyCompletions;
    std::vector<std::shared_ptr<TestService>> busy;
    auto fake = fillTheSlots(busyCompletions, busy);
    Completion cancelledCompletion, laterCompletion;
    auto cancelled = start("/wanted", cancelledCompletion);
    cancelled->cancel();
    auto later = start("/wanted", laterCompletion);
    // The cancelled entry keeps its place and the new service joins it: one in the queue, where a
    // separate entry would make two.
    EXPECT_EQ(manager()->numberOfQueuedServices(), 1u);

    fake->setHoldsTransfers(false);
    fake->releaseAll();
    ASSERT_TRUE(runUntil([&] { return laterCompletion.calls > 0 && manager()->numberOfExecutingRequests() == 0; }));
    EXPECT_EQ(text(laterCompletion.result), "answer");
    // The URL goes out once, and its single answer reaches just the service that is still
    // interested.
    EXPECT_EQ(fake->startCount(later->requestURL()), 1u);
    plat::RunLoop::main().runUntilIdle();
    EXPECT_EQ(cancelledCompletion.calls, 0);
    EXPECT_EQ(laterCompletion.calls, 1);
}

TEST_F(NBNetworkManagerTest, ASearchTypedWhileEverySlotIsBusySendsOnlyItsLatestText)
{
    std::vector<Completion> busyCompletions;
    std::vector<std::shared_ptr<TestService>> busy;
    auto fake = fillTheSlots(busyCompletions, busy);
    auto search = NBLocationSearchService::serviceWithQueryType(0);
    std::vector<std::string> reported;
    // One search object is asked three times while no slot is free, so each new text can replace
    // the one before it has been sent.
    for (auto* text : { "s", "sa", "san" }) {
        search->retrieveLocationsMatchingName(text, [&](const NBEntity& result, const std::optional<plat::Error>&) {
            auto locations = result.as<std::vector<NBLocation>>();
            reported.push_back(locations && !locations->empty() ? locations->front().key().value_or("") : "<none>");
        });
    }
    // Set after the loop, because the request URL follows the latest text and now stands for
    // "san".
    fake->setAnswer(search->requestURL(), { .body = R"([{"Key":"san"}])" });

    fake->setHoldsTransfers(false);
    fake->releaseAll();
    ASSERT_TRUE(runUntil([&] { return !reported.empty() && manager()->numberOfExecutingRequests() == 0 && manager()->numberOfQueuedServices() == 0; }));
    plat::RunLoop::main().runUntilIdle();
    EXPECT_EQ(reported, std::vector<std::string> { "san" });
    auto started = fake->startedURLs();
    // Counts each autocomplete URL whatever its text, so a request for "s" or "sa" would be
    // noticed too. The next line shows that the one sent was the latest.
    EXPECT_EQ(std::ranges::count_if(started, [](const std::string& url) { return url.find("autocomplete") != std::string::npos; }), 1);
    EXPECT_EQ(fake->startCount(search->requestURL()), 1u);
}

TEST_F(NBNetworkManagerTest, AFailedURLAnswersTheServicesThatReuseFailuresUntilTheyAreForgotten)
{
    int answers = 0;
    server.setHandler("/broken", [&](const LoopbackServer::Request&) {
        // The first request gets status 500 and later ones 200. Setting the counter back to 0
        // makes the next request fail again.
        return LoopbackServer::Response { .status = ++answers == 1 ? 500 : 200, .body = R"({"text":"mended","number":2})" };
    });
    // Asks once and pumps the loop until the answer is in, so the calls below run strictly one
    // after another. The bypass keeps stored answers out, which leaves the remembered failure as
    // the only way to be answered without a request.
    auto ask = [&](bool reuses) {
        auto service = TestService::create("/broken");
        service->setShouldBypassCache(true);
        service->setReusesRecentFailure(reuses);
        Completion completion;
        service->retrieve(completion.handler());
        EXPECT_TRUE(runUntil([&] { return completion.calls > 0; }));
        return completion;
    };

    // The first transfer fails; a screen of the same refresh asking again is told so at once.
    auto first = ask(true);
    ASSERT_TRUE(first.error);
    auto again = ask(true);
    ASSERT_TRUE(again.error);
    // The second ask gets the same error code while the server still counts one request, so the
    // failure came from the manager's memory.
    EXPECT_EQ(again.error->code, first.error->code);
    EXPECT_FALSE(again.result);
    EXPECT_EQ(server.requestCount("/broken"), 1);
    // An ask answered from a remembered failure must not leave a connection entry behind.
    EXPECT_EQ(manager()->numberOfConnectionIDs(), 0u);

    // A caller that does not reuse failures (a search the user runs again) asks again; its
    // success forgets the failure.
    auto own = ask(false);
    EXPECT_FALSE(own.error);
    EXPECT_EQ(server.requestCount("/broken"), 2);
    EXPECT_EQ(manager()->numberOfFailedRequests(), 0u);

    // A failure again, remembered until the next refresh forgets it.
    answers = 0;
    EXPECT_TRUE(ask(true).error);
    EXPECT_TRUE(ask(true).error);
    // Two asks but one more request, from 2 to 3: the second ask reused the new failure.
    EXPECT_EQ(server.requestCount("/broken"), 3);
    // Once the failures are forgotten, even a service that reuses them has to send a request, the
    // fourth.
    manager()->forgetFailedRequests();
    auto retried = ask(true);
    EXPECT_FALSE(retried.error);
    EXPECT_EQ(text(retried.result), "mended");
    EXPECT_EQ(server.requestCount("/broken"), 4);
}

TEST_F(NBNetworkManagerTest, ASearchAskedAgainWhileItsTransferRunsHearsOnlyItsNewTextThoughTheOldAnswerComesLast)
{
    // One search object asked again, as a search screen asks its own: the answer for the first
    // text is held at the server until the second text has its answer.
    server.setHandler("/locations/v1/cities/autocomplete", [](const LoopbackServer::Request& request) {
        auto q = request.params.find("q");
        // Echoes the query text as the key of the only location, so a result shows which text it
        // answers.
        return LoopbackServer::Response { .body = nlohmann::json::array({ { { "Key", q == request.params.end() ? "" : q->second } } }).dump() };
    });
    struct Case {
        const char* first;
        const char* second;
        bool cancelsFirst; // else asking again alone drops the first ask
    };
    for (const Case& c : { Case { "d", "denver", true }, Case { "b", "boulder", false } }) {
        SCOPED_TRACE(c.first);
        auto search = NBLocationSearchService::serviceWithQueryType(0);
        std::vector<std::string> reported;
        // Each handler carries the text it was given for, and the key names the text that was
        // answered. A new handler fed the old answer would read "denver: d".
        auto reportAs = [&reported](std::string asked) {
            return [&reported, asked](const NBEntity& result, const std::optional<plat::Error>&) {
                auto locations = result.as<std::vector<NBLocation>>();
                reported.push_back(asked + ": " + (locations && !locations->empty() ? locations->front().key().value_or("") : "<none>"));
            };
        };
        server.setHoldsRequests(true);
        search->retrieveLocationsMatchingName(c.first, reportAs(c.first));
        ASSERT_TRUE(server.waitForHeld(1));
        // Only the first request is held. Holding ends before the second ask, so that one passes
        // while the first stays at the server.
        server.setHoldsRequests(false);
        if (c.cancelsFirst)
            search->cancel();
        search->retrieveLocationsMatchingName(c.second, reportAs(c.second));
        ASSERT_TRUE(runUntil([&] { return !reported.empty(); }));

        // The answer to the first text arrives only now, after the second has been reported. It
        // must neither be reported nor replace the locations.
        server.releaseAll();
        ASSERT_TRUE(runUntil([&] { return manager()->numberOfExecutingRequests() == 0 && manager()->numberOfConnectionIDs() == 0; }));
        plat::RunLoop::main().runUntilIdle();
        EXPECT_EQ(reported, std::vector<std::string> { std::string(c.second) + ": " + c.second });
        // The search object keeps the locations of the second text, so a screen that reads them
        // later does not see the old ones.
        EXPECT_EQ(search->locations() ? search->locations()->front().key() : std::nullopt, c.second);
    }
    // Two rounds with two asks each make four. The replaced request counts as well, since it had
    // reached the server before the second ask.
    EXPECT_EQ(server.requestCount("/locations/v1/cities/autocomplete"), 4) << "each ask one request";
}
