#pragma once

#include "Platform/Foundation/Forward.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace plat {

/// The main thread's event loop: blocks queued to the main queue, due timers and delayed blocks,
/// animation frames and input events, all run on one thread in order of arrival.
///
/// Time comes from the installed `Clock`. Under the system clock `run()` sleeps until the next
/// timer or posted block; under a `ManualClock` timers fire only when the test advances the clock,
/// and `runUntil()` waits (in real time, bounded) for blocks that other threads post.
///
/// `post()` and `schedule()` may be called from any thread; everything else belongs to the loop's
/// thread.
///
/// Outside work and settling. Headless runs on a manual clock must not depend on how fast other
/// threads are, so the loop keeps count of *outside work*: blocks queued on the global and serial
/// dispatch queues, and HTTP transfers from their start until their completion has been queued.
/// `settle()` waits in real time until none is outstanding (and runs what it posts) before the
/// caller moves the clock. With `setDefersOutsidePosts(true)` blocks that other threads post wait
/// aside until the next `settle()`, so they never land in the middle of a clock step at a moment
/// that depends on thread timing, and they run there in the order in which their work began on
/// this thread (their *origin*), not in their order of arrival.
///
/// The count is process-wide and kept by the main loop. Work is begun where it is queued or
/// started (`beginOutsideWork`), on any thread, and runs inside an `OutsideWorkScope` on the thread
/// that does it; the work ends when the scope does, so whatever it queued onward is counted by
/// then. Work begun inside a scope inherits that scope's origin.
class RunLoop {
public:
    using TimerId = std::uint64_t;

    /// One piece of outside work; a value, to be handed to the thread that does the work.
    struct OutsideWork {
        std::uint64_t id { 0 };
        std::uint64_t origin { 0 };
    };

    /// Any thread: counts a piece of work about to be handed to another thread. Call it before the
    /// work can start, and make sure an `OutsideWorkScope` for it runs exactly once.
    static OutsideWork beginOutsideWork();

    /// Wraps outside work on the thread that does it: blocks it posts to the main loop carry its
    /// origin, and the work ends (is no longer waited for) when the scope goes away. Let go of the
    /// work's own state inside the scope, since destructors may queue more.
    class OutsideWorkScope {
    public:
        explicit OutsideWorkScope(OutsideWork work);
        ~OutsideWorkScope();
        OutsideWorkScope(const OutsideWorkScope&) = delete;
        OutsideWorkScope& operator=(const OutsideWorkScope&) = delete;

    private:
        OutsideWork m_work;
        std::uint64_t m_outerOrigin;
    };

    /// The main loop, bound to the thread that first asks for it: call it first thing in main().
    static RunLoop& main();
    static bool isMainThread() { return main().isCurrentThread(); }

    bool isCurrentThread() const { return std::this_thread::get_id() == m_thread; }

    const Clock& clock() const { return *m_clock.load(); }
    /// Installs the clock. A `ManualClock` becomes driven by this loop. Pending timers keep their
    /// media-time deadlines, so install the clock before scheduling anything.
    void setClock(std::shared_ptr<Clock> clock);

    /// Queues a block to run on the loop's thread (the main queue's `async`). From another thread
    /// while posts are deferred, it waits for the next `settle()`.
    void post(std::function<void()> block);
    /// Like `post`, never deferred: for a caller that blocks until the block has run (the main
    /// queue's `sync`), which would otherwise hold its outside work open until `settle` gave up.
    void postAwaited(std::function<void()> block);

    /// Runs `block` once the clock's media time reaches `mediaTime`. Returns an id for `cancel`.
    TimerId schedule(TimeInterval mediaTime, std::function<void()> block);
    TimerId scheduleAfter(TimeInterval delay, std::function<void()> block);
    void cancel(TimerId id);

    /// Runs until `stop()`.
    void run();
    void stop();

    /// Pumps the loop until `predicate` holds or `timeout` real seconds pass; returns the
    /// predicate's last answer. For tests: bounded, and never sleeps longer than it must.
    bool runUntil(const std::function<bool()>& predicate, TimeInterval timeout = 5.0);
    /// Runs posted blocks (and what they post) and due timers until nothing is ready.
    void runUntilIdle();

    /// See "Outside work and settling" above. Off by default; turning it off queues the blocks
    /// that wait aside, in order of arrival.
    void setDefersOutsidePosts(bool defers);
    /// Runs ready work and waits (in real time, on the loop's wake-up, never by polling) until no
    /// outside work is outstanding and nothing is ready to run; deferred posts run once all outside
    /// work has ended, by origin. Work outstanding for longer than `patience` real seconds is no
    /// longer waited for, so a transfer that never ends costs that long once, not at every call.
    /// Answers how many such pieces are still outstanding (0: fully settled). Due timers fire too,
    /// so settle only between clock steps.
    std::size_t settle(TimeInterval patience);
    /// How many pieces of outside work have begun and not yet ended.
    std::size_t outstandingOutsideWork() const;

    // Used by ManualClock.
    std::optional<TimeInterval> nextTimerTime() const;
    void fireDueTimers();

private:
    RunLoop();
    bool runReadyWork();
    void waitForWork(std::optional<TimeInterval> realSeconds);

    struct TimerKey {
        TimeInterval time;
        TimerId id;
        auto operator<=>(const TimerKey&) const = default;
    };

    std::thread::id m_thread;
    // Read from any thread without a lock; every clock ever installed is kept alive in
    // m_installedClocks, so a reader never sees a destroyed one.
    std::atomic<Clock*> m_clock;
    std::vector<std::shared_ptr<Clock>> m_installedClocks;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_posted;
    std::map<TimerKey, std::function<void()>> m_timers;
    std::map<TimerId, TimeInterval> m_timerTimes;
    TimerId m_nextTimerId { 1 };
    bool m_stopRequested { false };

    // Outside work: start times by id (ids grow with start times, so the last is the youngest),
    // and the blocks other threads posted, waiting for `settle()` when posts are deferred.
    std::map<std::uint64_t, std::chrono::steady_clock::time_point> m_outsideWork;
    std::uint64_t m_lastOutsideWorkId { 0 };
    bool m_defersOutsidePosts { false };
    bool m_settling { false }; // `settle` waits for the end of outside work
    std::vector<std::pair<std::uint64_t, std::function<void()>>> m_deferred; // (origin, block)
};

}
