#pragma once

#include "Platform/Foundation/Date.h"

namespace plat {

class KeyedArchiver;
class KeyedUnarchiver;

/// Latitude and longitude in degrees. A value; `invalid()` is the "no coordinate" marker that
/// product records store until they know a real point.
struct LocationCoordinate2D {
    double latitude { 0 };
    double longitude { 0 };

    /// The phone's "invalid coordinate" constant: (-180, -180), which fails `isValid()`.
    static constexpr LocationCoordinate2D invalid() { return { -180.0, -180.0 }; }

    /// Latitude within ±90 and longitude within ±180 (and neither is NaN).
    bool isValid() const;

    bool operator==(const LocationCoordinate2D&) const = default;
};

/// Distances in metres.
using LocationDistance = double;
/// Accuracy radius in metres; negative means "unknown".
using LocationAccuracy = double;

/// The desired-accuracy settings a location manager understands.
namespace accuracy {
    inline constexpr LocationAccuracy BestForNavigation = -2;
    inline constexpr LocationAccuracy Best = -1;
    inline constexpr LocationAccuracy NearestTenMeters = 10;
    inline constexpr LocationAccuracy HundredMeters = 100;
    inline constexpr LocationAccuracy Kilometer = 1000;
    inline constexpr LocationAccuracy ThreeKilometers = 3000;
}

/// "Report every move" for a location manager's distance filter.
inline constexpr LocationDistance DistanceFilterNone = -1;

/// One position fix: where, how sure, and when. A value compared field by field.
///
/// `isSimulated()` marks fixes that came from our configured location source rather than real
/// hardware (every fix here does; the flag exists so logs and debug screens can say so).
class Location {
public:
    static constexpr const char* ClassName = "CLLocation";

    Location() = default;
    explicit Location(LocationCoordinate2D coordinate, Date timestamp = Date::now(),
        LocationAccuracy horizontalAccuracy = 0, bool simulated = false);
    Location(double latitude, double longitude)
        : Location(LocationCoordinate2D { latitude, longitude })
    {
    }

    LocationCoordinate2D coordinate() const { return m_coordinate; }
    Date timestamp() const { return m_timestamp; }
    LocationAccuracy horizontalAccuracy() const { return m_horizontalAccuracy; }
    bool isSimulated() const { return m_simulated; }

    /// Great-circle distance in metres (mean Earth radius). Exactly 0 for the same coordinate,
    /// which the "same place" tests of the product rely on.
    LocationDistance distanceFromLocation(const Location& other) const;

    void encode(KeyedArchiver&) const;
    static Location decode(const KeyedUnarchiver&);

    bool operator==(const Location&) const = default;

private:
    LocationCoordinate2D m_coordinate;
    Date m_timestamp;
    LocationAccuracy m_horizontalAccuracy { 0 };
    bool m_simulated { false };
};

/// Great-circle distance in metres between two coordinates.
LocationDistance distanceBetween(LocationCoordinate2D a, LocationCoordinate2D b);

}
