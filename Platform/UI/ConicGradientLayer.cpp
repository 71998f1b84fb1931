#include "Platform/UI/ConicGradientLayer.h"

#include "Platform/Graphics/GraphicsContext.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>
#include <numbers>
#include <utility>

namespace plat {

namespace {

// Longer arcs are cut into pieces of at most this many turns: the colour of a mesh patch follows
// its arc's curve parameter, which stays close to the angle only on short arcs.
constexpr double MaximumPatchTurn = 1.0 / 72;

Color mix(const Color& a, const Color& b, double t)
{
    return { a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t, a.blue + (b.blue - a.blue) * t,
        a.alpha + (b.alpha - a.alpha) * t };
}

// One patch of the annulus between `inner` and `outer` (0: the centre itself) from angle a0 to a1
// (radians), its colour running from `from` to `to` with the angle: the colour along each ray
// is constant.
void addWedge(cairo_pattern_t* mesh, Point center, double inner, double outer, double a0, double a1, const Color& from, const Color& to)
{
    double k = 4.0 / 3.0 * std::tan((a1 - a0) / 4);
    auto at = [&](double angle, double r) { return Point { center.x + r * std::cos(angle), center.y + r * std::sin(angle) }; };
    // The arc at radius r from angle a to b (b − a short), in that direction.
    auto arcTo = [&](double a, double b, double r) {
        double sign = b > a ? 1 : -1;
        Point pa = at(a, r), pb = at(b, r);
        cairo_mesh_pattern_curve_to(mesh, pa.x - sign * k * r * std::sin(a), pa.y + sign * k * r * std::cos(a),
            pb.x + sign * k * r * std::sin(b), pb.y - sign * k * r * std::cos(b), pb.x, pb.y);
    };
    Point start = at(a0, inner);
    Point out0 = at(a0, outer);
    Point in1 = at(a1, inner);
    cairo_mesh_pattern_begin_patch(mesh);
    cairo_mesh_pattern_move_to(mesh, start.x, start.y);
    cairo_mesh_pattern_line_to(mesh, out0.x, out0.y);
    arcTo(a0, a1, outer);
    cairo_mesh_pattern_line_to(mesh, in1.x, in1.y);
    if (inner > 0)
        arcTo(a1, a0, inner);
    else
        cairo_mesh_pattern_line_to(mesh, start.x, start.y);
    cairo_mesh_pattern_set_corner_color_rgba(mesh, 0, from.red, from.green, from.blue, from.alpha);
    cairo_mesh_pattern_set_corner_color_rgba(mesh, 1, from.red, from.green, from.blue, from.alpha);
    cairo_mesh_pattern_set_corner_color_rgba(mesh, 2, to.red, to.green, to.blue, to.alpha);
    cairo_mesh_pattern_set_corner_color_rgba(mesh, 3, to.red, to.green, to.blue, to.alpha);
    cairo_mesh_pattern_end_patch(mesh);
}

double distanceToSegment(Point p, Point a, Point b)
{
    double dx = b.x - a.x, dy = b.y - a.y;
    double length = dx * dx + dy * dy;
    double t = length > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length, 0.0, 1.0) : 0;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

bool insideTriangle(Point p, Point a, Point b, Point c)
{
    auto cross = [](Point o, Point u, Point v) { return (u.x - o.x) * (v.y - o.y) - (u.y - o.y) * (v.x - o.x); };
    double d1 = cross(p, a, b), d2 = cross(p, b, c), d3 = cross(p, c, a);
    return !((d1 < 0 || d2 < 0 || d3 < 0) && (d1 > 0 || d2 > 0 || d3 > 0));
}

// The radii about `center` between which the region a path bounds can lie: every boundary piece
// lies in the convex hull of its control points, so the nearest and farthest hull points bound
// it. Curves are cut in eight first, which keeps the hulls close to the curve. A mesh costs by
// the area it covers, so a ring clip need not pay for the whole disc.
std::pair<double, double> pathRadii(const BezierPath& path, Point center)
{
    double inner = std::numeric_limits<double>::infinity(), outer = 0;
    auto piece = [&](std::initializer_list<Point> points) {
        std::vector<Point> p(points);
        for (std::size_t i = 0; i < p.size(); ++i) {
            outer = std::max(outer, std::hypot(p[i].x - center.x, p[i].y - center.y));
            for (std::size_t j = i + 1; j < p.size(); ++j) {
                inner = std::min(inner, distanceToSegment(center, p[i], p[j]));
                for (std::size_t k = j + 1; k < p.size(); ++k)
                    if (insideTriangle(center, p[i], p[j], p[k]))
                        inner = 0;
            }
        }
    };
    Point current, subpathStart;
    for (const auto& element : path.elements()) {
        switch (element.type) {
        case BezierPath::ElementType::MoveTo:
            current = subpathStart = element.points[0];
            break;
        case BezierPath::ElementType::LineTo:
            piece({ current, element.points[0] });
            current = element.points[0];
            break;
        case BezierPath::ElementType::CurveTo: {
            Point p0 = current, p1 = element.points[0], p2 = element.points[1], p3 = element.points[2];
            auto lerp = [](Point a, Point b, double t) { return Point { a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t }; };
            auto bezier = [&](double t) {
                Point a = lerp(p0, p1, t), b = lerp(p1, p2, t), c = lerp(p2, p3, t);
                Point d = lerp(a, b, t), e = lerp(b, c, t);
                return std::tuple { lerp(d, e, t), d, e };
            };
            // Each eighth as its own cubic: its end points and the derivative-scaled controls.
            constexpr int Pieces = 8;
            for (int i = 0; i < Pieces; ++i) {
                double t0 = double(i) / Pieces, t1 = double(i + 1) / Pieces;
                auto [q0, d0a, d0b] = bezier(t0);
                auto [q3, d1a, d1b] = bezier(t1);
                double h = (t1 - t0);
                Point tangent0 { (d0b.x - d0a.x) * h, (d0b.y - d0a.y) * h };
                Point tangent1 { (d1b.x - d1a.x) * h, (d1b.y - d1a.y) * h };
                piece({ q0, Point { q0.x + tangent0.x, q0.y + tangent0.y }, Point { q3.x - tangent1.x, q3.y - tangent1.y }, q3 });
            }
            current = p3;
            break;
        }
        case BezierPath::ElementType::Close:
            piece({ current, subpathStart });
            current = subpathStart;
            break;
        }
    }
    if (!std::isfinite(inner))
        return { 0, 0 };
    return { inner, outer };
}

}

std::shared_ptr<ConicGradientLayer> ConicGradientLayer::create() { return std::shared_ptr<ConicGradientLayer>(new ConicGradientLayer()); }

std::shared_ptr<Layer> ConicGradientLayer::makeCopy() const { return std::shared_ptr<ConicGradientLayer>(new ConicGradientLayer(*this)); }

void ConicGradientLayer::setColors(std::vector<Color> colors)
{
    if (m_colors == colors)
        return;
    m_colors = std::move(colors);
    invalidateContent();
}

void ConicGradientLayer::setLocations(std::vector<double> locations)
{
    if (m_locations == locations)
        return;
    m_locations = std::move(locations);
    invalidateContent();
}

void ConicGradientLayer::setClipPath(std::optional<BezierPath> path)
{
    if (m_clipPath == path)
        return;
    m_clipPath = std::move(path);
    m_clipBounds = m_clipPath ? m_clipPath->bounds() : Rect::null();
    invalidateContent();
}

Rect ConicGradientLayer::contentExtent() const
{
    // A background or a delegate's drawing fills the bounds; so does a ring without a clip. A
    // marker's wedge is an eighth of its bounds, and its bitmap is composited turned each frame.
    if (!m_clipPath || Layer::hasContent())
        return bounds();
    if (m_clipBounds.isNull())
        return { bounds().origin, {} };
    Rect painted = m_clipBounds.insetBy(-1, -1).intersection(bounds());
    return painted.isNull() ? Rect { bounds().origin, {} } : painted;
}

void ConicGradientLayer::setStartAngle(double radians)
{
    if (!std::isfinite(radians) || std::exchange(m_startAngle, radians) == radians)
        return;
    invalidateContent();
}

void ConicGradientLayer::setClipFillRule(FillRule rule)
{
    if (std::exchange(m_clipFillRule, rule) != rule)
        invalidateContent();
}

std::vector<ConicGradientLayer::Stop> ConicGradientLayer::stops() const
{
    std::vector<Stop> stops;
    stops.reserve(m_colors.size());
    bool given = m_locations.size() == m_colors.size();
    for (std::size_t i = 0; i < m_colors.size(); ++i) {
        double location = given ? m_locations[i] : (m_colors.size() == 1 ? 0.0 : double(i) / double(m_colors.size() - 1));
        // A location that is not a number stands at the start rather than poisoning the drawing.
        location = std::isfinite(location) ? std::clamp(location, 0.0, 1.0) : 0.0;
        stops.push_back({ location, m_colors[i] });
    }
    std::stable_sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) { return a.location < b.location; });
    return stops;
}

std::optional<Color> ConicGradientLayer::colorAtFraction(double fraction) const
{
    auto all = stops();
    if (all.empty())
        return std::nullopt;
    fraction -= std::floor(fraction);
    if (fraction <= all.front().location)
        return all.front().color;
    for (std::size_t i = 1; i < all.size(); ++i) {
        if (fraction <= all[i].location) {
            double span = all[i].location - all[i - 1].location;
            return span > 0 ? mix(all[i - 1].color, all[i].color, (fraction - all[i - 1].location) / span) : all[i].color;
        }
    }
    return all.back().color;
}

void ConicGradientLayer::drawContent(GraphicsContext& context) const
{
    Layer::drawContent(context);
    auto all = stops();
    if (all.empty())
        return;
    const Rect& b = bounds();
    GraphicsContext::StateSaver saver(context);
    context.clipToRect(b);
    if (m_clipPath)
        context.clip(*m_clipPath, m_clipFillRule);

    // The stretch before the first stop and after the last keep the end colours, so the turn is
    // covered by: [0, first], each pair of stops, [last, 1].
    std::vector<Stop> path;
    path.reserve(all.size() + 2);
    path.push_back({ 0, all.front().color });
    path.insert(path.end(), all.begin(), all.end());
    path.push_back({ 1, all.back().color });

    Point center { b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2 };
    double radius = std::hypot(b.size.width, b.size.height) / 2 + 1;
    double inner = 0;
    if (m_clipPath) {
        auto [near, far] = pathRadii(*m_clipPath, center);
        // With the centre outside the region, nothing nearer than the boundary is painted.
        if (!m_clipPath->contains(center, m_clipFillRule))
            inner = std::max(0.0, near - 1);
        radius = std::min(radius, far + 1);
    }
    context.drawNative(b, [&](void* native) {
        auto* cr = static_cast<cairo_t*>(native);
        cairo_pattern_t* mesh = cairo_pattern_create_mesh();
        for (std::size_t i = 1; i < path.size(); ++i) {
            double start = path[i - 1].location;
            double end = path[i].location;
            if (end <= start)
                continue;
            int pieces = std::max(1, int(std::ceil((end - start) / MaximumPatchTurn)));
            for (int piece = 0; piece < pieces; ++piece) {
                double t0 = double(piece) / pieces;
                double t1 = double(piece + 1) / pieces;
                double f0 = start + (end - start) * t0;
                double f1 = start + (end - start) * t1;
                addWedge(mesh, center, inner, radius, m_startAngle + f0 * 2 * std::numbers::pi, m_startAngle + f1 * 2 * std::numbers::pi,
                    mix(path[i - 1].color, path[i].color, t0), mix(path[i - 1].color, path[i].color, t1));
            }
        }
        cairo_save(cr);
        cairo_set_source(cr, mesh);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_pattern_destroy(mesh);
    });
}

}
