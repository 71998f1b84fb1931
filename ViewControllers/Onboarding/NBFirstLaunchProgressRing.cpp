/*
 * Draws a ring from two stacked layers: a conic gradient clipped to a band, and above it a stroked
 * circle whose stroke end is the progress. The layers are built once, in setup; after that the
 * geometry changes only when the bounds do, while the setters touch nothing but gradient colours
 * or the stroke end. The constructor leaves both layer pointers null and every setter dereferences
 * them, so a ring has to come from create.
 */
#include "ViewControllers/Onboarding/NBFirstLaunchProgressRing.h"

#include "Platform/Graphics/BezierPath.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/ConicGradientLayer.h"
#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/ShapeLayer.h"
#include "Platform/UI/Transaction.h"

#include <cmath>
#include <numbers>

namespace {

// The band: between the ovals inset 3 and 7 points. The arc: a 3-point line on the oval inset 1.5,
// so it covers the outer 3 points, outside the band.
constexpr double BandOuterInset = 3;
constexpr double BandInnerInset = 7;
// Half of ArcWidth, so the stroke's outer edge lies on the view's edge. In a 100-point view the
// line's centre has radius 48.5 and covers 47 to 50, just meeting the band, which covers 43 to 47.
constexpr double ArcInset = 1.5;
constexpr double ArcWidth = 3;

}

std::shared_ptr<NBFirstLaunchProgressRing> NBFirstLaunchProgressRing::create(const plat::Rect& frame)
{
    auto ring = std::make_shared<NBFirstLaunchProgressRing>(frame);
    ring->setup();
    return ring;
}

NBFirstLaunchProgressRing::NBFirstLaunchProgressRing(const plat::Rect& frame)
    : plat::View(frame)
{
}

void NBFirstLaunchProgressRing::setup()
{
    m_angleGradientLayer = plat::ConicGradientLayer::create();
    m_angleGradientLayer->setColors({ plat::Color::black(), plat::Color::white() });
    // The clip path holds both ovals; the even-odd rule counts the inner one twice and so cuts it
    // out as a hole.
    m_angleGradientLayer->setClipFillRule(plat::FillRule::EvenOdd);
    m_angleGradientLayer->setStartAngle(-std::numbers::pi / 2);
    layer()->addSublayer(m_angleGradientLayer);

    m_progressCircleLayer = plat::ShapeLayer::create();
    m_progressCircleLayer->setStrokeColor(plat::Color::white());
    m_progressCircleLayer->setLineWidth(ArcWidth);
    m_progressCircleLayer->setFillColor(plat::Color::clear());
    m_progressCircleLayer->setStrokeEnd(m_progress);
    layer()->addSublayer(m_progressCircleLayer);
    placeLayers();
}

// Both layers take the view's bounds and start their turn at 12 o'clock: the gradient by its start
// angle, the arc's circle by where it begins (clockwise). Neither layer is turned, so a frame of
// the band's cross-fade composites upright bitmaps only, pixman's fast path.
void NBFirstLaunchProgressRing::placeLayers()
{
    const plat::Rect box = bounds();
    // Layout passes with unchanged bounds stop here, so the paths are not rebuilt each time.
    if (box == m_placedBounds)
        return;
    m_placedBounds = box;
    plat::View::performWithoutAnimation([&] {
        m_angleGradientLayer->setFrame(box);
        m_progressCircleLayer->setFrame(box);
        // Paths are in each layer's own coordinates, hence the zero origin.
        const plat::Rect local { {}, box.size };
        plat::BezierPath band = plat::BezierPath::oval(local.insetBy(BandInnerInset, BandInnerInset));
        band.append(plat::BezierPath::oval(local.insetBy(BandOuterInset, BandOuterInset)));
        m_angleGradientLayer->setClipPath(band);
        const plat::Rect circle = local.insetBy(ArcInset, ArcInset);
        // The radius comes from the width alone while the band's ovals follow both sides, so the
        // two fit together only in a square view. The path is one full turn, so a stroke end of
        // 0.25 stops at 3 o'clock.
        m_progressCircleLayer->setPath(
            plat::BezierPath::arc(circle.center(), circle.width() / 2, -std::numbers::pi / 2, 3 * std::numbers::pi / 2, true));
    });
}

void NBFirstLaunchProgressRing::layoutSubviews()
{
    plat::View::layoutSubviews();
    placeLayers();
}

void NBFirstLaunchProgressRing::setStartColor(const plat::Color& color)
{
    m_startColor = color;
    // The other end is taken from the layer; if the layer has no colours yet, this one fills both
    // ends.
    auto colors = m_angleGradientLayer->colors();
    m_angleGradientLayer->setColors({ color, colors.empty() ? color : colors.back() });
}

void NBFirstLaunchProgressRing::setEndColor(const plat::Color& color)
{
    m_endColor = color;
    auto colors = m_angleGradientLayer->colors();
    m_angleGradientLayer->setColors({ colors.empty() ? color : colors.front(), color });
}

void NBFirstLaunchProgressRing::setStartColor(const plat::Color& startColor, const plat::Color& endColor, bool animated, double duration)
{
    m_startColor = startColor;
    m_endColor = endColor;
    plat::Transaction::begin();
    plat::Transaction::setAnimationDuration(duration);
    plat::Transaction::setDisableActions(!animated);
    // The gradient is drawn, not interpolated: the redrawn ring fades in over the old picture.
    if (animated && duration > 0) {
        auto fade = plat::TransitionAnimation::create();
        fade->duration = duration;
        // Has to be taken before the new colours are set, as it is the old picture that the fade
        // starts from.
        fade->fromSnapshot = plat::LayerRenderer::snapshot(*m_angleGradientLayer);
        m_angleGradientLayer->addAnimation(*fade, "contents");
    }
    m_angleGradientLayer->setColors({ startColor, endColor });
    m_angleGradientLayer->setNeedsDisplay();
    plat::Transaction::commit();
}

void NBFirstLaunchProgressRing::setProgress(float progress, bool animated, double delay)
{
    // Not a number fails every comparison and would slip through both clamps, so it is tested by
    // name.
    if (std::isnan(progress) || progress < 0)
        progress = 0;
    if (progress > 1)
        progress = 1;
    // This is the last progress set, not the point a running animation has reached: after 0.25 and
    // then 0.5, a change to 0.75 starts from 0.5.
    const float previous = m_progress;
    m_progress = progress;
    // The layer takes its final value at once. The animation below names only a start value, so it
    // runs towards this one and the arc stays there when it ends.
    plat::View::performWithoutAnimation([&] { m_progressCircleLayer->setStrokeEnd(progress); });
    if (!animated) {
        m_progressCircleLayer->removeAnimation(ProgressAnimationKey);
        return;
    }
    auto animation = plat::BasicAnimation::create(ProgressAnimationKey);
    animation->fromValue = plat::AnimatableValue(double(previous));
    animation->duration = ProgressAnimationDuration;
    animation->beginTime = plat::Layer::currentMediaTime() + delay;
    // Holds the start value during the delay; without it the arc would show the new progress first
    // and then jump back.
    animation->fillMode = plat::FillMode::Backwards;
    m_progressCircleLayer->addAnimation(*animation, std::string(ProgressAnimationKey));
}
