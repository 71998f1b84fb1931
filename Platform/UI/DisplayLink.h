#pragma once

#include "Platform/Foundation/Date.h"

#include <functional>
#include <memory>

namespace plat {

class Timer;

/// A callback once per frame (60 a second) on the run-loop clock, or once every `frameInterval`
/// frames, for code that animates by hand (value tweens, the scene). `timestamp` is the media time
/// of the current frame and `duration` the display's frame interval. Runs until invalidated; the
/// callback should hold its owner weakly. While the display is suspended (the app's window shows
/// nothing of it) no link fires. Main thread only.
class DisplayLink : public std::enable_shared_from_this<DisplayLink> {
public:
    static std::shared_ptr<DisplayLink> create(std::function<void(DisplayLink&)> callback);
    ~DisplayLink();

    bool isPaused() const { return m_paused; }
    void setPaused(bool paused);
    void invalidate();
    bool isValid() const { return m_valid; }

    TimeInterval timestamp() const { return m_timestamp; }
    static constexpr TimeInterval duration = 1.0 / 60;

    /// How many display frames pass from one callback to the next (1 and up): a link that wants
    /// fewer frames is not woken for those it would skip.
    int frameInterval() const { return m_frameInterval; }
    void setFrameInterval(int interval);

    /// Stops every link from firing while nothing of the app can be seen (its window iconified,
    /// unmapped or covered), and lets them fire again, from the frame at hand, once it can: what
    /// they animate waits where it stood. A link made or resumed meanwhile waits too.
    static void setDisplaySuspended(bool suspended);
    static bool isDisplaySuspended();

private:
    explicit DisplayLink(std::function<void(DisplayLink&)> callback);
    void schedule();

    std::function<void(DisplayLink&)> m_callback;
    std::shared_ptr<Timer> m_timer;
    TimeInterval m_timestamp { 0 };
    int m_frameInterval { 1 };
    bool m_paused { false };
    bool m_valid { true };
};

}
