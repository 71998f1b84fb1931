#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Graphics/Geometry.h"

#include <memory>

namespace plat {

class Window;

/// Timed finger gestures for scripts, tests and the windowed presenter: each call schedules its
/// touch events on the main run loop from now on (moves at 60 per second), so they unfold as the
/// clock advances and run through the window's real hit testing and recognizers.
class TouchScript {
public:
    /// Down now, up after `hold` seconds.
    static void tap(const std::shared_ptr<Window>&, Point, TimeInterval hold = 0.05, int finger = 0);
    /// Down at `from`, moving in a straight line to reach `to` after `duration`, then up (unless
    /// `lift` is false: the finger stays on `to` until `lift` is called for it).
    static void drag(const std::shared_ptr<Window>&, Point from, Point to, TimeInterval duration, int finger = 0, bool lift = true);
    /// Up now at `point`, for a finger a drag left down.
    static void lift(const std::shared_ptr<Window>&, Point point, int finger = 0);
    /// Down, held still for `duration`, then up.
    static void longPress(const std::shared_ptr<Window>&, Point, TimeInterval duration, int finger = 0);
    /// Two fingers 80 points apart about `centre`, moved apart (or together) to `scale` times that
    /// over `duration`, then lifted.
    static void pinch(const std::shared_ptr<Window>&, Point centre, double scale, TimeInterval duration);
    /// Seconds between scheduled moves.
    static constexpr TimeInterval moveInterval = 1.0 / 60;
};

}
