#pragma once

#include "Platform/Graphics/Geometry.h"

#include <optional>
#include <vector>

namespace plat {

enum class FillRule {
    NonZero,
    EvenOdd,
};

/// Which corners of a rounded rect are rounded.
enum class RectCorner : unsigned {
    TopLeft = 1,
    TopRight = 2,
    BottomLeft = 4,
    BottomRight = 8,
    AllCorners = 15,
};
constexpr RectCorner operator|(RectCorner a, RectCorner b)
{
    return static_cast<RectCorner>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool hasCorner(RectCorner set, RectCorner corner)
{
    return (static_cast<unsigned>(set) & static_cast<unsigned>(corner)) != 0;
}

/// A vector path in points: subpaths of lines and cubic curves. A value, independent of any
/// context, so layers can keep one and stroke part of it (`trimmed`). Arcs and ovals are stored as
/// cubic curves (at most a quarter turn each), which keeps every consumer to three element kinds.
class BezierPath {
public:
    enum class ElementType {
        MoveTo,
        LineTo,
        CurveTo, // points[0], points[1] are the control points, points[2] the end
        Close,
    };
    struct Element {
        ElementType type { ElementType::MoveTo };
        Point points[3];
        bool operator==(const Element&) const;
    };

    BezierPath() = default;

    static BezierPath rect(const Rect&);
    /// The ellipse inscribed in `rect`.
    static BezierPath oval(const Rect&);
    static BezierPath roundedRect(const Rect&, double cornerRadius);
    /// Only `corners` are rounded; the radii are clamped to half the rect's width and height.
    static BezierPath roundedRect(const Rect&, RectCorner corners, Size cornerRadii);
    /// Angles in radians from the positive x axis. On the y-down screen `clockwise` means
    /// increasing angles.
    static BezierPath arc(Point center, double radius, double startAngle, double endAngle, bool clockwise);

    void moveTo(Point);
    void lineTo(Point);
    void curveTo(Point end, Point control1, Point control2);
    void quadCurveTo(Point end, Point control);
    /// Adds an arc; a line joins the current point to the arc's start when there is one.
    void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
    void close();
    void append(const BezierPath&);
    void removeAllPoints() { m_elements.clear(); }

    bool isEmpty() const { return m_elements.empty(); }
    const std::vector<Element>& elements() const { return m_elements; }
    /// The last point added, or none on an empty path.
    std::optional<Point> currentPoint() const;
    /// The bounding box of the points on the path (curves measured exactly enough for layout,
    /// from their flattened form); null for an empty path.
    Rect bounds() const;
    bool contains(Point, FillRule = FillRule::NonZero) const;

    void apply(const AffineTransform&);
    BezierPath transformed(const AffineTransform&) const;

    /// Polylines approximating each subpath (within `tolerance` points); closed subpaths end at
    /// their start point.
    struct Polyline {
        std::vector<Point> points;
        bool closed { false };
    };
    std::vector<Polyline> flattened(double tolerance = 0.1) const;
    /// Total length of the path in points.
    double length() const;
    /// The part of the path between fractions `start` and `end` (0…1) of its length, as a stroke
    /// would draw it: what "strokeStart"/"strokeEnd" show.
    BezierPath trimmed(double start, double end) const;

    bool operator==(const BezierPath&) const = default;

private:
    std::vector<Element> m_elements;
};

}
