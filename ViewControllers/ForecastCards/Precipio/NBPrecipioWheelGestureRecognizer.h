#pragma once

#include "Platform/UI/GestureRecognizer.h"

#include <memory>

class NBPrecipioAnalytics;

/// The minute wheel's own touch recognizer: it begins at the first touch (a tap is a gesture too),
/// follows every move, and keeps the direction of the last touch from the view's centre.
/// Every end of a touch, tap or drag, is reported to the analytics as a tap on the wheel.
/// Main thread only.
class NBPrecipioWheelGestureRecognizer final : public plat::GestureRecognizer {
public:
    static std::shared_ptr<NBPrecipioWheelGestureRecognizer> create(std::weak_ptr<NBPrecipioAnalytics> analytics);

    /// The direction of the last touch from the middle of the view's bounds, clockwise from
    /// 3 o'clock, in [0, 2π).
    double angle() const { return m_angle; }
    /// Whether the touch has moved since it began.
    bool panGestureRecognized() const { return m_panGestureRecognized; }

    /// The direction of `offset` (dy positive downwards) clockwise from 3 o'clock, in [0, 2π).
    static double angleOfOffset(double dx, double dy);

    void touchesBegan(const std::vector<std::shared_ptr<plat::Touch>>&) override;
    void touchesMoved(const std::vector<std::shared_ptr<plat::Touch>>&) override;
    void touchesEnded(const std::vector<std::shared_ptr<plat::Touch>>&) override;
    void reset() override { m_angle = 0; }

private:
    explicit NBPrecipioWheelGestureRecognizer(std::weak_ptr<NBPrecipioAnalytics> analytics);
    void calculateAngleFromTouch();

    std::weak_ptr<NBPrecipioAnalytics> m_analytics;
    double m_angle { 0 };
    bool m_panGestureRecognized { false };
};
