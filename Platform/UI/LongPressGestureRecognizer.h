#pragma once

#include "Platform/Foundation/Timer.h"
#include "Platform/UI/GestureRecognizer.h"

namespace plat {

/// A finger held still for `minimumPressDuration`: Began when the time is up (not before), then
/// Changed as it moves, Ended when it lifts. Moving more than `allowableMovement` before the time
/// is up, or lifting early, fails.
class LongPressGestureRecognizer : public GestureRecognizer {
public:
    static std::shared_ptr<LongPressGestureRecognizer> create(Action action = {});

    double minimumPressDuration() const { return m_minimumPressDuration; }
    void setMinimumPressDuration(double seconds) { m_minimumPressDuration = seconds; }
    double allowableMovement() const { return m_allowableMovement; }
    void setAllowableMovement(double points) { m_allowableMovement = points; }

    void touchesBegan(const std::vector<std::shared_ptr<Touch>>&) override;
    void touchesMoved(const std::vector<std::shared_ptr<Touch>>&) override;
    void touchesEnded(const std::vector<std::shared_ptr<Touch>>&) override;
    void reset() override { m_timer.cancelAll(); }

protected:
    LongPressGestureRecognizer() = default;

private:
    double m_minimumPressDuration { 0.5 };
    double m_allowableMovement { 10 };
    Point m_start;
    DelayedCalls m_timer;
};

}
