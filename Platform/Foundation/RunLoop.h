#pragma once

#include "Platform/Foundation/Forward.h"

#include <atomic>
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
class RunLoop {
public:
    using TimerId = std::uint64_t;

    /// The main loop, bound to the thread that first asks for it: call it first thing in main().
    static RunLoop& main();
    static bool isMainThread() { return main().isCurrentThread(); }

    bool isCurrentThread() const { return std::this_thread::get_id() == m_thread; }

    const Clock& clock() const { return *m_clock.load(); }
    /// Installs the clock. A `ManualClock` becomes driven by this loop. Pending timers keep their
    /// media-time deadlines, so install the clock before scheduling anything.
    void setClock(std::shared_ptr<Clock> clock);

    /// Queues a block to run on the loop's thread (the main queue's `async`).
    void post(std::function<void()> block);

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
};

}
