/*
 * Rect set operations and affine transforms on plain values; each method returns a new value and
 * changes nothing in place. The Rect methods deal with the null rect first, because its infinite
 * origin would turn later sums into NaN, and most then work from the min and max edges, so
 * negative sizes need no case of their own. The transform builders all go through concat(), whose
 * order decides which step a point meets first.
 */
#include "Platform/Graphics/Geometry.h"

#include <algorithm>

namespace plat {

Rect Rect::standardized() const
{
    if (isNull())
        return *this;
    return { minX(), minY(), std::fabs(size.width), std::fabs(size.height) };
}

Rect Rect::offsetBy(double dx, double dy) const
{
    if (isNull())
        return *this;
    return { origin.x + dx, origin.y + dy, size.width, size.height };
}

Rect Rect::insetBy(double dx, double dy) const
{
    if (isNull())
        return *this;
    Rect r = standardized();
    r.origin.x += dx;
    r.origin.y += dy;
    r.size.width -= 2 * dx;
    r.size.height -= 2 * dy;
    // A width of 10 inset by 5 leaves a rect of width 0, still with a position; inset by 6 it
    // would be -2, so the result is null.
    if (r.size.width < 0 || r.size.height < 0)
        return null();
    return r;
}

// Unlike insetBy(), insets larger than the rect give a negative size here, not the null rect.
Rect Rect::inset(const EdgeInsets& insets) const
{
    if (isNull())
        return *this;
    Rect r = standardized();
    return { r.origin.x + insets.left, r.origin.y + insets.top, r.size.width - insets.left - insets.right,
        r.size.height - insets.top - insets.bottom };
}

Rect Rect::integral() const
{
    if (isNull())
        return *this;
    // A tolerance keeps 10.000000001 from growing a whole extra pixel after float round-off.
    constexpr double epsilon = 1e-9;
    double x0 = std::floor(minX() + epsilon);
    double y0 = std::floor(minY() + epsilon);
    double x1 = std::ceil(maxX() - epsilon);
    double y1 = std::ceil(maxY() - epsilon);
    return { x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0) };
}

Rect Rect::unionWith(const Rect& other) const
{
    // Null adds nothing to a union, but a rect of zero size still stretches it to its position.
    if (isNull())
        return other.standardized();
    if (other.isNull())
        return standardized();
    double x0 = std::min(minX(), other.minX());
    double y0 = std::min(minY(), other.minY());
    double x1 = std::max(maxX(), other.maxX());
    double y1 = std::max(maxY(), other.maxY());
    return { x0, y0, x1 - x0, y1 - y0 };
}

Rect Rect::intersection(const Rect& other) const
{
    if (isNull() || other.isNull())
        return null();
    double x0 = std::max(minX(), other.minX());
    double y0 = std::max(minY(), other.minY());
    double x1 = std::min(maxX(), other.maxX());
    double y1 = std::min(maxY(), other.maxY());
    // Strictly less, so rects that share only an edge give a rect of zero width or height rather
    // than null, though intersects() answers false for them.
    if (x1 < x0 || y1 < y0)
        return null();
    return { x0, y0, x1 - x0, y1 - y0 };
}

bool Rect::intersects(const Rect& other) const
{
    if (isNull() || other.isNull())
        return false;
    // Touching edges don't count: the overlap must have area.
    return std::max(minX(), other.minX()) < std::min(maxX(), other.maxX())
        && std::max(minY(), other.minY()) < std::min(maxY(), other.maxY());
}

bool Rect::contains(Point p) const
{
    if (isNull())
        return false;
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool Rect::contains(const Rect& other) const
{
    if (isNull() || other.isNull())
        return false;
    // The max edges are included here, unlike for a point, so a rect contains itself.
    return other.minX() >= minX() && other.maxX() <= maxX() && other.minY() >= minY() && other.maxY() <= maxY();
}

AffineTransform AffineTransform::makeRotation(double radians)
{
    // With y pointing down, a positive angle turns clockwise on screen: a quarter turn takes (1,
    // 0) to (0, 1).
    double cs = std::cos(radians);
    double sn = std::sin(radians);
    return { cs, sn, -sn, cs, 0, 0 };
}

AffineTransform AffineTransform::translated(double x, double y) const
{
    // The new step is the left operand, so it meets the point first: a scale by 2 then
    // translated(5, 0) takes x = 1 to (1 + 5) * 2 = 12.
    return makeTranslation(x, y).concat(*this);
}

AffineTransform AffineTransform::scaled(double sx, double sy) const
{
    return makeScale(sx, sy).concat(*this);
}

AffineTransform AffineTransform::rotated(double radians) const
{
    return makeRotation(radians).concat(*this);
}

AffineTransform AffineTransform::inverted() const
{
    double det = a * d - b * c;
    // Only an exact 0 counts as not invertible, the same test as isInvertible(), which tells a
    // caller whether the result is a real inverse.
    if (det == 0)
        return *this;
    return {
        d / det,
        -b / det,
        -c / det,
        a / det,
        (c * ty - d * tx) / det,
        (b * tx - a * ty) / det,
    };
}

Rect AffineTransform::apply(const Rect& r) const
{
    if (r.isNull())
        return r;
    Rect s = r.standardized();
    // A rotation or a negative scale can make any corner the extreme one, so all four are mapped
    // and measured.
    Point corners[4] = {
        apply(Point { s.minX(), s.minY() }),
        apply(Point { s.maxX(), s.minY() }),
        apply(Point { s.minX(), s.maxY() }),
        apply(Point { s.maxX(), s.maxY() }),
    };
    double x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const Point& p : corners) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return { x0, y0, x1 - x0, y1 - y0 };
}

}
