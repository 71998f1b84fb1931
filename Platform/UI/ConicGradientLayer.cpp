#include "Platform/UI/ConicGradientLayer.h"

#include "Platform/Graphics/GraphicsContext.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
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

// One patch from the centre out to the arc between two angles (radians), its colour running
// from `from` to `to` with the angle. The centre is two corners of the patch, so the colour
// along each ray from the centre is constant.
void addWedge(cairo_pattern_t* mesh, Point center, double radius, double a0, double a1, const Color& from, const Color& to)
{
    double span = a1 - a0;
    double k = 4.0 / 3.0 * std::tan(span / 4);
    auto at = [&](double angle, double r) { return Point { center.x + r * std::cos(angle), center.y + r * std::sin(angle) }; };
    Point p0 = at(a0, radius);
    Point p1 = at(a1, radius);
    Point c0 { p0.x - k * radius * std::sin(a0), p0.y + k * radius * std::cos(a0) };
    Point c1 { p1.x + k * radius * std::sin(a1), p1.y - k * radius * std::cos(a1) };

    cairo_mesh_pattern_begin_patch(mesh);
    cairo_mesh_pattern_move_to(mesh, center.x, center.y);
    cairo_mesh_pattern_line_to(mesh, p0.x, p0.y);
    cairo_mesh_pattern_curve_to(mesh, c0.x, c0.y, c1.x, c1.y, p1.x, p1.y);
    cairo_mesh_pattern_line_to(mesh, center.x, center.y);
    cairo_mesh_pattern_set_corner_color_rgba(mesh, 0, from.red, from.green, from.blue, from.alpha);
    cairo_mesh_pattern_set_corner_color_rgba(mesh, 1, from.red, from.green, from.blue, from.alpha);
    cairo_mesh_pattern_set_corner_color_rgba(mesh, 2, to.red, to.green, to.blue, to.alpha);
    cairo_mesh_pattern_set_corner_color_rgba(mesh, 3, to.red, to.green, to.blue, to.alpha);
    cairo_mesh_pattern_end_patch(mesh);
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
                addWedge(mesh, center, radius, f0 * 2 * std::numbers::pi, f1 * 2 * std::numbers::pi,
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
