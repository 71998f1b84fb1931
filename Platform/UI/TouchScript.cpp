/*
 * Plays finger gestures by sending the touch-down at once and queuing the moves and the lift on
 * the main run loop. Nothing here waits, so the run loop has to keep running for a gesture to
 * finish.
 */
#include "Platform/UI/TouchScript.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <cmath>

namespace plat {

namespace {

void later(const std::shared_ptr<Window>& window, TimeInterval delay, std::function<void(Window&)> event)
{
    // A weak reference lets the window go while events are pending; those events then do nothing.
    std::weak_ptr<Window> weak = window;
    RunLoop::main().scheduleAfter(delay, [weak, event = std::move(event)] {
        if (auto alive = weak.lock())
            event(*alive);
    });
}

}

void TouchScript::tap(const std::shared_ptr<Window>& window, Point point, TimeInterval hold, int finger)
{
    if (!window)
        return;
    window->touchDown(point, finger);
    later(window, std::max(0.0, hold), [point, finger](Window& w) { w.touchUp(point, finger); });
}

void TouchScript::drag(const std::shared_ptr<Window>& window, Point from, Point to, TimeInterval duration, int finger, bool lift)
{
    if (!window)
        return;
    window->touchDown(from, finger);
    // Half a second gives 30 moves. The small subtraction keeps a rounding error just above 30
    // from adding a 31st, and a zero duration still gets one move.
    int steps = std::max(1, int(std::ceil(duration / moveInterval - 1e-9)));
    for (int i = 1; i <= steps; ++i) {
        double t = double(i) / steps;
        Point at { from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t };
        later(window, duration * t, [at, finger](Window& w) { w.touchMove(at, finger); });
    }
    if (lift)
        later(window, duration, [to, finger](Window& w) { w.touchUp(to, finger); });
}

void TouchScript::lift(const std::shared_ptr<Window>& window, Point point, int finger)
{
    if (window)
        window->touchUp(point, finger);
}

void TouchScript::pinch(const std::shared_ptr<Window>& window, Point centre, double scale, TimeInterval duration)
{
    constexpr double halfSpan = 40;
    // The floor of 0.05 keeps the fingers at least 4 points apart; a scale of 2 takes them from 80
    // to 160.
    double endHalfSpan = halfSpan * std::max(scale, 0.05);
    drag(window, { centre.x - halfSpan, centre.y }, { centre.x - endHalfSpan, centre.y }, duration, 0);
    drag(window, { centre.x + halfSpan, centre.y }, { centre.x + endHalfSpan, centre.y }, duration, 1);
}

void TouchScript::longPress(const std::shared_ptr<Window>& window, Point point, TimeInterval duration, int finger)
{
    tap(window, point, duration, finger);
}

}
