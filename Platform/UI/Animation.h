#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/UI/AnimatableValue.h"
#include "Platform/UI/TimingFunction.h"

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {

class Image;
class Layer;

/// How an animation shows outside its active time: `Backwards` shows the first value before
/// `beginTime`, `Forwards` keeps the last value after the end (with `removedOnCompletion` false).
enum class FillMode { Removed, Forwards, Backwards, Both };

/// An animation of a layer, described as a value and attached with `Layer::addAnimation`, which
/// stores a copy: changing the description afterwards does not touch the running animation.
///
/// Times are media times of the main run loop's clock. A `beginTime` of 0 means "when added";
/// a positive one is absolute media time (use `Layer::currentMediaTime() + delay`).
/// `didStop(finished)` is called once per attached copy: true when the active time ran out, false
/// when the animation was removed or replaced before that.
class Animation {
public:
    virtual ~Animation() = default;

    TimeInterval duration { 0.25 };
    TimeInterval beginTime { 0 };
    TimingFunction timingFunction = TimingFunction::linear();
    FillMode fillMode { FillMode::Removed };
    bool removedOnCompletion { true };
    bool autoreverses { false };
    /// Number of repetitions; `repeatForever()` never ends.
    double repeatCount { 1 };
    std::function<void()> didStart;
    std::function<void(bool finished)> didStop;

    static constexpr double repeatForever() { return std::numeric_limits<double>::infinity(); }

    /// Active time from begin to end, infinite when repeating forever.
    TimeInterval totalDuration() const;
    /// The fraction (0...1) of one pass at `elapsed` seconds after the begin time, after repeats,
    /// autoreversing and the timing function; none outside the active time unless filled.
    std::optional<double> progress(TimeInterval elapsed) const { return progress(elapsed, true); }
    std::optional<double> progress(TimeInterval elapsed, bool applyTiming) const;
    /// Whether the value is still changing at `elapsed` (false before a delayed begin without
    /// backwards fill, and once the active time is over).
    bool isActiveAt(TimeInterval elapsed) const;

    virtual std::unique_ptr<Animation> clone() const = 0;
    /// Applies the animation's value at `elapsed` to `presentation`, a copy of the model layer.
    virtual void apply(Layer& presentation, const Layer& model, TimeInterval elapsed) const = 0;
    /// The animated key path, empty for animations of the whole layer (transitions).
    virtual const std::string& animatedKeyPath() const;
};

/// An animation of one key path ("opacity", "position", "bounds", "transform.rotation.z", ...).
class PropertyAnimation : public Animation {
public:
    std::string keyPath;
    const std::string& animatedKeyPath() const override { return keyPath; }
};

/// From `fromValue` to `toValue` (or `fromValue` + `byValue`). An omitted end takes the layer's
/// model value, so setting the model and adding an animation with only `fromValue` runs from there
/// to the new model value.
class BasicAnimation : public PropertyAnimation {
public:
    static std::shared_ptr<BasicAnimation> create(std::string keyPath);

    std::optional<AnimatableValue> fromValue;
    std::optional<AnimatableValue> toValue;
    std::optional<AnimatableValue> byValue;

    std::unique_ptr<Animation> clone() const override { return std::make_unique<BasicAnimation>(*this); }
    void apply(Layer& presentation, const Layer& model, TimeInterval elapsed) const override;

protected:
    /// Springs pace themselves and skip the timing function.
    virtual bool usesTimingFunction() const { return true; }
    /// The interpolation fraction at a pass fraction (springs overshoot).
    virtual double curve(double passFraction) const { return passFraction; }
    std::optional<AnimatableValue> endpointsValue(const Layer& model, double fraction) const;
};

/// A damped spring from `fromValue` to `toValue`, settling by the end of `duration`.
/// `dampingRatio` 1 comes to rest without overshoot, smaller values oscillate;
/// `initialVelocity` is in units of the whole change per second (a fling of 400 pt/s over a
/// 200 pt change is 2). The timing function is not used.
class SpringAnimation : public BasicAnimation {
public:
    static std::shared_ptr<SpringAnimation> create(std::string keyPath);

    double dampingRatio { 1 };
    double initialVelocity { 0 };

    std::unique_ptr<Animation> clone() const override { return std::make_unique<SpringAnimation>(*this); }
    /// The spring's position (0 at rest at the start, 1 at the end) at `timeFraction` of the
    /// duration.
    static double springFraction(double timeFraction, double duration, double dampingRatio, double initialVelocity);

protected:
    bool usesTimingFunction() const override { return false; }
    double curve(double passFraction) const override;
};

/// Through a list of values at `keyTimes` (fractions of the duration, spread evenly when empty),
/// or, with a `path`, along the path at an even pace (for "position").
class KeyframeAnimation : public PropertyAnimation {
public:
    static std::shared_ptr<KeyframeAnimation> create(std::string keyPath);

    std::vector<AnimatableValue> values;
    std::vector<double> keyTimes;
    /// Per-segment pacing; the animation's own timing function applies to the whole when empty.
    std::vector<TimingFunction> timingFunctions;
    std::optional<BezierPath> path;

    std::unique_ptr<Animation> clone() const override { return std::make_unique<KeyframeAnimation>(*this); }
    void apply(Layer& presentation, const Layer& model, TimeInterval elapsed) const override;
};

/// A cross-dissolve of the whole layer: the layer's look before the change fades into the look
/// after it. `Layer::addAnimation` takes the "before" snapshot from what is drawn at that moment.
class TransitionAnimation : public Animation {
public:
    static std::shared_ptr<TransitionAnimation> create();

    /// The look faded from; taken by `Layer::addAnimation` when empty.
    std::shared_ptr<const Image> fromSnapshot;

    std::unique_ptr<Animation> clone() const override { return std::make_unique<TransitionAnimation>(*this); }
    void apply(Layer& presentation, const Layer& model, TimeInterval elapsed) const override;
};

}
