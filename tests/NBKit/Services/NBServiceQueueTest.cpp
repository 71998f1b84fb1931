/*
 * Runs groups of network services through one queue and checks when, where and how often the
 * queue's own completion arrives. Records stored beforehand let some services finish from the
 * cache, while the loopback server holds the requests of the others, so a test decides which
 * service ends last. After the awaited event the main run loop is drained before the counts are
 * read, because a surplus or premature call would otherwise go unseen.
 */
#include "NBKit/Services/NBServiceQueue.h"
#include "tests/NBKit/Services/ServiceTestSupport.h"

using namespace veldrin::test;

class NBServiceQueueTest : public ServiceTest {
protected:
    // The handler writes here through a reference, so the record has to be alive for as long as
    // the queue can still call back.
    struct QueueCompletion {
        int calls { 0 };
        bool onMain { false };
        std::vector<std::shared_ptr<NBNetworkService>> services;
    };
    NBServiceQueue::CompletionHandler handler(QueueCompletion& completion)
    {
        return [&completion](const std::vector<std::shared_ptr<NBNetworkService>>& services, const std::optional<plat::Error>& error) {
            ++completion.calls;
            completion.onMain = plat::RunLoop::isMainThread();
            completion.services = services;
            EXPECT_FALSE(error);
        };
    }
    // The path serves as the cache id because TestService::cacheId() returns its path; a service
    // made for the same path then finds this record.
    void store(const std::string& path) { TestDAO().create(NBEntity::make(TestRecord { path, 0 }), path); }
};

TEST_F(NBServiceQueueTest, EmptyQueueCompletesOnMainWithNoServices)
{
    auto queue = NBServiceQueue::create();
    // A null service is ignored: the queue still counts as empty and its list of services stays
    // empty.
    queue->addService(nullptr);
    QueueCompletion completion;
    queue->setCompletionHandler(handler(completion));
    queue->start();
    // start() must not call back from inside itself, even with nothing to do; the call comes once
    // the main run loop runs.
    EXPECT_EQ(completion.calls, 0);
    ASSERT_TRUE(runUntil([&] { return completion.calls > 0; }));
    EXPECT_TRUE(completion.onMain);
    EXPECT_TRUE(completion.services.empty());
}

TEST_F(NBServiceQueueTest, CompletesOnceAfterTheLastServiceInFinishingOrder)
{
    store("/cached1");
    store("/cached2");
    // Holding has to begin before start(), or the fetched service could finish ahead of the cached
    // ones.
    server.setHoldsRequests(true);
    auto fetched = TestService::create("/fetched");
    auto cached1 = TestService::create("/cached1");
    auto cached2 = TestService::create("/cached2");
    Completion ownBlock;
    fetched->setCompletionHandler(ownBlock.handler());
    auto queue = NBServiceQueue::create();
    for (auto& service : { fetched, cached1, cached2 })
        queue->addService(service);
    QueueCompletion completion;
    queue->setCompletionHandler(handler(completion));
    queue->start();
    ASSERT_TRUE(server.waitForHeld(1));
    ASSERT_TRUE(runUntil([&] { return cached1->status() == NBNetworkService::Finished && cached2->status() == NBNetworkService::Finished; }));
    // Two of three services are done here; draining the loop gives a completion that came too
    // early the chance to show.
    plat::RunLoop::main().runUntilIdle();
    EXPECT_EQ(completion.calls, 0);
    server.releaseAll();
    ASSERT_TRUE(runUntil([&] { return completion.calls > 0 && ownBlock.calls > 0; }));
    plat::RunLoop::main().runUntilIdle();
    EXPECT_EQ(completion.calls, 1);
    EXPECT_TRUE(completion.onMain);
    ASSERT_EQ(completion.services.size(), 3u);
    // The list follows the order of finishing, not of adding: the fetched service was added first
    // but comes last.
    EXPECT_EQ(completion.services[0], cached1);
    EXPECT_EQ(completion.services[1], cached2);
    EXPECT_EQ(completion.services[2], fetched);
    EXPECT_TRUE(cached1->isResultRetreivedFromCache());
    EXPECT_FALSE(fetched->isResultRetreivedFromCache());
    EXPECT_EQ(text(fetched->result()), "/fetched");
    EXPECT_EQ(ownBlock.calls, 1);
}

TEST_F(NBServiceQueueTest, CancelBeforeTheLastTransferEndsSuppressesEveryCompletion)
{
    store("/cached");
    server.setHoldsRequests(true);
    auto queue = NBServiceQueue::create();
    std::vector<Completion> blocks(3);
    std::vector<std::shared_ptr<TestService>> services = { TestService::create("/cached"), TestService::create("/slow1"), TestService::create("/slow2") };
    for (int i = 0; i < 3; ++i) {
        services[i]->setCompletionHandler(blocks[i].handler());
        queue->addService(services[i]);
    }
    QueueCompletion completion;
    queue->setCompletionHandler(handler(completion));
    queue->start();
    // Two requests are expected for three services, since the cached one needs no transfer.
    ASSERT_TRUE(server.waitForHeld(2));
    queue->cancelAllServices();
    ASSERT_TRUE(runUntil([&] { return services[1]->isCancelled() && services[2]->isCancelled(); }));
    // The held answers are let go after the cancel, so that late answers reach services already
    // cancelled.
    server.releaseAll();
    ASSERT_TRUE(runUntil([&] { return manager()->numberOfExecutingRequests() == 0; }));
    plat::RunLoop::main().runUntilIdle();
    EXPECT_EQ(completion.calls, 0);
    // The first block is left out because the cached service may have finished before the cancel.
    EXPECT_EQ(blocks[1].calls + blocks[2].calls, 0);
}
