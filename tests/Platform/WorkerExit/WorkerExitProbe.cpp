// A test process that ends while the platform's worker threads are busy, run by
// WorkerThreadExitTest: each scenario leaves work running, then ends through the same
// finishTestProcess() as every test binary. What the parent checks is printed as "key=value" lines
// on standard output.

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/WorkerThread.h"
#include "Platform/Net/CurlTransport.h"
#include "Platform/Storage/ObjectCache.h"
#include "tests/Support/ProcessExit.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

std::atomic<int> s_ran { 0 };

void report(const char* key, long value)
{
    std::printf("%s=%ld\n", key, value);
    std::fflush(stdout);
}

// Work that holds memory only through its own stack while it runs, the way a block mid-flight
// does: a leak check that scanned a worker's stack at the wrong moment would report it.
void busyBlock()
{
    std::vector<std::unique_ptr<std::string>> held;
    for (int step = 0; step < 20; ++step) {
        held.push_back(std::make_unique<std::string>(64, 'x'));
        std::this_thread::sleep_for(5ms);
    }
    ++s_ran;
}

// A listening socket that never accepts: a connection lands in its backlog and no answer comes.
int silentServerPort(int& socketOut)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(fd, 8);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    socketOut = fd;
    return ntohs(address.sin_port);
}

std::shared_ptr<plat::ArchivedBytes> bytes(std::size_t size) { return std::make_shared<plat::ArchivedBytes>(std::vector<std::uint8_t>(size, 7)); }

}

int main(int argc, char** argv)
{
    plat::RunLoop::main();
    std::string scenario = argc > 1 ? argv[1] : "";
    plat::TimeInterval stopTimeout = 60;

    if (scenario == "busy-pool") {
        // More blocks than threads, each queueing one more while the pool is being stopped.
        constexpr int Blocks = 24;
        for (int i = 0; i < Blocks; ++i) {
            plat::DispatchQueue::global()->async([] {
                busyBlock();
                plat::DispatchQueue::global(plat::DispatchQueue::Priority::Background)->async(busyBlock);
            });
        }
        std::this_thread::sleep_for(20ms); // the first blocks are running
        int status = veldrin::test::finishTestProcess(0, stopTimeout);
        report("ran", s_ran);
        report("threads", static_cast<long>(plat::WorkerThread::runningCount()));
        return status;
    }

    if (scenario == "serial-queue") {
        auto queue = plat::DispatchQueue::createSerial("probe");
        for (int i = 0; i < 30; ++i)
            queue->async(busyBlock);
        int status = veldrin::test::finishTestProcess(0, stopTimeout);
        report("ran", s_ran);
        return status;
    }

    if (scenario == "network") {
        int listener = -1;
        int port = silentServerPort(listener);
        auto transport = plat::CurlTransport::create();
        std::atomic<int> completions { 0 };
        std::atomic<long> errorCode { 0 };
        plat::HTTPRequest request;
        request.url = "http://127.0.0.1:" + std::to_string(port) + "/never";
        request.timeout = 120;
        transport->start(request, [&](plat::HTTPResponse response) {
            ++completions;
            errorCode = response.error ? static_cast<long>(response.error->code) : 0;
        });
        std::this_thread::sleep_for(100ms); // connected, waiting for an answer that won't come
        int status = veldrin::test::finishTestProcess(0, stopTimeout);
        report("completions", completions);
        report("error", errorCode);
        ::close(listener);
        return status;
    }

    if (scenario == "cache" && argc > 2) {
        // Stores still queued for the writer when the process ends are written, not lost.
        auto cache = plat::ObjectCache::create("probe", argv[2]);
        for (int i = 0; i < 300; ++i)
            cache->setObject(bytes(4096), "key-" + std::to_string(i));
        int status = veldrin::test::finishTestProcess(0, stopTimeout);
        // Gone without the cache's own flush: only the stop can have written them.
        std::fflush(nullptr);
        ::_exit(status);
    }

    if (scenario == "cache-race" && argc > 2) {
        // Writes that start their folders' writers while the process stops its workers: every
        // one reaches the disk, and nothing hangs.
        constexpr int Threads = 8;
        constexpr int FoldersEach = 40;
        constexpr int KeysEach = 3;
        std::filesystem::path root = argv[2];
        std::atomic<int> folders { 0 };
        std::vector<std::thread> threads;
        for (int t = 0; t < Threads; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < FoldersEach; ++i) {
                    // A new folder has no writer yet: its first write starts one.
                    auto cache = plat::ObjectCache::create("race", root / (std::to_string(t) + "-" + std::to_string(i)));
                    for (int k = 0; k < KeysEach; ++k)
                        cache->setObject(bytes(64), "key-" + std::to_string(k));
                    ++folders;
                }
            });
        }
        while (folders < Threads * FoldersEach / 4)
            std::this_thread::yield();
        bool stopped = plat::WorkerThread::stopAll(stopTimeout);
        for (auto& thread : threads)
            thread.join();
        report("stopped", stopped);
        return veldrin::test::finishTestProcess(0, stopTimeout);
    }

    if (scenario == "after-stop" && argc > 2) {
        int status = veldrin::test::finishTestProcess(0, stopTimeout);
        // Nothing starts a thread again, and nothing waits for one.
        std::atomic<int> asyncRan { 0 };
        plat::DispatchQueue::global()->async([&] { ++asyncRan; });
        auto queue = plat::DispatchQueue::createSerial("after");
        queue->async([&] { ++asyncRan; });
        bool syncRan = false;
        queue->sync([&] { syncRan = true; });
        auto cache = plat::ObjectCache::create("after", argv[2]);
        cache->setObject(bytes(16), "written-inline");
        auto transport = plat::CurlTransport::create();
        std::atomic<int> completions { 0 };
        transport->start(plat::HTTPRequest { .url = "http://127.0.0.1:9/" }, [&](plat::HTTPResponse) { ++completions; });
        plat::log::warning("warning after the workers stopped");
        std::this_thread::sleep_for(50ms);
        report("async-ran", asyncRan);
        report("sync-ran", syncRan);
        report("completions", completions);
        report("threads", static_cast<long>(plat::WorkerThread::runningCount()));
        return status;
    }

    if (scenario == "stuck") {
        // A block that never returns: the process must still end, and say why.
        static std::mutex mutex;
        static std::condition_variable never;
        plat::DispatchQueue::global()->async([] {
            std::unique_lock lock(mutex);
            never.wait(lock, [] { return false; });
        });
        std::this_thread::sleep_for(20ms);
        int status = veldrin::test::finishTestProcess(0, 1);
        std::fflush(nullptr);
        // The stuck thread would keep the leak check at exit from finishing cleanly.
        ::_exit(status);
    }

    if (scenario == "leak") {
        // A real leak is still found after the workers stopped.
        // Made on a worker, whose stack is gone once it is joined.
        plat::DispatchQueue::global()->async([] {
            auto* leaked = new std::string(1000, 'l');
            std::printf("leaked=%p\n", static_cast<void*>(leaked));
        });
        return veldrin::test::finishTestProcess(0, stopTimeout);
    }

    std::fprintf(stderr, "usage: WorkerExitProbe busy-pool|serial-queue|network|cache DIR|cache-race DIR|after-stop DIR|stuck|leak\n");
    return 2;
}
