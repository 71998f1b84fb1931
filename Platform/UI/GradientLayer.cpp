/*
 * Paints a linear or radial gradient over what the base layer draws, clipped to the bounds or
 * their rounded corners. The setters redraw only on a real change. The two end points go through
 * change under the same names that the key path methods answer to, so they can also be read and
 * set by name.
 */
#include "Platform/UI/GradientLayer.h"

#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/Gradient.h"
#include "Platform/Graphics/GraphicsContext.h"

#include <cmath>

namespace plat {

std::shared_ptr<GradientLayer> GradientLayer::create() { return std::shared_ptr<GradientLayer>(new GradientLayer()); }

std::shared_ptr<Layer> GradientLayer::makeCopy() const { return std::shared_ptr<GradientLayer>(new GradientLayer(*this)); }

void GradientLayer::setColors(std::vector<Color> colors)
{
    if (m_colors == colors)
        return;
    m_colors = std::move(colors);
    invalidateContent();
}

void GradientLayer::setLocations(std::vector<double> locations)
{
    if (m_locations == locations)
        return;
    m_locations = std::move(locations);
    invalidateContent();
}

void GradientLayer::setStartPoint(Point point) { change("startPoint", m_startPoint, point, true); }
void GradientLayer::setEndPoint(Point point) { change("endPoint", m_endPoint, point, true); }

void GradientLayer::setType(Type type)
{
    if (std::exchange(m_type, type) != type)
        invalidateContent();
}

std::optional<AnimatableValue> GradientLayer::valueForKeyPath(std::string_view key) const
{
    if (key == "startPoint")
        return m_startPoint;
    if (key == "endPoint")
        return m_endPoint;
    return Layer::valueForKeyPath(key);
}

bool GradientLayer::setValueForKeyPath(std::string_view key, const AnimatableValue& value)
{
    if (key == "startPoint" && std::holds_alternative<Point>(value))
        return setStartPoint(std::get<Point>(value)), true;
    // A known key with a value that is not a Point falls through to the base class.
    if (key == "endPoint" && std::holds_alternative<Point>(value))
        return setEndPoint(std::get<Point>(value)), true;
    return Layer::setValueForKeyPath(key, value);
}

void GradientLayer::drawContent(GraphicsContext& context) const
{
    Layer::drawContent(context);
    if (m_colors.empty())
        return;
    const Rect& b = bounds();
    GraphicsContext::StateSaver saver(context);
    if (cornerRadius() > 0)
        context.clip(BezierPath::roundedRect(b, cornerRadius()));
    else
        context.clipToRect(b);
    std::vector<Color> colors = m_colors;
    // A single colour is doubled to make a flat fill.
    if (colors.size() == 1)
        colors.push_back(colors.front());
    // Locations count only when there is one per colour, compared after the doubling: one colour
    // with one location is 2 against 1, so the location is dropped.
    std::vector<double> locations = m_locations.size() == colors.size() ? m_locations : std::vector<double> {};
    Gradient gradient(colors, locations);
    // Unit points are scaled to the bounds: with origin (10, 0) and size 200 by 100, (0.5, 0)
    // becomes (110, 0).
    Point start { b.origin.x + m_startPoint.x * b.size.width, b.origin.y + m_startPoint.y * b.size.height };
    Point end { b.origin.x + m_endPoint.x * b.size.width, b.origin.y + m_endPoint.y * b.size.height };
    if (m_type == Type::Radial) {
        // From (0.5, 0.5) to (0.5, 1) in the same bounds the radius is 50.
        double radius = std::hypot(end.x - start.x, end.y - start.y);
        context.drawRadialGradient(gradient, start, 0, start, radius, { true, true });
    } else {
        context.drawLinearGradient(gradient, start, end, { true, true });
    }
}

}
