#pragma once

#include "NBKit/Model/NBLocation.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Location/Location.h"
#include "Platform/Location/Placemark.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace plat {
class KeyedArchiver;
class KeyedUnarchiver;
}

/// One of the user's locations: a weather location plus what the user's own use adds to it (its
/// place in the saved list, when the weather location was last fetched, the street-level
/// placemark, the exact point for the minute forecast, and whether it is the device's GPS
/// location).
///
/// The locations controller and the screens share one object per location
/// (`std::shared_ptr<NBUserLocation>`) and change it in place; the store keeps archived copies.
/// Equality and hash follow `identifier()` only; `isEqualToUserLocation` is the finer same-place
/// test.
class NBUserLocation {
public:
    static constexpr const char* ClassName = "NBUserLocation";
    /// Appended to the key in the identifier of the GPS location.
    static constexpr const char* GeoLocationSuffix = "_GEOLOCATION";

    /// Sort order -1 (not yet placed), updated now, no exact coordinate, not the GPS location.
    NBUserLocation();

    const std::optional<NBLocation>& location() const { return m_location; }
    void setLocation(std::optional<NBLocation> location) { m_location = std::move(location); }
    /// Place in the saved list, ascending; -1 means not yet placed.
    std::int32_t sortOrder() const { return m_sortOrder; }
    void setSortOrder(std::int32_t sortOrder) { m_sortOrder = sortOrder; }
    bool isGeoLocation() const { return m_geoLocation; }
    void setGeoLocation(bool geoLocation) { m_geoLocation = geoLocation; }
    /// When `location` was last fetched from the service; absent only for a restored archive
    /// without one.
    const std::optional<plat::Date>& lastUpdated() const { return m_lastUpdated; }
    void setLastUpdated(std::optional<plat::Date> date) { m_lastUpdated = date; }
    const std::optional<plat::Placemark>& pinpointLocation() const { return m_pinpointLocation; }
    void setPinpointLocation(std::optional<plat::Placemark> placemark) { m_pinpointLocation = std::move(placemark); }

    /// The exact point for the minute forecast. While unset it is filled from the weather
    /// location's position (0, 0 without one) on first read and then kept: it does not follow a
    /// later change of `location`.
    plat::LocationCoordinate2D precisionCoordinate() const;
    void setPrecisionCoordinate(plat::LocationCoordinate2D coordinate) { m_precisionCoordinate = coordinate; }

    /// The weather location's key.
    std::optional<std::string> key() const;
    /// The key, with "_GEOLOCATION" appended for the GPS location; absent without a key.
    std::optional<std::string> identifier() const;
    /// Whether the minute-by-minute precipitation forecast covers the location's country.
    bool hasPrecipio() const;

    /// Same key, the same placemark position (when the receiver has a placemark) and exact
    /// coordinates less than 0.005° apart in both directions.
    bool isEqualToUserLocation(const NBUserLocation* other) const;
    /// By sort order.
    std::strong_ordering compare(const NBUserLocation& other) const { return m_sortOrder <=> other.m_sortOrder; }
    /// The weather location's localized name ("" without one).
    std::string description() const;

    /// By identifier only.
    bool operator==(const NBUserLocation& other) const { return identifier() == other.identifier(); }
    std::size_t hash() const;

    /// Archived as "location", "sortOrder", "pinpointLocation", "lastupdated",
    /// "precisionCoordinateLat" and "precisionCoordinateLon"; the GPS flag is not archived.
    void encode(plat::KeyedArchiver& archiver) const;
    static NBUserLocation decode(const plat::KeyedUnarchiver& unarchiver);

private:
    struct Bare { };
    explicit NBUserLocation(Bare) { }

    std::optional<NBLocation> m_location;
    std::int32_t m_sortOrder { -1 };
    bool m_geoLocation { false };
    std::optional<plat::Date> m_lastUpdated;
    std::optional<plat::Placemark> m_pinpointLocation;
    mutable plat::LocationCoordinate2D m_precisionCoordinate { plat::LocationCoordinate2D::invalid() };
};
