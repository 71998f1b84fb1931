#pragma once

#include "Platform/Map/Annotation.h"

#include <memory>
#include <optional>
#include <string>

class NBLocation;

/// A weather location placed on a map (the overlay screen's location and tapped point, the map
/// card's place), at its geo position; a location without one stands at 0, 0.
class NBLocationAnnotation final : public plat::Annotation {
public:
    explicit NBLocationAnnotation(std::shared_ptr<const NBLocation> location);
    const std::shared_ptr<const NBLocation>& location() const { return m_location; }
    plat::LocationCoordinate2D coordinate() const override;
    std::optional<std::string> title() const override;

private:
    std::shared_ptr<const NBLocation> m_location;
};
