#pragma once

#include "Platform/Foundation/Date.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace plat {

/// A long-lived thread of the platform — a dispatch pool worker, a network thread, an object
/// cache's writer, the log writer — known to the process, so that all of them can be stopped
/// together before it exits.
///
/// Why stop them: at exit the static objects go while those threads may still run work that reads
/// them, and a leak check (LeakSanitizer stops every thread to scan their stacks) can deadlock
/// against a thread that is starting, busy or exiting. `stopAll()` ends every worker thread in a
/// defined order and joins it, so afterwards the caller's thread is the only one the platform runs.
///
/// The owner gives the thread its body and a `requestStop` function that makes the body return
/// soon (set the owner's stopping flag and wake the thread). `requestStop` may be called from any
/// thread and more than once, also after the body returned; it must keep alive, or hold weakly,
/// whatever it touches. The owner stops its own thread the same way when it goes: `requestStop`
/// through its own flag, then `join()`.
///
/// Stop order: the dispatch pool first (its blocks start transfers, write caches and log), then the
/// network threads (a transfer in flight ends as cancelled), then the storage writers (they write
/// out what is queued: nothing stored is lost), then the log writer. After `stopAll()` nothing
/// starts a worker thread again: each owner falls back to a documented behaviour (blocks queued
/// for the pool are dropped, a transfer is refused, a cache writes in the caller's thread, a
/// message is written in the caller's thread).
class WorkerThread {
public:
    enum class StopOrder {
        Dispatch,
        Network,
        Storage,
        Logging,
    };

    /// Starts `body` on a new thread. Never called after `stopAll()` began: owners check
    /// `areStopping()` first.
    static std::shared_ptr<WorkerThread> start(StopOrder order, std::function<void()> body, std::function<void()> requestStop);

    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    /// Waits until the body has returned (after the owner asked it to). Called from the thread
    /// itself — an owner destroyed by its own thread's work — it returns at once, and the thread
    /// ends by itself once the body returns.
    void join();
    bool isCurrent() const;

    /// Stops every worker thread of the process, order by order, each stage waiting until its
    /// threads have ended. Returns false when some thread had not ended `timeout` seconds after
    /// the call (a body that never returns); those are left running. Idempotent; any thread but
    /// a worker's own.
    static bool stopAll(TimeInterval timeout = 30);
    /// Whether `stopAll()` began: worker threads are no longer started.
    static bool areStopping();
    /// Threads started and not yet ended (tests).
    static std::size_t runningCount();

private:
    struct Record;
    struct Registry;
    static Registry& registry();
    explicit WorkerThread(std::shared_ptr<Record> record);
    static void requestStopIfRunning(Record& record);
    static bool join(const std::shared_ptr<Record>& record, std::optional<std::chrono::steady_clock::time_point> deadline);
    static void unregister(const std::shared_ptr<Record>& record);

    std::shared_ptr<Record> m_record;
};

}
