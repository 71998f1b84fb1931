#pragma once

#include "Platform/Foundation/Date.h"

#include <functional>
#include <memory>
#include <optional>

namespace plat {

class DisplayLink;

enum class TweenEasing {
    Default,
    Linear,
    QuadraticEaseInOut,
};

/// A number moved from one value to another over a duration, one step per frame on the run-loop
/// clock, for properties that are drawn or laid out by hand (a bar's height, a constraint's
/// constant). Tweens are independent: two tweens of one property may overlap, and each step
/// simply reports its own value. A running tween keeps itself alive until it finishes or is
/// removed. Main thread only.
class Tween : public std::enable_shared_from_this<Tween> {
public:
    struct Options {
        double from { 0 };
        double to { 0 };
        TimeInterval duration { 0.25 };
        TweenEasing easing { TweenEasing::Default };
        /// Each frame's value; the last step reports exactly `to`.
        std::function<void(double)> onStep;
        /// Once: true after the last step, false when removed early.
        std::function<void(bool finished)> onEnd;
    };

    static std::shared_ptr<Tween> start(Options);
    ~Tween();

    bool isRunning() const { return m_running; }
    /// Stops without a further step; `onEnd(false)`.
    void remove();
    /// Removes every running tween.
    static void removeAll();

    /// The eased fraction for a time fraction in 0...1.
    static double ease(TweenEasing, double fraction);

private:
    explicit Tween(Options);
    void step(TimeInterval timestamp);
    void end(bool finished);

    Options m_options;
    std::shared_ptr<DisplayLink> m_link;
    std::optional<TimeInterval> m_startTime;
    bool m_running { true };
};

}
