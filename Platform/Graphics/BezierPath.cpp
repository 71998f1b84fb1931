/*
 * Builds vector paths as a list of move, line, cubic and close elements, and measures, hit-tests
 * and cuts them. A non-empty path begins with a MoveTo, because the builders add one when a line,
 * curve or arc comes first. No pen position is stored: currentPoint derives it from the last
 * elements, and flattened tracks its own while walking them. Bounds, hit tests, length and
 * trimming work on the polylines from flattened, so for curves their results are approximate.
 */
#include "Platform/Graphics/BezierPath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace plat {

namespace {

constexpr double kappa = 0.5522847498307936; // control distance for a quarter circle of radius 1

double distance(Point a, Point b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

Point lerp(Point a, Point b, double t)
{
    return { a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t };
}

double distanceToLine(Point p, Point a, Point b)
{
    double len = distance(a, b);
    // A curve that ends where it starts has no chord direction; the distance to that point still
    // makes flattenCubic split the loop.
    if (len == 0)
        return distance(p, a);
    return std::fabs((b.x - a.x) * (a.y - p.y) - (a.x - p.x) * (b.y - a.y)) / len;
}

void flattenCubic(Point p0, Point p1, Point p2, Point p3, double tolerance, int depth, std::vector<Point>& out)
{
    // A cubic stays within the hull of its four points, so with both control points this near the
    // chord it can be replaced by the chord. The depth limit caps one curve at 65536 pieces. Only
    // the end point is added: the caller must already have put p0 in `out`.
    if (depth >= 16 || std::max(distanceToLine(p1, p0, p3), distanceToLine(p2, p0, p3)) <= tolerance) {
        out.push_back(p3);
        return;
    }
    // De Casteljau's construction at the halfway parameter: `mid` lies on the curve, and the two
    // halves together trace it exactly. The first half is flattened first to keep the points in
    // path order.
    Point p01 = lerp(p0, p1, 0.5), p12 = lerp(p1, p2, 0.5), p23 = lerp(p2, p3, 0.5);
    Point p012 = lerp(p01, p12, 0.5), p123 = lerp(p12, p23, 0.5);
    Point mid = lerp(p012, p123, 0.5);
    flattenCubic(p0, p01, p012, mid, tolerance, depth + 1, out);
    flattenCubic(mid, p123, p23, p3, tolerance, depth + 1, out);
}

}

bool BezierPath::Element::operator==(const Element& other) const
{
    // Slots that an element's type doesn't use are compared too; moveTo and lineTo fill theirs
    // with default points, so paths built alike compare equal.
    return type == other.type && points[0] == other.points[0] && points[1] == other.points[1]
        && points[2] == other.points[2];
}

BezierPath BezierPath::rect(const Rect& r)
{
    Rect s = r.standardized();
    BezierPath path;
    // Clockwise on the y-down screen, as in oval and roundedRect, so overlapping shapes appended
    // to one path add up under the NonZero rule instead of cancelling.
    path.moveTo({ s.minX(), s.minY() });
    path.lineTo({ s.maxX(), s.minY() });
    path.lineTo({ s.maxX(), s.maxY() });
    path.lineTo({ s.minX(), s.maxY() });
    path.close();
    return path;
}

BezierPath BezierPath::oval(const Rect& r)
{
    Rect s = r.standardized();
    double rx = s.width() / 2, ry = s.height() / 2;
    double cx = s.midX(), cy = s.midY();
    double kx = rx * kappa, ky = ry * kappa;
    // From three o'clock, clockwise on screen, so a partial stroke of a ring grows clockwise.
    BezierPath path;
    path.moveTo({ cx + rx, cy });
    path.curveTo({ cx, cy + ry }, { cx + rx, cy + ky }, { cx + kx, cy + ry });
    path.curveTo({ cx - rx, cy }, { cx - kx, cy + ry }, { cx - rx, cy + ky });
    path.curveTo({ cx, cy - ry }, { cx - rx, cy - ky }, { cx - kx, cy - ry });
    path.curveTo({ cx + rx, cy }, { cx + kx, cy - ry }, { cx + rx, cy - ky });
    path.close();
    return path;
}

BezierPath BezierPath::roundedRect(const Rect& r, double cornerRadius)
{
    return roundedRect(r, RectCorner::AllCorners, { cornerRadius, cornerRadius });
}

BezierPath BezierPath::roundedRect(const Rect& r, RectCorner corners, Size radii)
{
    Rect s = r.standardized();
    // Each radius is limited on its own: a radius of 30 on a 100 × 20 rect gives rx 30 and ry 10,
    // an elliptical corner. Negative radii become 0.
    double rx = std::clamp(radii.width, 0.0, s.width() / 2);
    double ry = std::clamp(radii.height, 0.0, s.height() / 2);
    // A corner not in the set gets zero radii, so its two sides meet at the sharp corner and its
    // curve is skipped.
    auto rxFor = [&](RectCorner c) { return hasCorner(corners, c) ? rx : 0.0; };
    auto ryFor = [&](RectCorner c) { return hasCorner(corners, c) ? ry : 0.0; };
    double x0 = s.minX(), y0 = s.minY(), x1 = s.maxX(), y1 = s.maxY();

    BezierPath path;
    double tlx = rxFor(RectCorner::TopLeft), tly = ryFor(RectCorner::TopLeft);
    double trx = rxFor(RectCorner::TopRight), try_ = ryFor(RectCorner::TopRight);
    double brx = rxFor(RectCorner::BottomRight), bry = ryFor(RectCorner::BottomRight);
    double blx = rxFor(RectCorner::BottomLeft), bly = ryFor(RectCorner::BottomLeft);

    path.moveTo({ x0 + tlx, y0 });
    path.lineTo({ x1 - trx, y0 });
    if (trx > 0 && try_ > 0)
        path.curveTo({ x1, y0 + try_ }, { x1 - trx + trx * kappa, y0 }, { x1, y0 + try_ - try_ * kappa });
    path.lineTo({ x1, y1 - bry });
    if (brx > 0 && bry > 0)
        path.curveTo({ x1 - brx, y1 }, { x1, y1 - bry + bry * kappa }, { x1 - brx + brx * kappa, y1 });
    path.lineTo({ x0 + blx, y1 });
    if (blx > 0 && bly > 0)
        path.curveTo({ x0, y1 - bly }, { x0 + blx - blx * kappa, y1 }, { x0, y1 - bly + bly * kappa });
    path.lineTo({ x0, y0 + tly });
    if (tlx > 0 && tly > 0)
        path.curveTo({ x0 + tlx, y0 }, { x0, y0 + tly - tly * kappa }, { x0 + tlx - tlx * kappa, y0 });
    path.close();
    return path;
}

BezierPath BezierPath::arc(Point center, double radius, double startAngle, double endAngle, bool clockwise)
{
    BezierPath path;
    path.addArc(center, radius, startAngle, endAngle, clockwise);
    return path;
}

void BezierPath::moveTo(Point p)
{
    m_elements.push_back({ ElementType::MoveTo, { p, {}, {} } });
}

void BezierPath::lineTo(Point p)
{
    if (m_elements.empty()) {
        moveTo(p);
        return;
    }
    m_elements.push_back({ ElementType::LineTo, { p, {}, {} } });
}

void BezierPath::curveTo(Point end, Point control1, Point control2)
{
    // With no current point the curve starts at its first control point.
    if (m_elements.empty())
        moveTo(control1);
    m_elements.push_back({ ElementType::CurveTo, { control1, control2, end } });
}

void BezierPath::quadCurveTo(Point end, Point control)
{
    // The cubic that equals a quadratic has its controls two thirds of the way from each end to
    // the single control: start 0, control 3 and end 6 give 2 and 4. On an empty path the control
    // stands in for the start, matching what curveTo does.
    Point start = currentPoint().value_or(control);
    Point c1 = lerp(start, control, 2.0 / 3);
    Point c2 = lerp(end, control, 2.0 / 3);
    curveTo(end, c1, c2);
}

void BezierPath::addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise)
{
    constexpr double twoPi = 2 * std::numbers::pi;
    double sweep = endAngle - startAngle;
    if (clockwise) {
        // An end angle behind the start is reached by going on round: from 3π/2 to 0 the sweep is
        // −3π/2, which becomes π/2. The other direction mirrors this, so 0 to π/2 anticlockwise
        // sweeps −3π/2.
        if (sweep < 0)
            sweep = std::fmod(sweep, twoPi) + twoPi;
    } else {
        if (sweep > 0)
            sweep = std::fmod(sweep, twoPi) - twoPi;
    }
    // More than a full turn is cut to one; equal angles leave a sweep of zero.
    sweep = std::clamp(sweep, -twoPi, twoPi);

    Point start { center.x + radius * std::cos(startAngle), center.y + radius * std::sin(startAngle) };
    // After a close the arc opens a subpath of its own, with no line from the closed one's start.
    if (m_elements.empty() || m_elements.back().type == ElementType::Close)
        moveTo(start);
    else
        lineTo(start);

    // The small subtraction keeps rounding noise just above a whole number of quarter turns from
    // adding a sliver segment. At least one segment avoids dividing by zero for an empty sweep.
    int segments = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (std::numbers::pi / 2) - 1e-9)));
    double step = sweep / segments;
    // Control distance for an arc of `step` radians; for a quarter turn of radius 1 it is 4/3 ·
    // tan(π/8) ≈ 0.5523, the same as kappa. It takes the sign of `step`, so the tangent formulas
    // below serve both directions.
    double k = 4.0 / 3 * std::tan(step / 4) * radius;
    double a0 = startAngle;
    for (int i = 0; i < segments; ++i) {
        double a1 = a0 + step;
        Point p0 { center.x + radius * std::cos(a0), center.y + radius * std::sin(a0) };
        Point p1 { center.x + radius * std::cos(a1), center.y + radius * std::sin(a1) };
        Point c1 { p0.x - k * std::sin(a0), p0.y + k * std::cos(a0) };
        Point c2 { p1.x + k * std::sin(a1), p1.y - k * std::cos(a1) };
        m_elements.push_back({ ElementType::CurveTo, { c1, c2, p1 } });
        a0 = a1;
    }
}

void BezierPath::close()
{
    if (!m_elements.empty() && m_elements.back().type != ElementType::Close)
        m_elements.push_back({ ElementType::Close, {} });
}

void BezierPath::append(const BezierPath& other)
{
    // The other path starts with its own MoveTo, so no line joins it to what is here.
    m_elements.insert(m_elements.end(), other.m_elements.begin(), other.m_elements.end());
}

std::optional<Point> BezierPath::currentPoint() const
{
    if (m_elements.empty())
        return std::nullopt;
    const Element& last = m_elements.back();
    switch (last.type) {
    case ElementType::MoveTo:
    case ElementType::LineTo:
        return last.points[0];
    case ElementType::CurveTo:
        return last.points[2];
    case ElementType::Close:
        // After a close the pen is back at the start of the closed subpath.
        for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it)
            if (it->type == ElementType::MoveTo)
                return it->points[0];
        break;
    }
    return std::nullopt;
}

std::vector<BezierPath::Polyline> BezierPath::flattened(double tolerance) const
{
    std::vector<Polyline> lines;
    Point current {};
    for (const Element& e : m_elements) {
        switch (e.type) {
        case ElementType::MoveTo:
            lines.push_back({ { e.points[0] }, false });
            current = e.points[0];
            break;
        case ElementType::LineTo:
            // Drawing on after a close without a move begins a new polyline at the closed one's
            // start, which `current` holds.
            if (lines.empty() || lines.back().closed)
                lines.push_back({ { current }, false });
            lines.back().points.push_back(e.points[0]);
            current = e.points[0];
            break;
        case ElementType::CurveTo:
            if (lines.empty() || lines.back().closed)
                lines.push_back({ { current }, false });
            flattenCubic(current, e.points[0], e.points[1], e.points[2], tolerance, 0, lines.back().points);
            current = e.points[2];
            break;
        case ElementType::Close:
            if (!lines.empty() && !lines.back().closed) {
                Polyline& line = lines.back();
                // The closing side becomes a real segment, so length and trimmed count it: a rect
                // yields five points. An oval's last curve already ends at the start, and nothing
                // is added.
                if (line.points.back() != line.points.front())
                    line.points.push_back(line.points.front());
                line.closed = true;
                current = line.points.front();
            }
            break;
        }
    }
    return lines;
}

Rect BezierPath::bounds() const
{
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const Polyline& line : flattened(0.01)) {
        for (Point p : line.points) {
            // The first point seeds the box; starting from the zeros would stretch it to the
            // origin.
            if (!any) {
                x0 = x1 = p.x;
                y0 = y1 = p.y;
                any = true;
            }
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
    }
    if (!any)
        return Rect::null();
    return { x0, y0, x1 - x0, y1 - y0 };
}

bool BezierPath::contains(Point p, FillRule rule) const
{
    // Every subpath counts as closed for filling, as when it is filled.
    int winding = 0;
    int crossings = 0;
    for (const Polyline& line : flattened(0.05)) {
        const auto& pts = line.points;
        if (pts.size() < 2)
            continue;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            Point a = pts[i];
            // The wrap-around edge closes open subpaths; in closed ones it joins two equal points
            // and crosses nothing.
            Point b = pts[(i + 1) % pts.size()];
            // Counts edges crossed by a ray from p towards larger x. Treating one end as inclusive
            // counts a vertex shared by two edges once and skips horizontal edges, so the division
            // below can't be by zero. For a rect from 0 to 10, (0, 0) is inside and (10, 10)
            // outside.
            if ((a.y <= p.y) != (b.y <= p.y)) {
                double x = a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x);
                if (x > p.x) {
                    ++crossings;
                    // Downward edges add one and upward ones take one away. Inside two nested
                    // shapes drawn the same way the winding is 2 and so are the crossings: NonZero
                    // says inside, EvenOdd outside.
                    winding += b.y > a.y ? 1 : -1;
                }
            }
        }
    }
    return rule == FillRule::EvenOdd ? (crossings % 2) == 1 : winding != 0;
}

void BezierPath::apply(const AffineTransform& t)
{
    // Moving the control points along with the ends is exact, since an affine map of a cubic is
    // the cubic of the mapped points.
    for (Element& e : m_elements)
        for (Point& p : e.points)
            p = t.apply(p);
}

BezierPath BezierPath::transformed(const AffineTransform& t) const
{
    BezierPath copy = *this;
    copy.apply(t);
    return copy;
}

double BezierPath::length() const
{
    double total = 0;
    // Each polyline is summed alone, so gaps between subpaths add nothing.
    for (const Polyline& line : flattened())
        for (std::size_t i = 1; i < line.points.size(); ++i)
            total += distance(line.points[i - 1], line.points[i]);
    return total;
}

BezierPath BezierPath::trimmed(double start, double end) const
{
    start = std::clamp(start, 0.0, 1.0);
    end = std::clamp(end, 0.0, 1.0);
    // The full range keeps its curves and closes; a partial one comes back as moves and lines,
    // without a Close.
    if (start <= 0 && end >= 1)
        return *this;
    BezierPath out;
    if (end <= start)
        return out;
    // Measured at the same default tolerance as the walk below, so that fractions and walked
    // distance agree.
    double total = length();
    if (total <= 0)
        return out;
    double from = start * total, to = end * total;
    double walked = 0;
    for (const Polyline& line : flattened()) {
        // Reset for each subpath, so a part spanning two of them starts the second with a move
        // instead of bridging the gap.
        bool drawing = false;
        for (std::size_t i = 1; i < line.points.size(); ++i) {
            Point a = line.points[i - 1], b = line.points[i];
            double segment = distance(a, b);
            double s0 = walked, s1 = walked + segment;
            // Advanced before the skip, because skipped segments still count towards the distance.
            walked = s1;
            if (s1 < from || s0 > to || segment == 0)
                continue;
            // Cuts the segment to the wanted stretch. For (0,0), (100,0), (100,100) with 0.25 to
            // 0.75, `from` is 50 and `to` 150: the first segment gives 0.5 to 1, the second 0 to
            // 0.5, so the result runs (50,0), (100,0), (100,50).
            double t0 = std::max(0.0, (from - s0) / segment);
            double t1 = std::min(1.0, (to - s0) / segment);
            if (!drawing) {
                out.moveTo(lerp(a, b, t0));
                drawing = true;
            }
            out.lineTo(lerp(a, b, t1));
        }
    }
    return out;
}

}
