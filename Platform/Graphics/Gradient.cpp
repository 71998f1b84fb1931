#include "Platform/Graphics/Gradient.h"

#include <algorithm>

namespace plat {

Gradient::Gradient(std::vector<Stop> stops)
    : m_stops(std::move(stops))
{
    std::stable_sort(m_stops.begin(), m_stops.end(), [](const Stop& a, const Stop& b) { return a.location < b.location; });
}

Gradient::Gradient(const std::vector<Color>& colors, const std::vector<double>& locations)
{
    // Locations that don't match the colours one for one are ignored: the colours spread evenly.
    bool useLocations = locations.size() == colors.size();
    for (std::size_t i = 0; i < colors.size(); ++i) {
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
            return span <= 0 ? b.color : a.color.interpolated(b.color, (location - a.location) / span);
        }
    }
    return m_stops.back().color;
}

}
