#include "Platform/Foundation/RunLoop.h"

#include "Platform/Foundation/Clock.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

namespace plat {

namespace {

using Steady = std::chrono::steady_clock;

// The origin of the outside work running on this thread; 0 outside any.
thread_local std::uint64_t t_origin = 0;

// Blocks posted from a thread that runs no counted work (a test's own thread, a server's) have no
// order worth keeping: they run after the others.
constexpr std::uint64_t UnorderedOrigin = std::numeric_limits<std::uint64_t>::max();

}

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
        if (m_defersOutsidePosts && !isCurrentThread())
            m_deferred.emplace_back(t_origin ? t_origin : UnorderedOrigin, std::move(block));
        else
            m_posted.push_back(std::move(block));
    }
    m_wake.notify_all();
}

void RunLoop::postAwaited(std::function<void()> block)
{
    {
        std::lock_guard lock(m_mutex);
        m_posted.push_back(std::move(block));
    }
    m_wake.notify_all();
}

RunLoop::OutsideWork RunLoop::beginOutsideWork()
{
    auto& loop = main();
    std::lock_guard lock(loop.m_mutex);
    OutsideWork work { .id = ++loop.m_lastOutsideWorkId };
    // Work begun on the main thread is numbered in the main thread's own order, which a settled
    // headless run repeats exactly; work begun by outside work belongs to the same origin.
    work.origin = t_origin ? t_origin : work.id;
    loop.m_outsideWork.emplace(work.id, Steady::now());
    return work;
}

RunLoop::OutsideWorkScope::OutsideWorkScope(OutsideWork work)
    : m_work(work)
    , m_outerOrigin(std::exchange(t_origin, work.origin))
{
}

RunLoop::OutsideWorkScope::~OutsideWorkScope()
{
    t_origin = m_outerOrigin;
    auto& loop = main();
    bool settling;
    {
        std::lock_guard lock(loop.m_mutex);
        loop.m_outsideWork.erase(m_work.id);
        settling = loop.m_settling;
    }
    // Only `settle` waits for this; a loop sleeping in `run` need not wake for every block.
    if (settling)
        loop.m_wake.notify_all();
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

void RunLoop::setDefersOutsidePosts(bool defers)
{
    {
        std::lock_guard lock(m_mutex);
        m_defersOutsidePosts = defers;
        for (auto& [origin, block] : m_deferred)
            m_posted.push_back(std::move(block));
        m_deferred.clear();
    }
    m_wake.notify_all();
}

std::size_t RunLoop::outstandingOutsideWork() const
{
    std::lock_guard lock(m_mutex);
    return m_outsideWork.size();
}

std::size_t RunLoop::settle(TimeInterval patience)
{
    const auto limit = std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(std::max(0.0, patience)));
    for (;;) {
        runUntilIdle();
        std::unique_lock lock(m_mutex);
        if (!m_posted.empty())
            continue;
        if (!m_outsideWork.empty()) {
            // Everything outstanding is older than the youngest piece; once that one has run past
            // the limit, nothing left is waited for.
            const auto givingUp = m_outsideWork.rbegin()->second + limit;
            if (Steady::now() < givingUp) {
                // Woken by a post, or by the end of a piece of outside work.
                m_settling = true;
                m_wake.wait_until(lock, givingUp);
                m_settling = false;
                continue;
            }
        }
        if (m_deferred.empty())
            return m_outsideWork.size();
        // Everything that will post has posted: run it in an order that thread timing can't change.
        std::stable_sort(m_deferred.begin(), m_deferred.end(), [](auto& a, auto& b) { return a.first < b.first; });
        for (auto& [origin, block] : m_deferred)
            m_posted.push_back(std::move(block));
        m_deferred.clear();
    }
}

}
