#pragma once

#include "Platform/Graphics/Color.h"
#include "Platform/UI/View.h"

#include <memory>

namespace plat {
class ConicGradientLayer;
class ShapeLayer;
}

/// The first-launch flow's progress ring: a 4-point band painted with a conic gradient from the
/// start colour (at 12 o'clock) round to the end colour, and outside it a 3-point white arc that
/// runs clockwise from 12 o'clock as far as the progress (0...1).
///
/// Made with `create`; both layers are built at once. Main thread only.
class NBFirstLaunchProgressRing final : public plat::View {
public:
    static constexpr double ProgressAnimationDuration = 0.75;
    static constexpr const char* ProgressAnimationKey = "strokeEnd";

    static std::shared_ptr<NBFirstLaunchProgressRing> create(const plat::Rect& frame = {});
    explicit NBFirstLaunchProgressRing(const plat::Rect& frame);

    const plat::Color& startColor() const { return m_startColor; }
    /// Keeps the gradient's present end colour; no animation.
    void setStartColor(const plat::Color& color);
    const plat::Color& endColor() const { return m_endColor; }
    /// Keeps the gradient's present start colour; no animation.
    void setEndColor(const plat::Color& color);
    /// Both colours; animated, the ring cross-fades to them over `duration` seconds.
    void setStartColor(const plat::Color& startColor, const plat::Color& endColor, bool animated, double duration);

    float progress() const { return m_progress; }
    void setProgress(float progress) { setProgress(progress, false, 0); }
    /// Clamps into 0...1 (not a number gives 0). Animated, the arc grows or shrinks from the
    /// previous progress in 0.75 s, starting `delay` seconds from now and showing the previous arc
    /// until then; a running change is replaced. Not animated, a running change is removed.
    void setProgress(float progress, bool animated, double delay);

    const std::shared_ptr<plat::ConicGradientLayer>& angleGradientLayer() const { return m_angleGradientLayer; }
    const std::shared_ptr<plat::ShapeLayer>& progressCircleLayer() const { return m_progressCircleLayer; }

    void layoutSubviews() override;

private:
    void setup();
    void placeLayers();

    plat::Color m_startColor { plat::Color::black() };
    plat::Color m_endColor { plat::Color::white() };
    float m_progress { 0 };
    std::shared_ptr<plat::ConicGradientLayer> m_angleGradientLayer;
    std::shared_ptr<plat::ShapeLayer> m_progressCircleLayer;
    plat::Rect m_placedBounds { plat::Rect::null() };
};
