#include "Platform/Foundation/WorkerThread.h"
#include "tests/Support/ChildProcess.h"
#include "tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>

using namespace plat;

namespace {

// A thread body that runs until asked to stop, as the platform's owners write theirs.
struct StoppableLoop {
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping { false };
    int stopRequests { 0 };

    void run()
    {
        std::unique_lock lock(mutex);
        wake.wait(lock, [&] { return stopping; });
    }
    void requestStop()
    {
        std::lock_guard lock(mutex);
        stopping = true;
        ++stopRequests;
        wake.notify_all();
    }
};

}

// stopAll() ends every worker thread of a process for good, so it is tested in a process of its
// own (WorkerThreadExitTest); these cases stop only their own threads.
TEST(WorkerThreadTest, DroppingTheHandleAsksTheThreadToStopAndJoinsIt)
{
    auto loop = std::make_shared<StoppableLoop>();
    auto before = WorkerThread::runningCount();
    auto thread = WorkerThread::start(WorkerThread::StopOrder::Storage, [loop] { loop->run(); }, [loop] { loop->requestStop(); });
    ASSERT_NE(thread, nullptr);
    EXPECT_FALSE(thread->isCurrent());
    EXPECT_EQ(WorkerThread::runningCount(), before + 1);
    thread = nullptr;
    EXPECT_EQ(loop->stopRequests, 1);
    EXPECT_EQ(WorkerThread::runningCount(), before);
}

TEST(WorkerThreadTest, AHandleDroppedByItsOwnThreadLetsTheThreadEndByItself)
{
    // An owner destroyed by its own thread's work (a transport whose last user goes in one of
    // its completions): the handle can't join the thread it runs on.
    auto before = WorkerThread::runningCount();
    std::mutex mutex;
    std::condition_variable changed;
    bool handleDropped = false;
    auto holder = std::make_shared<std::shared_ptr<WorkerThread>>();
    std::unique_lock lock(mutex);
    *holder = WorkerThread::start(WorkerThread::StopOrder::Network, [&, holder] {
        std::unique_lock inner(mutex);
        holder->reset();
        handleDropped = true;
        changed.notify_all();
    }, [] { });
    changed.wait(lock, [&] { return handleDropped; });
    lock.unlock();
    for (int i = 0; i < 500 && WorkerThread::runningCount() != before; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(WorkerThread::runningCount(), before);
}

#ifdef VELDRIN_WORKER_EXIT_PROBE

namespace {

bool sanitizedForLeaks()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#else
    return false;
#endif
}

veldrin::test::ChildResult runProbe(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), VELDRIN_WORKER_EXIT_PROBE);
    return veldrin::test::runChild(arguments, 120);
}

}

// A test process whose tests end with the platform's threads busy must neither hang at exit nor
// report a leak that isn't there; the work it was given is done or ended in order.
TEST(WorkerThreadExitTest, AProcessEndsCleanlyWithItsWorkersBusy)
{
    veldrin::test::TemporaryDirectory directory;
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> lines; // printed by the probe after its workers stopped
    };
    const Case cases[] = {
        // Every block queued before the stop runs, and so do the blocks they queue meanwhile;
        // no thread is left.
        { { "busy-pool" }, { "ran=48", "threads=0" } },
        { { "serial-queue" }, { "ran=30" } },
        // A transfer waiting for an answer completes once, as cancelled.
        { { "network" }, { "completions=1", "error=-999" } },
        { { "cache", (directory.path() / "cache").string() }, {} },
    };
    for (auto& test : cases) {
        SCOPED_TRACE(test.arguments.front());
        auto result = runProbe(test.arguments);
        EXPECT_FALSE(result.timedOut) << result.output;
        EXPECT_EQ(result.exitStatus, 0) << result.output;
        EXPECT_EQ(result.output.find("LeakSanitizer"), std::string::npos) << result.output;
        for (auto& line : test.lines)
            EXPECT_NE(result.output.find(line + "\n"), std::string::npos) << line << " in\n" << result.output;
    }
    // The stores still queued when the process ended were written.
    std::size_t files = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(directory.path() / "cache"))
        ++files;
    EXPECT_EQ(files, 300u);
}

TEST(WorkerThreadExitTest, WritesStartingCacheWritersWhileTheWorkersStopAreAllWritten)
{
    // The stop asks each writer to finish while a write may be starting that writer's thread.
    veldrin::test::TemporaryDirectory directory;
    auto result = runProbe({ "cache-race", directory.path().string() });
    ASSERT_FALSE(result.timedOut) << "hung:\n" << result.output;
    EXPECT_EQ(result.exitStatus, 0) << result.output;
    EXPECT_NE(result.output.find("stopped=1\n"), std::string::npos) << result.output;
    std::size_t files = 0;
    for (auto& entry : std::filesystem::recursive_directory_iterator(directory.path()))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 8u * 40u * 3u);
}

TEST(WorkerThreadExitTest, AfterTheStopNothingStartsAThreadOrWaitsForOne)
{
    veldrin::test::TemporaryDirectory directory;
    auto result = runProbe({ "after-stop", directory.path().string() });
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitStatus, 0) << result.output;
    // Queued blocks are dropped, a serial queue's sync runs on the caller, a transfer is refused
    // without a completion, a warning is written by its caller, a store is written at once.
    for (auto line : { "async-ran=0\n", "sync-ran=1\n", "completions=0\n", "threads=0\n", "warning after the workers stopped" })
        EXPECT_NE(result.output.find(line), std::string::npos) << line << " in\n" << result.output;
    std::size_t files = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(directory.path()))
        ++files;
    EXPECT_EQ(files, 1u);
}

TEST(WorkerThreadExitTest, AWorkerThatNeverEndsIsReportedNotWaitedFor)
{
    auto result = runProbe({ "stuck" });
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_LT(result.seconds, 30);
    EXPECT_EQ(result.exitStatus, 1) << result.output;
    EXPECT_NE(result.output.find("worker threads still running"), std::string::npos) << result.output;
}

TEST(WorkerThreadExitTest, ARealLeakIsStillFound)
{
    if (!sanitizedForLeaks())
        GTEST_SKIP() << "built without the leak checker";
    auto result = runProbe({ "leak" });
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_NE(result.exitStatus, 0) << result.output;
    EXPECT_NE(result.output.find("LeakSanitizer"), std::string::npos) << result.output;
}

#endif
