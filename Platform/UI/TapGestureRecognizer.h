#pragma once

#include "Platform/Foundation/Timer.h"
#include "Platform/UI/GestureRecognizer.h"

#include <algorithm>

namespace plat {

/// Recognizes `numberOfTapsRequired` quick taps of `numberOfTouchesRequired` fingers in one place:
/// recognized when the last finger of the last tap lifts. Fails when a finger moves more than
/// 10 points, stays down longer than 0.75 s, or the next tap is more than 0.35 s late.
class TapGestureRecognizer : public GestureRecognizer {
public:
    static std::shared_ptr<TapGestureRecognizer> create(Action action = {});

    int numberOfTapsRequired() const { return m_tapsRequired; }
    void setNumberOfTapsRequired(int taps) { m_tapsRequired = std::max(1, taps); }
    int numberOfTouchesRequired() const { return m_touchesRequired; }
    void setNumberOfTouchesRequired(int touches) { m_touchesRequired = std::max(1, touches); }

    void touchesBegan(const std::vector<std::shared_ptr<Touch>>&) override;
    void touchesMoved(const std::vector<std::shared_ptr<Touch>>&) override;
    void touchesEnded(const std::vector<std::shared_ptr<Touch>>&) override;
    void reset() override;
    bool waitsForMoreTouches() const override { return m_taps > 0 && m_taps < m_tapsRequired; }

    static constexpr double allowableMovement = 10;
    static constexpr double maximumPressDuration = 0.75;
    static constexpr double maximumTapInterval = 0.35;

protected:
    TapGestureRecognizer() = default;

private:
    void failLater(double delay);

    int m_tapsRequired { 1 };
    int m_touchesRequired { 1 };
    int m_taps { 0 };
    std::size_t m_peakTouches { 0 };
    Point m_start;
    DelayedCalls m_timeout;
};

}
