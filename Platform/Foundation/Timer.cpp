/*
 * Schedules callbacks on the main run loop, as single timers or as a group of delayed calls. A
 * timer books one run-loop entry at a time, and that entry owns a reference to the timer; a
 * repeating timer books the next entry each time one fires. Delayed calls keep just the ids of
 * their waiting entries, which is enough to cancel them together.
 */
#include "Platform/Foundation/Timer.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"

#include <algorithm>

namespace plat {

std::shared_ptr<Timer> Timer::createSingleShot(TimeInterval interval, std::function<void()> onTimeout)
{
    auto timer = std::shared_ptr<Timer>(new Timer(interval, false, std::move(onTimeout)));
    // A negative interval is treated as 0, due at once.
    timer->m_fireTime = RunLoop::main().clock().mediaTime() + std::max(0.0, interval);
    timer->scheduleNext();
    return timer;
}

std::shared_ptr<Timer> Timer::createRepeating(TimeInterval interval, std::function<void()> onTimeout)
{
    // A zero interval would spin; the phone uses 0.1 ms in that case.
    auto timer = std::shared_ptr<Timer>(new Timer(std::max(interval, 0.0001), true, std::move(onTimeout)));
    timer->m_fireTime = RunLoop::main().clock().mediaTime() + timer->m_interval;
    timer->scheduleNext();
    return timer;
}

Timer::Timer(TimeInterval interval, bool repeating, std::function<void()> onTimeout)
    : m_interval(interval)
    , m_repeating(repeating)
    , m_onTimeout(std::move(onTimeout))
{
}

Timer::~Timer()
{
    if (m_scheduledId)
        RunLoop::main().cancel(m_scheduledId);
}

void Timer::scheduleNext()
{
    // The run loop holds the timer until it fires; invalidate() drops that reference.
    m_scheduledId = RunLoop::main().schedule(m_fireTime, [self = shared_from_this()] { self->timeout(); });
}

void Timer::timeout()
{
    // This entry has already fired, so its id is cleared before the block can call invalidate()
    // and cancel a spent one.
    m_scheduledId = 0;
    if (!m_valid)
        return;
    if (m_repeating) {
        // Adding to the planned time, not the current one, avoids drift. With interval 0.25 and a
        // planned 10.25, the next is 10.5; if a real clock already reads 11.1, it becomes 11.35.
        m_fireTime += m_interval;
        const auto& clock = RunLoop::main().clock();
        // A real clock that fell behind skips the missed firings, as the phone's timers do; a manual
        // clock fires each one in turn.
        if (!clock.isManual() && m_fireTime <= clock.mediaTime())
            m_fireTime = clock.mediaTime() + m_interval;
        // Booked before the block runs, so an invalidate() inside the block cancels it.
        scheduleNext();
    } else {
        m_valid = false;
    }
    // Keeps the timer and its block alive if the block drops the other references.
    auto protector = shared_from_this();
    if (m_onTimeout)
        m_onTimeout();
    // Releases the block's captures, but only after the block has returned.
    if (!m_valid)
        m_onTimeout = nullptr;
}

void Timer::fire()
{
    if (!m_valid)
        return;
    auto protector = shared_from_this();
    // Cancels the booked entry first, so a one-shot cannot fire a second time.
    if (!m_repeating)
        invalidate();
    if (m_onTimeout)
        m_onTimeout();
}

void Timer::invalidate()
{
    m_valid = false;
    if (m_scheduledId) {
        auto id = m_scheduledId;
        m_scheduledId = 0;
        RunLoop::main().cancel(id);
    }
}

void DelayedCalls::perform(TimeInterval delay, std::function<void()> block)
{
    auto pending = m_pending;
    // The id is known only after scheduleAfter() returns, yet the block needs it, so both share
    // this cell.
    auto id = std::make_shared<std::uint64_t>(0);
    *id = RunLoop::main().scheduleAfter(delay, [weakPending = std::weak_ptr(pending), id, block = std::move(block)] {
        auto pending = weakPending.lock();
        if (!pending)
            return;
        // Removed before the call, so the block sees itself as no longer pending and may destroy
        // the owner.
        std::erase(*pending, *id);
        block();
    });
    pending->push_back(*id);
}

void DelayedCalls::cancelAll()
{
    // Cancelling walks a local list, so the shared one is already empty while entries are dropped.
    auto ids = std::move(*m_pending);
    m_pending->clear();
    for (auto id : ids)
        RunLoop::main().cancel(id);
}

}
