/*
 * Does the arithmetic behind key-path animations: mixing two values and adding one to another.
 * interpolate and addValues both look at which kind the variant holds and work only on matching
 * kinds. Mixing goes to the lerp overload for that kind, which breaks compound values down to
 * plain numbers. Transforms take a detour through TransformComponents, whose two conversions must
 * keep the same order of scale, rotation and translation. Paths are the one kind whose mix can
 * fail, and interpolate then falls back to a switch at the halfway point.
 */
#include "Platform/UI/AnimatableValue.h"

#include <cmath>
#include <numbers>

namespace plat {

namespace {

// t is deliberately not clamped: going from 10 to 20 at 1.2 gives 22, which is how a spring
// overshoots.
double lerp(double a, double b, double t) { return a + (b - a) * t; }
Point lerp(Point a, Point b, double t) { return { lerp(a.x, b.x, t), lerp(a.y, b.y, t) }; }
Size lerp(Size a, Size b, double t) { return { lerp(a.width, b.width, t), lerp(a.height, b.height, t) }; }
Rect lerp(const Rect& a, const Rect& b, double t) { return { lerp(a.origin, b.origin, t), lerp(a.size, b.size, t) }; }
// Channels mix separately and are not clamped here, so an overshooting fraction can push one
// outside the range of its endpoints.
Color lerp(const Color& a, const Color& b, double t)
{
    return { lerp(a.red, b.red, t), lerp(a.green, b.green, t), lerp(a.blue, b.blue, t), lerp(a.alpha, b.alpha, t) };
}

AffineTransform lerp(const AffineTransform& a, const AffineTransform& b, double t)
{
    // Through the components, so a half-way rotation is a rotation, not a squashed matrix.
    auto from = TransformComponents::of(a);
    auto to = TransformComponents::of(b);
    // Takes the shorter way round. From 170 to −170 degrees the difference is −340, which becomes
    // +20, so halfway is 180. Both angles come from atan2, so they differ by at most one full turn
    // and a single correction is enough. A full turn cannot be expressed between two transforms,
    // since both ends have the same angle.
    double turn = to.rotation - from.rotation;
    if (turn > std::numbers::pi)
        turn -= 2 * std::numbers::pi;
    else if (turn < -std::numbers::pi)
        turn += 2 * std::numbers::pi;
    TransformComponents mid {
        lerp(from.scaleX, to.scaleX, t),
        lerp(from.scaleY, to.scaleY, t),
        from.rotation + turn * t,
        lerp(from.translationX, to.translationX, t),
        lerp(from.translationY, to.translationY, t),
    };
    return mid.transform();
}

std::optional<BezierPath> lerp(const BezierPath& a, const BezierPath& b, double t)
{
    const auto& ea = a.elements();
    const auto& eb = b.elements();
    // Paths mix element by element, so both need the same number of elements with the same types
    // in the same order.
    if (ea.size() != eb.size())
        return std::nullopt;
    BezierPath result;
    for (std::size_t i = 0; i < ea.size(); ++i) {
        if (ea[i].type != eb[i].type)
            return std::nullopt;
        switch (ea[i].type) {
        case BezierPath::ElementType::MoveTo:
            result.moveTo(lerp(ea[i].points[0], eb[i].points[0], t));
            break;
        case BezierPath::ElementType::LineTo:
            result.lineTo(lerp(ea[i].points[0], eb[i].points[0], t));
            break;
        case BezierPath::ElementType::CurveTo:
            // The end point is stored last in the element but passed first to curveTo, hence the
            // order 2, 0, 1.
            result.curveTo(lerp(ea[i].points[2], eb[i].points[2], t), lerp(ea[i].points[0], eb[i].points[0], t),
                lerp(ea[i].points[1], eb[i].points[1], t));
            break;
        case BezierPath::ElementType::Close:
            result.close();
            break;
        }
    }
    return result;
}

}

AnimatableValue interpolate(const AnimatableValue& from, const AnimatableValue& to, double fraction)
{
    // Equal indexes mean both variants hold the same type, so the std::get inside the visitor
    // cannot throw.
    if (from.index() == to.index()) {
        auto mixed = std::visit(
            [&](const auto& a) -> std::optional<AnimatableValue> {
                using T = std::decay_t<decltype(a)>;
                const auto& b = std::get<T>(to);
                if constexpr (std::is_same_v<T, BezierPath>) {
                    if (auto path = lerp(a, b, fraction))
                        return AnimatableValue(*path);
                    return std::nullopt;
                } else {
                    return AnimatableValue(lerp(a, b, fraction));
                }
            },
            from);
        if (mixed)
            return *mixed;
    }
    // Reached for different kinds or unlike paths: 0.49 still gives from, 0.5 already gives to.
    return fraction < 0.5 ? from : to;
}

// Values of different kinds leave the base unchanged, and so does a path, which has no sum. For
// transforms the order of the concatenation matters, because matrix products do not commute.
AnimatableValue addValues(const AnimatableValue& base, const AnimatableValue& delta)
{
    if (base.index() != delta.index())
        return base;
    return std::visit(
        [&](const auto& a) -> AnimatableValue {
            using T = std::decay_t<decltype(a)>;
            const auto& b = std::get<T>(delta);
            if constexpr (std::is_same_v<T, double>)
                return a + b;
            else if constexpr (std::is_same_v<T, Point>)
                return Point { a.x + b.x, a.y + b.y };
            else if constexpr (std::is_same_v<T, Size>)
                return Size { a.width + b.width, a.height + b.height };
            else if constexpr (std::is_same_v<T, Rect>)
                return Rect { a.origin.x + b.origin.x, a.origin.y + b.origin.y, a.size.width + b.size.width,
                    a.size.height + b.size.height };
            else if constexpr (std::is_same_v<T, Color>)
                return Color { a.red + b.red, a.green + b.green, a.blue + b.blue, a.alpha + b.alpha };
            else if constexpr (std::is_same_v<T, AffineTransform>)
                return b.concat(a);
            else
                return a;
        },
        base);
}

// Splits a matrix into scale, rotation and translation. Skew has no component and is lost.
// Mirroring always ends up in scaleY, since scaleX is a length: a horizontal flip (a −1, d 1)
// reads as scaleX 1, rotation π and scaleY −1, which transform() turns back into the same matrix.
TransformComponents TransformComponents::of(const AffineTransform& t)
{
    TransformComponents c;
    c.translationX = t.tx;
    c.translationY = t.ty;
    c.scaleX = std::hypot(t.a, t.b);
    double determinant = t.a * t.d - t.b * t.c;
    c.rotation = std::atan2(t.b, t.a);
    // The determinant is scaleX times scaleY, so dividing recovers scaleY with its sign. When
    // scaleX is 0 that division is impossible, and the length of the second axis is used instead.
    c.scaleY = c.scaleX == 0 ? std::hypot(t.c, t.d) : determinant / c.scaleX;
    return c;
}

// Rebuilds the matrix, scaling first, then rotating, then translating. Scales 2 and 3 with a
// quarter turn give a 0, b 2, c −3, d 0, up to rounding.
AffineTransform TransformComponents::transform() const
{
    double cosine = std::cos(rotation);
    double sine = std::sin(rotation);
    return { scaleX * cosine, scaleX * sine, -scaleY * sine, scaleY * cosine, translationX, translationY };
}

}
