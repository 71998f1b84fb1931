/*
 * Holds a location's latitude, longitude and elevation as a plain value that can be compared,
 * hashed, logged and archived. Each part is optional by itself, so a caller has to test both
 * coordinates before using the position.
 */
#pragma once

#include "NBKit/Model/NBWeatherMeasurements.h"
#include "NBKit/Model/NBRecordFields.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

/// The position of a location.
class NBGeoPosition {
public:
    static constexpr const char* ClassName = "NBGeoPosition";

    /// Degrees north.
    const std::optional<double>& latitude() const { return m_latitude; }
    // Stores the number unchecked; range limits are up to the caller.
    void setLatitude(std::optional<double> value) { m_latitude = std::move(value); }
    /// Degrees east.
    const std::optional<double>& longitude() const { return m_longitude; }
    void setLongitude(std::optional<double> value) { m_longitude = std::move(value); }
    /// Height above sea level.
    const std::optional<NBWeatherMeasurements>& elevation() const { return m_elevation; }
    void setElevation(std::optional<NBWeatherMeasurements> value) { m_elevation = std::move(value); }

    // Compares the coordinates as exact doubles, with no tolerance: 50.1 and 50.1000001 are
    // different positions.
    bool operator==(const NBGeoPosition&) const = default;
    std::size_t hash() const;
    /// A one-line text for logging.
    std::string description() const;
    void encode(plat::KeyedArchiver& archiver) const;
    static NBGeoPosition decode(const plat::KeyedUnarchiver& unarchiver);

private:
    std::optional<double> m_latitude;
    std::optional<double> m_longitude;
    std::optional<NBWeatherMeasurements> m_elevation;
};
