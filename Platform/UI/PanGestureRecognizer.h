#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/UI/GestureRecognizer.h"

#include <deque>

namespace plat {

/// A dragging finger: Began once it has moved `hysteresis` points, Changed on every move, Ended
/// when it lifts. The translation counts from where the finger went down (or from the last
/// `setTranslation`); the velocity, in points per second, comes from the touch timestamps of the
/// last tenth of a second.
class PanGestureRecognizer : public GestureRecognizer {
public:
    static std::shared_ptr<PanGestureRecognizer> create(Action action = {});

    /// Null views mean window coordinates.
    Point translationInView(const View* view) const;
    void setTranslation(Point translation, const View* view);
    Point velocityInView(const View* view) const;

    std::size_t minimumNumberOfTouches() const { return m_minimumTouches; }
    void setMinimumNumberOfTouches(std::size_t touches) { m_minimumTouches = touches; }
    std::size_t maximumNumberOfTouches() const { return m_maximumTouches; }
    void setMaximumNumberOfTouches(std::size_t touches) { m_maximumTouches = touches; }

    void touchesBegan(const std::vector<std::shared_ptr<Touch>>&) override;
    void touchesMoved(const std::vector<std::shared_ptr<Touch>>&) override;
    void touchesEnded(const std::vector<std::shared_ptr<Touch>>&) override;
    void reset() override;

    static constexpr double hysteresis = 10;

protected:
    PanGestureRecognizer() = default;
    enum class Decision { Wait, Begin, Fail };
    /// Whether a move of `translation` (window points) begins the pan; subclasses (a scroll view's
    /// pan that only scrolls one way) narrow it, and may fail so another recognizer can take over.
    virtual Decision decideWithTranslation(Point translation) const;

private:
    struct Sample {
        TimeInterval time;
        Point location;
    };
    void addSample(TimeInterval time);

    Point m_start;
    std::deque<Sample> m_samples;
    std::size_t m_minimumTouches { 1 };
    std::size_t m_maximumTouches { 10 };
};

}
