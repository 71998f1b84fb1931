/*
 * Adapts a weather location to what a map annotation must supply, reading position and name from
 * it on each call.
 */
#include "ViewControllers/Map/NBLocationAnnotation.h"

#include "NBKit/Model/NBLocation.h"

NBLocationAnnotation::NBLocationAnnotation(std::shared_ptr<const NBLocation> location)
    : m_location(std::move(location))
{
}

plat::LocationCoordinate2D NBLocationAnnotation::coordinate() const
{
    // The conditional produces a temporary optional, which the const reference keeps alive until
    // the return. A position lacking either coordinate counts as none.
    const auto& position = m_location ? m_location->geoPosition() : std::nullopt;
    if (!position || !position->latitude() || !position->longitude())
        return {};
    return { *position->latitude(), *position->longitude() };
}

std::optional<std::string> NBLocationAnnotation::title() const
{
    return m_location ? m_location->preferredName() : std::nullopt;
}
