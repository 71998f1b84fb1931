/*
 * Reads real time from the standard clocks and moves manual time by hand. Manual wall time is the
 * sum of an origin and an elapsed count. advance() changes the count and fires the run loop's
 * timers on the way, while setNow() shifts only the origin.
 */
#include "Platform/Foundation/Clock.h"

#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/RunLoop.h"

#include <chrono>

namespace plat {

namespace {

class SystemClock final : public Clock {
public:
    Date now() const override
    {
        auto since = std::chrono::system_clock::now().time_since_epoch();
        return Date::fromTimeIntervalSince1970(std::chrono::duration<double>(since).count());
    }

    TimeInterval mediaTime() const override
    {
        auto since = std::chrono::steady_clock::now().time_since_epoch();
        return std::chrono::duration<double>(since).count();
    }
};

}

std::shared_ptr<Clock> systemClock()
{
    static auto clock = std::make_shared<SystemClock>();
    return clock;
}

std::shared_ptr<ManualClock> ManualClock::create(Date start)
{
    return std::shared_ptr<ManualClock>(new ManualClock(start));
}

// The count starts at 1000, so the origin starts 1000 lower: 1418000000 gives 1417999000, and
// now() adds up to 1418000000 again.
ManualClock::ManualClock(Date start)
    : m_origin(start.timeIntervalSince1970() - 1000.0)
{
}

Date ManualClock::now() const
{
    return Date::fromTimeIntervalSince1970(m_origin.load() + m_elapsed.load());
}

void ManualClock::setNow(Date date)
{
    m_origin = date.timeIntervalSince1970() - m_elapsed.load();
}

void ManualClock::advance(TimeInterval seconds)
{
    if (!m_loop) {
        m_elapsed = m_elapsed.load() + seconds;
        return;
    }
    if (!m_loop->isCurrentThread())
        programmingError("ManualClock::advance must be called on its run loop's thread");

    const double target = m_elapsed.load() + seconds;
    // Blocks already queued run first, since they may add timers that fall due before the target.
    m_loop->runUntilIdle();
    while (auto due = m_loop->nextTimerTime()) {
        if (*due > target)
            break;
        // A timer already overdue fires at the present time; the clock is not turned back to it.
        if (*due > m_elapsed.load())
            m_elapsed = *due;
        m_loop->fireDueTimers();
        m_loop->runUntilIdle();
    }
    m_elapsed = target;
    m_loop->fireDueTimers();
    m_loop->runUntilIdle();
}

}
