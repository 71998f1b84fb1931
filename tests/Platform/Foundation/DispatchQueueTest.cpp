/*
 * Checks the order, exclusion and thread choice of serial, global and main queues. Blocks go in
 * through async, sync or after, and the tests then wait for them: an empty sync drains a serial
 * queue, while runUntil turns the main run loop until a flag is set. Delays follow the fixture's
 * manual clock, so no test sleeps for real time.
 */
#include "Platform/Foundation/DispatchQueue.h"
#include "tests/Support/ManualClockTest.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using namespace plat;

class DispatchQueueTest : public veldrin::test::ManualClockTest { };

TEST_F(DispatchQueueTest, SerialQueueRunsBlocksOneAtATimeInOrder)
{
    auto queue = DispatchQueue::createSerial("com.nimbrix.test");
    std::vector<int> order;
    std::atomic<int> running { 0 };
    // Set if a block starts while another is still counted in running. The vector has no lock and
    // relies on this exclusion.
    std::atomic<bool> overlapped { false };
    for (int i = 0; i < 200; ++i) {
        queue->async([&, i] {
            if (running.fetch_add(1) != 0)
                overlapped = true;
            order.push_back(i);
            running.fetch_sub(1);
        });
        // True for 0, 50, 100 and 150. The sync waits behind the blocks already queued, so its -1
        // lands directly after i.
        if (i % 50 == 0)
            queue->sync([&] { order.push_back(-1); });
    }
    // Waits for the remaining blocks, which hold references to the locals above, before those are
    // read or go away.
    queue->sync([] { });
    EXPECT_FALSE(overlapped);
    std::vector<int> expected;
    for (int i = 0; i < 200; ++i) {
        expected.push_back(i);
        if (i % 50 == 0)
            expected.push_back(-1);
    }
    EXPECT_EQ(order, expected);
}

TEST_F(DispatchQueueTest, SyncFromManyThreadsNeverDeadlocksTheSerialQueue)
{
    auto queue = DispatchQueue::createSerial("com.nimbrix.contended");
    int counter = 0; // guarded by the queue alone
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                // Odd turns wait for their block and even ones do not, so waiting callers and
                // queued blocks compete for the queue.
                if (i % 2)
                    queue->sync([&] { ++counter; });
                else
                    queue->async([&] { ++counter; });
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // After the joins no thread adds more, but async blocks may still be pending; this one queues
    // behind them.
    queue->sync([] { });
    EXPECT_EQ(counter, 8 * 500);
}

TEST_F(DispatchQueueTest, IsCurrentInsideTheQueueAndItsNestedSyncs)
{
    auto outer = DispatchQueue::createSerial("outer");
    auto inner = DispatchQueue::createSerial("inner");
    bool outerSeen = false, bothSeen = false;
    outer->sync([&] {
        outerSeen = outer->isCurrent() && !inner->isCurrent();
        // A nested sync adds the inner queue without hiding the outer one.
        inner->sync([&] { bothSeen = outer->isCurrent() && inner->isCurrent(); });
    });
    EXPECT_TRUE(outerSeen);
    EXPECT_TRUE(bothSeen);
    EXPECT_TRUE(DispatchQueue::main()->isCurrent());
}

using DispatchQueueDeathTest = DispatchQueueTest;

TEST_F(DispatchQueueDeathTest, SyncOntoTheQueueYouAreOnIsCaught)
{
    // Runs the test binary afresh for each death check, as a plain fork is unreliable once worker
    // threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto queue = DispatchQueue::createSerial("com.nimbrix.self");
    EXPECT_DEATH(queue->sync([&] { queue->sync([] { }); }), "sync onto the serial queue \"com.nimbrix.self\"");
    EXPECT_DEATH(DispatchQueue::main()->sync([] { }), "sync onto the main queue");
}

TEST_F(DispatchQueueTest, WorkHandedBackToMainRunsOnTheMainThread)
{
    std::thread::id ranOn;
    bool done = false;
    DispatchQueue::global()->async([&] {
        DispatchQueue::main()->async([&] {
            ranOn = std::this_thread::get_id();
            done = true;
        });
    });
    // Main-queue blocks run while this turns the loop. Both variables are touched on the main
    // thread alone and need no atomics.
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(DispatchQueueTest, AfterOnAWorkerQueueWaitsForTheClock)
{
    std::atomic<bool> ran { false };
    DispatchQueue::global()->after(2.0, [&] { ran = true; });
    advance(1.9);
    EXPECT_FALSE(ran);
    // Takes the clock to 2.1 seconds, past the delay. The block then runs on a worker, hence the
    // wait that follows.
    advance(0.2);
    EXPECT_TRUE(runUntil([&] { return ran.load(); }));
}

TEST_F(DispatchQueueTest, MainQueueSyncFromAWorkerRunsOnMain)
{
    std::atomic<bool> done { false };
    bool onMain = false;
    std::thread worker([&] {
        DispatchQueue::main()->sync([&] { onMain = RunLoop::isMainThread(); });
        done = true;
    });
    // Must come before the join: the worker is blocked in sync until the main loop runs its block,
    // so joining first would hang.
    EXPECT_TRUE(runUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_TRUE(onMain);
}
