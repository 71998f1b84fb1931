#pragma once

#include "Platform/Location/Location.h"

#include <memory>
#include <optional>
#include <string>

namespace plat {

/// Something placed on the map at a coordinate; its view comes from the map's delegate.
class Annotation {
public:
    virtual ~Annotation() = default;
    virtual LocationCoordinate2D coordinate() const = 0;
    virtual std::optional<std::string> title() const { return std::nullopt; }
};

/// The map's own annotation of where the device is (`MapView::showsUserLocation`).
class UserLocation : public Annotation {
public:
    static std::shared_ptr<UserLocation> create() { return std::shared_ptr<UserLocation>(new UserLocation); }
    LocationCoordinate2D coordinate() const override { return m_coordinate; }
    void setCoordinate(LocationCoordinate2D coordinate) { m_coordinate = coordinate; }
    std::optional<std::string> title() const override { return std::string("Current Location"); }
    /// Whether a fix has been received.
    bool isUpdating() const { return m_updated; }
    void setUpdated(bool updated) { m_updated = updated; }

private:
    UserLocation() = default;
    LocationCoordinate2D m_coordinate;
    bool m_updated { false };
};

}
