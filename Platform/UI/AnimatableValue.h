#pragma once

#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Geometry.h"

#include <optional>
#include <variant>

namespace plat {

/// The value of an animatable property: what key-path animations interpolate between and what
/// `Layer::valueForKeyPath` answers.
using AnimatableValue = std::variant<double, Point, Size, Rect, Color, AffineTransform, BezierPath>;

/// The value `fraction` of the way from `from` to `to` (0 gives `from`, 1 gives `to`; fractions
/// outside 0...1 extrapolate, which springs need for their overshoot). Values of different kinds
/// do not mix, nor do paths of different shapes: the answer is then `to` from halfway on, `from`
/// before.
AnimatableValue interpolate(const AnimatableValue& from, const AnimatableValue& to, double fraction);

/// `base` + `delta`, component by component (transforms concatenate); for "by" values.
AnimatableValue addValues(const AnimatableValue& base, const AnimatableValue& delta);

/// Reads a value as a number when it holds one.
inline std::optional<double> numberOf(const AnimatableValue& value)
{
    if (auto* number = std::get_if<double>(&value))
        return *number;
    return std::nullopt;
}

/// The components of a 2-D transform, in the order they apply: scale, then rotation, then
/// translation. Key paths such as "transform.rotation.z" read and write one component.
struct TransformComponents {
    double scaleX { 1 };
    double scaleY { 1 };
    double rotation { 0 };
    double translationX { 0 };
    double translationY { 0 };

    static TransformComponents of(const AffineTransform&);
    AffineTransform transform() const;
};

}
