/*
 * Implements a geographic position with its time and accuracy: range check, distance in metres
 * over a spherical Earth, and archiving. The member distance delegates to the free function, so
 * both give the same result.
 */
#include "Platform/Location/Location.h"

#include "Platform/Foundation/KeyedArchive.h"

#include <cmath>
#include <numbers>

namespace plat {

namespace {
constexpr double EarthRadius = 6371008.8; // mean radius, metres

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }
}

bool LocationCoordinate2D::isValid() const
{
    // The limits are inclusive, and NaN fails every comparison, so it is invalid too.
    return latitude >= -90.0 && latitude <= 90.0 && longitude >= -180.0 && longitude <= 180.0;
}

Location::Location(LocationCoordinate2D coordinate, Date timestamp, LocationAccuracy horizontalAccuracy, bool simulated)
    : m_coordinate(coordinate)
    , m_timestamp(timestamp)
    , m_horizontalAccuracy(horizontalAccuracy)
    , m_simulated(simulated)
{
}

LocationDistance Location::distanceFromLocation(const Location& other) const
{
    return distanceBetween(m_coordinate, other.m_coordinate);
}

LocationDistance distanceBetween(LocationCoordinate2D a, LocationCoordinate2D b)
{
    if (a == b)
        return 0;
    // Haversine: well conditioned for the short distances the product compares.
    double dLat = radians(b.latitude - a.latitude);
    // No wrap at the 180° meridian is needed: from 179 to -179 gives -358, whose squared
    // half-angle sine equals that of 2.
    double dLon = radians(b.longitude - a.longitude);
    double h = std::sin(dLat / 2) * std::sin(dLat / 2)
        + std::cos(radians(a.latitude)) * std::cos(radians(b.latitude)) * std::sin(dLon / 2) * std::sin(dLon / 2);
    // Rounding can push the root just above 1 for nearly opposite points, where asin would return
    // NaN.
    return 2 * EarthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

void Location::encode(KeyedArchiver& archiver) const
{
    archiver.encodeDouble("latitude", m_coordinate.latitude);
    archiver.encodeDouble("longitude", m_coordinate.longitude);
    archiver.encodeDouble("horizontalAccuracy", m_horizontalAccuracy);
    archiver.encodeDate("timestamp", m_timestamp);
    archiver.encodeBool("simulated", m_simulated);
}

Location Location::decode(const KeyedUnarchiver& unarchiver)
{
    // The keys must stay identical to those in encode. An absent timestamp becomes a default Date.
    LocationCoordinate2D coordinate { unarchiver.decodeDouble("latitude"), unarchiver.decodeDouble("longitude") };
    return Location(coordinate, unarchiver.decodeDate("timestamp").value_or(Date()),
        unarchiver.decodeDouble("horizontalAccuracy"), unarchiver.decodeBool("simulated"));
}

}
