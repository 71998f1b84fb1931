#pragma once

#include "Platform/UI/GestureRecognizer.h"

namespace plat {

/// Two fingers moving apart or together: Began once their distance has changed by `hysteresis`
/// points, Changed on every move, Ended when fewer than two fingers are left. `scale` is the
/// fingers' distance over their distance when they went down (times the scale set last).
class PinchGestureRecognizer : public GestureRecognizer {
public:
    static std::shared_ptr<PinchGestureRecognizer> create(Action action = {});

    double scale() const { return m_scale; }
    /// Makes the current distance count as `scale` (0 is refused).
    void setScale(double scale);

    void touchesBegan(const std::vector<std::shared_ptr<Touch>>&) override;
    void touchesMoved(const std::vector<std::shared_ptr<Touch>>&) override;
    void touchesEnded(const std::vector<std::shared_ptr<Touch>>&) override;
    void reset() override;

    static constexpr double hysteresis = 4;

protected:
    PinchGestureRecognizer() = default;

private:
    double fingerDistance() const;

    double m_startDistance { 0 };
    double m_scale { 1 };
    double m_baseScale { 1 };
};

}
