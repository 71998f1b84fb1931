#pragma once

#include "Platform/Foundation/Date.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace plat {

/// A timer on the main run loop's clock. Like the phone's scheduled timers, it is scheduled when
/// made and the run loop keeps it alive until it fires (one-shot) or is invalidated (repeating):
/// a repeating timer must be invalidated, and its block should hold its owner weakly.
///
/// A repeating timer fires at start + n × interval, so a manual clock advanced by a whole second
/// fires a 0.25 s timer four times. Main thread only.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    static std::shared_ptr<Timer> createSingleShot(TimeInterval interval, std::function<void()> onTimeout);
    static std::shared_ptr<Timer> createRepeating(TimeInterval interval, std::function<void()> onTimeout);

    ~Timer();

    /// Stops the timer for good; a timer that fired once and stopped is invalid too.
    void invalidate();
    bool isValid() const { return m_valid; }
    bool isRepeating() const { return m_repeating; }
    TimeInterval interval() const { return m_interval; }
    /// Media time of the next firing.
    TimeInterval fireTime() const { return m_fireTime; }

    /// Fires now, outside the schedule (a repeating timer keeps its schedule).
    void fire();

private:
    Timer(TimeInterval interval, bool repeating, std::function<void()> onTimeout);
    void scheduleNext();
    void timeout();

    TimeInterval m_interval;
    bool m_repeating;
    bool m_valid { true };
    TimeInterval m_fireTime { 0 };
    std::uint64_t m_scheduledId { 0 };
    std::function<void()> m_onTimeout;
};

/// Delayed calls that can be cancelled as a group, the stand-in for performing a selector after a
/// delay and cancelling an object's previous perform requests. An object keeps one as a member;
/// pending calls are cancelled when it is destroyed. A delay of 0 means the next run-loop pass.
/// Main thread only.
class DelayedCalls {
public:
    DelayedCalls() = default;
    DelayedCalls(const DelayedCalls&) = delete;
    DelayedCalls& operator=(const DelayedCalls&) = delete;
    ~DelayedCalls() { cancelAll(); }

    void perform(TimeInterval delay, std::function<void()> block);
    void cancelAll();
    bool hasPending() const { return !m_pending->empty(); }

private:
    std::shared_ptr<std::vector<std::uint64_t>> m_pending = std::make_shared<std::vector<std::uint64_t>>();
};

}
