/*
 * Keeps colour stops sorted by location, looks up the colour between them, and paints them through
 * cairo as linear or radial gradients. Both sorting constructors establish the order that colorAt
 * relies on when it walks the stops. The two draw functions copy the stops into a fresh cairo
 * pattern, let cairo pad beyond the ends when either end extends, and clip away the end that
 * should not. They save and restore the cairo state around their work, so the clips and the source
 * don't leak to the caller.
 */
#include "Platform/Graphics/Gradient.h"

#include "Platform/Graphics/CairoSupport.h"
#include "Platform/Graphics/GraphicsContext.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace plat {

Gradient::Gradient(std::vector<Stop> stops)
    : m_stops(std::move(stops))
{
    // A stable sort keeps stops at the same location in the order given, so red at 0.5 followed by
    // blue at 0.5 stays a hard edge from red to blue.
    std::stable_sort(m_stops.begin(), m_stops.end(), [](const Stop& a, const Stop& b) { return a.location < b.location; });
}

Gradient::Gradient(const std::vector<Color>& colors, const std::vector<double>& locations)
{
    // Locations that don't match the colours one for one are ignored: the colours spread evenly.
    bool useLocations = locations.size() == colors.size();
    for (std::size_t i = 0; i < colors.size(); ++i) {
        // Three colours land at 0, 0.5 and 1. A single colour gets 0 because the division would be
        // 0 / 0.
        double location = useLocations ? locations[i]
            : colors.size() == 1     ? 0.0
                                     : static_cast<double>(i) / (colors.size() - 1);
        m_stops.push_back({ location, colors[i] });
    }
    std::stable_sort(m_stops.begin(), m_stops.end(), [](const Stop& a, const Stop& b) { return a.location < b.location; });
}

Color Gradient::colorAt(double location) const
{
    if (m_stops.empty())
        return Color::clear();
    if (location <= m_stops.front().location)
        return m_stops.front().color;
    if (location >= m_stops.back().location)
        return m_stops.back().color;
    for (std::size_t i = 1; i < m_stops.size(); ++i) {
        const Stop& a = m_stops[i - 1];
        const Stop& b = m_stops[i];
        if (location <= b.location) {
            double span = b.location - a.location;
            // With stops at 0.2 and 0.6, location 0.3 gives 0.1 / 0.4, a quarter of the way from a
            // to b.
            return span <= 0 ? b.color : a.color.interpolated(b.color, (location - a.location) / span);
        }
    }
    // A NaN location fails the comparisons above and ends here with the last colour.
    return m_stops.back().color;
}

namespace {

// Hands back the pattern it was given, so creation and filling nest in one expression; the caller
// still has to destroy it.
cairo_pattern_t* withStops(cairo_pattern_t* pattern, const Gradient& gradient)
{
    for (const auto& stop : gradient.stops())
        cairo_pattern_add_color_stop_rgba(pattern, stop.location, stop.color.red, stop.color.green, stop.color.blue,
            stop.color.alpha);
    return pattern;
}

// Clips to the half-plane on the side of `through` that `direction` points to.
void clipHalfPlane(cairo_t* cr, Point through, Point direction)
{
    double len = std::hypot(direction.x, direction.y);
    if (len == 0)
        return;
    constexpr double far = 1e6;
    double dx = direction.x / len * far, dy = direction.y / len * far;
    // The normal runs along the edge: through (10, 0) with direction (5, 0), the rectangle spans x
    // from 10 to 1000010 and y from -1e6 to 1e6.
    double nx = -dy, ny = dx;
    cairo_move_to(cr, through.x + nx, through.y + ny);
    cairo_line_to(cr, through.x + nx + dx, through.y + ny + dy);
    cairo_line_to(cr, through.x - nx + dx, through.y - ny + dy);
    cairo_line_to(cr, through.x - nx, through.y - ny);
    cairo_close_path(cr);
    cairo_clip(cr);
}

}

namespace graphics {

void drawLinearGradient(cairo_t* cr, const Gradient& gradient, Point start, Point end, GradientExtent extent, double alpha)
{
    cairo_save(cr);
    cairo_pattern_t* pattern = withStops(cairo_pattern_create_linear(start.x, start.y, end.x, end.y), gradient);
    bool any = extent.beforeStart || extent.afterEnd;
    cairo_pattern_set_extend(pattern, any ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    // Padding colours both sides at once, so a side that is not wanted is cut off at its end
    // point.
    if (any && !extent.beforeStart)
        clipHalfPlane(cr, start, end - start);
    if (any && !extent.afterEnd)
        clipHalfPlane(cr, end, start - end);
    cairo_set_source(cr, pattern);
    cairo_paint_with_alpha(cr, alpha);
    cairo_pattern_destroy(pattern);
    cairo_restore(cr);
}

void drawRadialGradient(cairo_t* cr, const Gradient& gradient, Point startCenter, double startRadius, Point endCenter,
    double endRadius, GradientExtent extent, double alpha)
{
    cairo_save(cr);
    cairo_pattern_t* pattern = withStops(
        cairo_pattern_create_radial(startCenter.x, startCenter.y, std::max(0.0, startRadius), endCenter.x, endCenter.y,
            std::max(0.0, endRadius)),
        gradient);
    bool any = extent.beforeStart || extent.afterEnd;
    cairo_pattern_set_extend(pattern, any ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    if (any && !extent.afterEnd) {
        cairo_new_path(cr);
        cairo_arc(cr, endCenter.x, endCenter.y, std::max(0.0, endRadius), 0, 2 * M_PI);
        cairo_clip(cr);
    }
    if (any && !extent.beforeStart && startRadius > 0) {
        cairo_new_path(cr);
        cairo_rectangle(cr, -1e6, -1e6, 2e6, 2e6);
        // Without a new sub-path cairo would join the rectangle's corner to the arc with a line.
        // Under the even-odd rule the circle becomes a hole in the rectangle.
        cairo_new_sub_path(cr);
        cairo_arc(cr, startCenter.x, startCenter.y, startRadius, 0, 2 * M_PI);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_clip(cr);
    }
    cairo_set_source(cr, pattern);
    cairo_paint_with_alpha(cr, alpha);
    cairo_pattern_destroy(pattern);
    cairo_restore(cr);
}

}

}
