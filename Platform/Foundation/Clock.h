#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Forward.h"

#include <atomic>
#include <memory>

namespace plat {

/// The one source of time. The apps run on the system clock; tests install a `ManualClock` on the
/// main run loop so that time moves only when they say so.
///
/// `now()` is wall time (what dates compare against); `mediaTime()` is monotonic seconds from an
/// arbitrary origin, the time base of timers, delayed blocks and animations. Both may be read from
/// any thread.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Date now() const = 0;
    virtual TimeInterval mediaTime() const = 0;
    virtual bool isManual() const { return false; }
};

std::shared_ptr<Clock> systemClock();

/// A clock that stands still until `advance()`. Installed on a run loop (`RunLoop::setClock`), it
/// drives that loop: `advance(seconds)` moves time forward to each due timer or delayed block in
/// turn, fires it, runs what it queued on the main queue, and ends at the target time.
class ManualClock final : public Clock {
public:
    /// Starts at `start` (default 2014-12-08 00:53:20 UTC, a fixed, ordinary day).
    static std::shared_ptr<ManualClock> create(Date start = Date::fromTimeIntervalSince1970(1418000000));

    Date now() const override;
    TimeInterval mediaTime() const override { return m_elapsed.load(); }
    bool isManual() const override { return true; }

    /// Main thread only. Fires everything that falls due on the attached run loop, in time order.
    void advance(TimeInterval seconds);
    /// Moves the wall time without firing anything (a clock change, not elapsed time).
    void setNow(Date date);

private:
    friend class RunLoop;
    explicit ManualClock(Date start);

    std::atomic<double> m_origin;
    std::atomic<double> m_elapsed { 1000.0 };
    RunLoop* m_loop { nullptr };
};

}
