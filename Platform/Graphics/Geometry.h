#pragma once

#include <cmath>

namespace plat {

/// Geometry in points (or pixels where a name says so). Plain values: compared field by field,
/// copied freely. The y axis points down, as on the screen.

struct Point {
    double x { 0 };
    double y { 0 };

    static constexpr Point zero() { return {}; }
    constexpr Point operator+(Point other) const { return { x + other.x, y + other.y }; }
    constexpr Point operator-(Point other) const { return { x - other.x, y - other.y }; }
    constexpr bool operator==(const Point&) const = default;
};

struct Size {
    double width { 0 };
    double height { 0 };

    static constexpr Size zero() { return {}; }
    constexpr bool isEmpty() const { return width <= 0 || height <= 0; }
    constexpr Size scaled(double factor) const { return { width * factor, height * factor }; }
    constexpr bool operator==(const Size&) const = default;
};

struct EdgeInsets {
    double top { 0 };
    double left { 0 };
    double bottom { 0 };
    double right { 0 };

    static constexpr EdgeInsets zero() { return {}; }
    static constexpr EdgeInsets all(double inset) { return { inset, inset, inset, inset }; }
    constexpr bool operator==(const EdgeInsets&) const = default;
};

/// A rectangle by origin and size. A negative width or height is allowed as input; the min/max
/// helpers and the set operations work on the standardized rectangle, as the phone's do.
struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(Point origin, Size size)
        : origin(origin)
        , size(size)
    {
    }
    constexpr Rect(double x, double y, double width, double height)
        : origin { x, y }
        , size { width, height }
    {
    }

    static constexpr Rect zero() { return {}; }
    /// The rect that holds nothing, not even a point: the result of intersecting disjoint rects.
    static Rect null() { return { INFINITY, INFINITY, 0, 0 }; }
    bool isNull() const { return std::isinf(origin.x) || std::isinf(origin.y); }

    constexpr double x() const { return origin.x; }
    constexpr double y() const { return origin.y; }
    constexpr double width() const { return size.width; }
    constexpr double height() const { return size.height; }

    double minX() const { return std::fmin(origin.x, origin.x + size.width); }
    double maxX() const { return std::fmax(origin.x, origin.x + size.width); }
    double midX() const { return origin.x + size.width / 2; }
    double minY() const { return std::fmin(origin.y, origin.y + size.height); }
    double maxY() const { return std::fmax(origin.y, origin.y + size.height); }
    double midY() const { return origin.y + size.height / 2; }
    Point center() const { return { midX(), midY() }; }

    /// Empty when null or when it has no area.
    bool isEmpty() const { return isNull() || size.width == 0 || size.height == 0; }
    Rect standardized() const;

    Rect offsetBy(double dx, double dy) const;
    /// Positive insets shrink the rect on both sides; a rect inset past its size becomes null.
    Rect insetBy(double dx, double dy) const;
    Rect inset(const EdgeInsets& insets) const;
    /// The smallest rect with whole-number edges that holds this one.
    Rect integral() const;
    Rect unionWith(const Rect& other) const;
    /// The overlap, or `Rect::null()` when the rects don't overlap.
    Rect intersection(const Rect& other) const;
    bool intersects(const Rect& other) const;
    /// Half-open: a point on the max edges is outside, as hit testing expects.
    bool contains(Point point) const;
    bool contains(const Rect& other) const;

    constexpr bool operator==(const Rect&) const = default;
};

/// A 2-D affine transform mapping (x, y) to (a·x + c·y + tx, b·x + d·y + ty), the phone's
/// convention. `concat(t)` applies this transform first, then `t`.
struct AffineTransform {
    double a { 1 }, b { 0 }, c { 0 }, d { 1 }, tx { 0 }, ty { 0 };

    static constexpr AffineTransform identity() { return {}; }
    static constexpr AffineTransform makeTranslation(double tx, double ty) { return { 1, 0, 0, 1, tx, ty }; }
    static constexpr AffineTransform makeScale(double sx, double sy) { return { sx, 0, 0, sy, 0, 0 }; }
    static AffineTransform makeRotation(double radians);

    constexpr bool isIdentity() const { return *this == identity(); }
    /// This transform followed by `then`. Inline: scenes place hundreds of drawings a frame by it.
    constexpr AffineTransform concat(const AffineTransform& then) const
    {
        return { a * then.a + b * then.c, a * then.b + b * then.d, c * then.a + d * then.c, c * then.b + d * then.d,
            tx * then.a + ty * then.c + then.tx, tx * then.b + ty * then.d + then.ty };
    }
    /// Translate, scale or rotate first, then this transform (the phone's CGAffineTransformTranslate
    /// family: the new step applies in the transformed space).
    AffineTransform translated(double tx, double ty) const;
    AffineTransform scaled(double sx, double sy) const;
    AffineTransform rotated(double radians) const;
    /// The inverse, or this transform unchanged when it cannot be inverted (determinant 0).
    AffineTransform inverted() const;
    bool isInvertible() const { return a * d - b * c != 0; }

    Point apply(Point p) const { return { a * p.x + c * p.y + tx, b * p.x + d * p.y + ty }; }
    Size apply(Size s) const { return { a * s.width + c * s.height, b * s.width + d * s.height }; }
    /// The bounding box of the transformed rect.
    Rect apply(const Rect& r) const;

    constexpr bool operator==(const AffineTransform&) const = default;
};

}
