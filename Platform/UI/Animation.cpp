/*
 * Turns the time since an animation began into a value written to a presentation layer. progress
 * maps elapsed time to a fraction of one pass, folding in repeats, autoreversal and fill modes,
 * and answers nothing when the animation has no effect at that time. The apply methods start from
 * that fraction: basic and spring animations mix two endpoints, keyframes pick a segment or a
 * point on a path, and transitions hand over a snapshot. The animation objects are not changed by
 * applying them, so the result depends on the elapsed time and the layer passed in.
 */
#include "Platform/UI/Animation.h"

#include "Platform/UI/Layer.h"

#include <algorithm>
#include <cmath>

namespace plat {

TimeInterval Animation::totalDuration() const
{
    // An endless count is returned before the multiplication, because zero duration times infinity
    // would be NaN.
    if (std::isinf(repeatCount))
        return repeatCount;
    // Autoreversing doubles a pass: 0.5 seconds repeated 3 times lasts 3 seconds. Negative
    // durations and counts are treated as 0.
    return std::max(0.0, duration) * (autoreverses ? 2 : 1) * std::max(0.0, repeatCount);
}

// The end is exclusive: at exactly the total duration the answer is already false, whatever the
// fill mode.
bool Animation::isActiveAt(TimeInterval elapsed) const
{
    if (elapsed < 0)
        return fillMode == FillMode::Backwards || fillMode == FillMode::Both;
    return elapsed < totalDuration();
}

std::optional<double> Animation::progress(TimeInterval elapsed, bool applyTiming) const
{
    // Without timing the fraction is only clamped, leaving the easing to the caller.
    auto timed = [&](double t) { return applyTiming ? timingFunction.evaluate(t) : std::clamp(t, 0.0, 1.0); };
    bool fillsBackwards = fillMode == FillMode::Backwards || fillMode == FillMode::Both;
    bool fillsForwards = fillMode == FillMode::Forwards || fillMode == FillMode::Both;
    if (elapsed < 0)
        return fillsBackwards ? std::optional(timed(0)) : std::nullopt;
    TimeInterval total = totalDuration();
    // A duration of zero or less counts as finished even when repeating forever, which also keeps
    // the divisions below away from zero.
    if (elapsed >= total || duration <= 0) {
        if (!fillsForwards)
            return std::nullopt;
        // An autoreversing pass ends where it began.
        if (autoreverses)
            return timed(0);
        double repeats = std::max(0.0, repeatCount);
        // Rests where the last pass stopped: 2.5 repeats hold at 0.5, while 3 repeats have no
        // remainder and hold at 1. An infinite count, possible here with no duration, makes this
        // NaN; the comparison is then false and gives 1 as well.
        double partial = repeats - std::floor(repeats);
        return timed(partial > 0 ? partial : 1);
    }
    TimeInterval cycle = duration * (autoreverses ? 2 : 1);
    TimeInterval local = std::fmod(elapsed, cycle);
    double t = local / duration;
    // Folds the way back. With a duration of 2 and autoreversal, 3 seconds in gives t = 1.5, which
    // becomes 0.5.
    if (t > 1)
        t = 2 - t;
    return timed(t);
}

const std::string& Animation::animatedKeyPath() const
{
    // Static because the function returns a reference, which must outlive the call.
    static const std::string none;
    return none;
}

std::shared_ptr<BasicAnimation> BasicAnimation::create(std::string keyPath)
{
    auto animation = std::make_shared<BasicAnimation>();
    animation->keyPath = std::move(keyPath);
    return animation;
}

// Works out the two ends from whichever of from, to and by are set. From 10 by 5 runs 10 to 15; by
// alone starts at the layer's current value; an end still missing becomes the current value. When
// to is set, by is ignored. The result is empty if an end cannot be found.
std::optional<AnimatableValue> BasicAnimation::endpointsValue(const Layer& presentation, double fraction) const
{
    auto current = presentation.valueForKeyPath(keyPath);
    std::optional<AnimatableValue> from = fromValue;
    std::optional<AnimatableValue> to = toValue;
    if (from && !to && byValue)
        to = addValues(*from, *byValue);
    if (!from && !to && byValue && current) {
        from = current;
        to = addValues(*current, *byValue);
    }
    if (!from)
        from = current;
    if (!to)
        to = current;
    if (!from || !to)
        return std::nullopt;
    return interpolate(*from, *to, fraction);
}

void BasicAnimation::apply(Layer& presentation, const Layer&, TimeInterval elapsed) const
{
    auto pass = progress(elapsed, usesTimingFunction());
    if (!pass)
        return;
    // For a spring, curve can return more than 1, and interpolate then carries the value past its
    // target.
    if (auto value = endpointsValue(presentation, curve(*pass)))
        presentation.setValueForKeyPath(keyPath, *value);
}

std::shared_ptr<SpringAnimation> SpringAnimation::create(std::string keyPath)
{
    auto animation = std::make_shared<SpringAnimation>();
    animation->keyPath = std::move(keyPath);
    return animation;
}

double SpringAnimation::springFraction(double timeFraction, double duration, double dampingRatio, double initialVelocity)
{
    // Ends at exactly 1, so the small remainder of the decay is not left in the final value.
    if (timeFraction >= 1 || duration <= 0)
        return 1;
    if (timeFraction <= 0)
        return 0;
    double t = timeFraction * duration;
    // The floor keeps a ratio of 0 from dividing by zero below.
    double zeta = std::max(0.01, dampingRatio);
    // x is the distance still to go (1 at the start); x'(0) = -initialVelocity. The natural
    // frequency is picked so the motion has died down (to 1/1000) by the end of the duration.
    double x;
    if (zeta < 1) {
        // The decay at the end is exp(−6.9), about 0.001, whatever the ratio, because zeta cancels
        // out.
        double omega0 = 6.9 / (zeta * duration);
        double omegaD = omega0 * std::sqrt(1 - zeta * zeta);
        x = std::exp(-zeta * omega0 * t)
            * (std::cos(omegaD * t) + (zeta * omega0 - initialVelocity) / omegaD * std::sin(omegaD * t));
    } else {
        // Ratios of 1 and above all use this critically damped form. With no initial velocity,
        // 10.23 × exp(−9.23) again leaves about 0.001.
        double omega0 = 9.23 / duration;
        x = std::exp(-omega0 * t) * (1 + (omega0 - initialVelocity) * t);
    }
    return 1 - x;
}

double SpringAnimation::curve(double passFraction) const
{
    return springFraction(passFraction, duration, dampingRatio, initialVelocity);
}

std::shared_ptr<KeyframeAnimation> KeyframeAnimation::create(std::string keyPath)
{
    auto animation = std::make_shared<KeyframeAnimation>();
    animation->keyPath = std::move(keyPath);
    return animation;
}

void KeyframeAnimation::apply(Layer& presentation, const Layer&, TimeInterval elapsed) const
{
    // The overall timing function applies only when there are no per-segment ones, so the motion
    // is not eased twice.
    auto pass = progress(elapsed, timingFunctions.empty());
    if (!pass)
        return;
    if (path) {
        // At the start the path's first point is read directly; later the point is the end of the
        // path trimmed to the pass fraction. An empty path sets nothing at the start.
        auto point = *pass <= 0 ? path->trimmed(0, 1).elements().empty() ? std::nullopt : std::optional(path->trimmed(0, 1).elements().front().points[0])
                                : path->trimmed(0, *pass).currentPoint();
        if (point)
            presentation.setValueForKeyPath(keyPath, *point);
        // A path takes precedence, so values are ignored when both are set.
        return;
    }
    if (values.empty())
        return;
    if (values.size() == 1) {
        presentation.setValueForKeyPath(keyPath, values.front());
        return;
    }
    std::size_t segments = values.size() - 1;
    auto timeAt = [&](std::size_t i) {
        // Key times count only when there is one per value; otherwise values are spread evenly, so
        // five fall at 0, 0.25, 0.5, 0.75 and 1.
        if (keyTimes.size() == values.size())
            return keyTimes[i];
        return double(i) / double(segments);
    };
    double p = *pass;
    std::size_t segment = 0;
    // Stops at the last segment, so p = 1 still has a value after it. With three evenly spaced
    // values, p = 0.5 belongs to segment 1 at its very start.
    while (segment + 1 < segments && p >= timeAt(segment + 1))
        ++segment;
    double start = timeAt(segment), end = timeAt(segment + 1);
    // A segment with no length jumps to its end value instead of dividing by zero.
    double local = end > start ? std::clamp((p - start) / (end - start), 0.0, 1.0) : 1.0;
    // The list may be shorter than the number of segments; those beyond it run linearly.
    if (segment < timingFunctions.size())
        local = timingFunctions[segment].evaluate(local);
    presentation.setValueForKeyPath(keyPath, interpolate(values[segment], values[segment + 1], local));
}

std::shared_ptr<TransitionAnimation> TransitionAnimation::create()
{
    return std::make_shared<TransitionAnimation>();
}

void TransitionAnimation::apply(Layer& presentation, const Layer&, TimeInterval elapsed) const
{
    auto pass = progress(elapsed);
    if (!pass || !fromSnapshot)
        return;
    // Sets no key path: the fraction and the old picture are stored on the presentation layer
    // itself. Without a snapshot nothing is touched.
    presentation.m_transitionFraction = *pass;
    presentation.m_transitionSnapshot = fromSnapshot;
}

}
