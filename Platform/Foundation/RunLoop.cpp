#include "Platform/Foundation/RunLoop.h"

#include "Platform/Foundation/Clock.h"

#include <chrono>

namespace plat {

RunLoop& RunLoop::main()
{
    // Never destroyed: worker threads may still post to it while the process exits.
    static RunLoop* loop = new RunLoop();
    return *loop;
}

RunLoop::RunLoop()
    : m_thread(std::this_thread::get_id())
    , m_clock(systemClock().get())
    , m_installedClocks { systemClock() }
{
}

void RunLoop::setClock(std::shared_ptr<Clock> clock)
{
    std::lock_guard lock(m_mutex);
    if (auto* previous = dynamic_cast<ManualClock*>(m_clock.load()))
        previous->m_loop = nullptr;
    if (auto* manual = dynamic_cast<ManualClock*>(clock.get()))
        manual->m_loop = this;
    m_clock = clock.get();
    m_installedClocks.push_back(std::move(clock));
}

void RunLoop::post(std::function<void()> block)
{
    {
        std::lock_guard lock(m_mutex);
        m_posted.push_back(std::move(block));
    }
    m_wake.notify_all();
}

RunLoop::TimerId RunLoop::schedule(TimeInterval mediaTime, std::function<void()> block)
{
    TimerId id;
    {
        std::lock_guard lock(m_mutex);
        id = m_nextTimerId++;
        m_timers.emplace(TimerKey { mediaTime, id }, std::move(block));
        m_timerTimes.emplace(id, mediaTime);
    }
    m_wake.notify_all();
    return id;
}

RunLoop::TimerId RunLoop::scheduleAfter(TimeInterval delay, std::function<void()> block)
{
    return schedule(clock().mediaTime() + std::max(0.0, delay), std::move(block));
}

void RunLoop::cancel(TimerId id)
{
    std::function<void()> dropped; // destroyed outside the lock: it may own objects that cancel timers
    std::lock_guard lock(m_mutex);
    auto it = m_timerTimes.find(id);
    if (it == m_timerTimes.end())
        return;
    auto timer = m_timers.find(TimerKey { it->second, id });
    dropped = std::move(timer->second);
    m_timers.erase(timer);
    m_timerTimes.erase(it);
}

std::optional<TimeInterval> RunLoop::nextTimerTime() const
{
    std::lock_guard lock(m_mutex);
    if (m_timers.empty())
        return std::nullopt;
    return m_timers.begin()->first.time;
}

void RunLoop::fireDueTimers()
{
    // Only timers scheduled before this pass fire in it, so a block that schedules itself again
    // with no delay runs on the next pass instead of spinning here.
    TimerId limit;
    {
        std::lock_guard lock(m_mutex);
        limit = m_nextTimerId;
    }
    for (;;) {
        std::function<void()> block;
        {
            std::lock_guard lock(m_mutex);
            const double now = m_clock.load()->mediaTime();
            auto it = m_timers.begin();
            while (it != m_timers.end() && it->first.time <= now && it->first.id >= limit)
                ++it;
            if (it == m_timers.end() || it->first.time > now)
                return;
            block = std::move(it->second);
            m_timerTimes.erase(it->first.id);
            m_timers.erase(it);
        }
        block();
    }
}

bool RunLoop::runReadyWork()
{
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(m_mutex);
        batch.swap(m_posted);
    }
    const bool ranPosted = !batch.empty();
    for (auto& block : batch)
        block();

    bool timerDue = false;
    if (auto next = nextTimerTime())
        timerDue = *next <= clock().mediaTime();
    if (timerDue)
        fireDueTimers();
    return ranPosted || timerDue;
}

void RunLoop::waitForWork(std::optional<TimeInterval> realSeconds)
{
    std::unique_lock lock(m_mutex);
    auto ready = [&] { return !m_posted.empty() || m_stopRequested; };
    const std::size_t timerCount = m_timers.size();
    auto readyOrNewTimer = [&] { return ready() || m_timers.size() != timerCount; };
    if (realSeconds)
        m_wake.wait_for(lock, std::chrono::duration<double>(std::max(0.0, *realSeconds)), readyOrNewTimer);
    else
        m_wake.wait(lock, readyOrNewTimer);
}

void RunLoop::run()
{
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopRequested) {
                m_stopRequested = false;
                return;
            }
        }
        if (runReadyWork())
            continue;
        std::optional<TimeInterval> wait;
        if (!clock().isManual()) {
            if (auto next = nextTimerTime())
                wait = *next - clock().mediaTime();
        }
        waitForWork(wait);
    }
}

void RunLoop::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopRequested = true;
    }
    m_wake.notify_all();
}

bool RunLoop::runUntil(const std::function<bool()>& predicate, TimeInterval timeout)
{
    using Steady = std::chrono::steady_clock;
    const auto deadline = Steady::now() + std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(timeout));
    while (!predicate()) {
        if (runReadyWork())
            continue;
        double remaining = std::chrono::duration<double>(deadline - Steady::now()).count();
        if (remaining <= 0)
            return predicate();
        if (!clock().isManual()) {
            if (auto next = nextTimerTime())
                remaining = std::min(remaining, *next - clock().mediaTime());
        }
        // The predicate may turn true on another thread without posting anything, so look again
        // every few milliseconds.
        waitForWork(std::min(remaining, 0.005));
    }
    return true;
}

void RunLoop::runUntilIdle()
{
    while (runReadyWork()) { }
}

}
