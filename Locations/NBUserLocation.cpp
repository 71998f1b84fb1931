/*
 * Holds the behaviour of one user location: deriving its identity from the weather location's key,
 * comparing places, and archiving. Two notions of sameness live side by side: identifier() drives
 * equality and hash, while isEqualToUserLocation also weighs positions. Comparison and archiving
 * both read the exact coordinate through a getter that fills it in when unset, so even these const
 * calls can fix its value.
 */
#include "Locations/NBUserLocation.h"

#include "Platform/Foundation/KeyedArchive.h"

#include <cmath>
#include <functional>

namespace {

// The same-place bound is the single-precision value nearest to 0.005, compared in double
// precision, so 0.005 itself is already too far.
constexpr double SamePlaceBound = static_cast<double>(0.005f);

}

NBUserLocation::NBUserLocation()
    : m_lastUpdated(plat::Date::now())
{
}

plat::LocationCoordinate2D NBUserLocation::precisionCoordinate() const
{
    // The result is stored although the method is const. Set the location before the first read,
    // or the point is fixed at 0, 0.
    if (!m_precisionCoordinate.isValid()) {
        auto coordinate = m_location ? m_location->coordinate() : NBCoordinate {};
        m_precisionCoordinate = { coordinate.latitude, coordinate.longitude };
    }
    return m_precisionCoordinate;
}

std::optional<std::string> NBUserLocation::key() const
{
    return m_location ? m_location->key() : std::nullopt;
}

std::optional<std::string> NBUserLocation::identifier() const
{
    auto identifier = key();
    if (identifier && m_geoLocation)
        *identifier += GeoLocationSuffix;
    return identifier;
}

bool NBUserLocation::hasPrecipio() const
{
    if (!m_location || !m_location->country())
        return false;
    const auto& country = m_location->country()->areaId();
    if (!country)
        return false;
    if (*country == "US") {
        std::optional<std::string> state;
        if (m_location->adminArea())
            state = m_location->adminArea()->adminAreaId();
        // An unknown state compares unequal to both codes, so a US location without an admin area
        // counts as covered.
        return state != "HI" && state != "AK";
    }
    return *country == "CA" || *country == "JP" || *country == "GB" || *country == "IE";
}

bool NBUserLocation::isEqualToUserLocation(const NBUserLocation* other) const
{
    if (other == this)
        return true;
    if (!other)
        return false;
    if (key() != other->key())
        return false;
    // The test is one-sided: without a placemark of its own the receiver ignores the other's, so
    // swapping the two objects can change the answer.
    if (m_pinpointLocation) {
        if (!other->m_pinpointLocation)
            return false;
        const auto& mine = m_pinpointLocation->location;
        const auto& theirs = other->m_pinpointLocation->location;
        // A placemark without a position matches only another placemark without one.
        if (mine.has_value() != theirs.has_value())
            return false;
        if (mine && mine->distanceFromLocation(*theirs) != 0)
            return false;
    }
    auto a = precisionCoordinate();
    auto b = other->precisionCoordinate();
    // Latitudes 40.000 and 40.004 match, 40.000 and 40.006 do not; longitude must pass as well.
    return std::fabs(a.latitude - b.latitude) < SamePlaceBound && std::fabs(a.longitude - b.longitude) < SamePlaceBound;
}

std::string NBUserLocation::description() const
{
    if (m_location && m_location->localizedName())
        return *m_location->localizedName();
    return {};
}

std::size_t NBUserLocation::hash() const
{
    auto identifier = this->identifier();
    // Objects without an identifier compare equal, so they share the hash 31.
    return identifier ? std::hash<std::string> {}(*identifier) + 31 : 31;
}

void NBUserLocation::encode(plat::KeyedArchiver& archiver) const
{
    archiver.encodeObject("location", m_location);
    archiver.encodeInteger("sortOrder", m_sortOrder);
    archiver.encodeObject("pinpointLocation", m_pinpointLocation);
    archiver.encodeDate("lastupdated", m_lastUpdated);
    // Written through the getter: an unset coordinate goes out as the location's position.
    auto coordinate = precisionCoordinate();
    archiver.encodeDouble("precisionCoordinateLat", coordinate.latitude);
    archiver.encodeDouble("precisionCoordinateLon", coordinate.longitude);
}

NBUserLocation NBUserLocation::decode(const plat::KeyedUnarchiver& unarchiver)
{
    // The Bare constructor skips the stamp of now that the default one sets. The GPS flag starts
    // false, so a caller restoring the GPS location sets it again.
    NBUserLocation userLocation { Bare {} };
    userLocation.m_location = unarchiver.decodeObject<NBLocation>("location");
    userLocation.m_sortOrder = static_cast<std::int32_t>(unarchiver.decodeInteger("sortOrder"));
    userLocation.m_pinpointLocation = unarchiver.decodeObject<plat::Placemark>("pinpointLocation");
    userLocation.m_lastUpdated = unarchiver.decodeDate("lastupdated");
    userLocation.m_precisionCoordinate = { unarchiver.decodeDouble("precisionCoordinateLat"),
        unarchiver.decodeDouble("precisionCoordinateLon") };
    return userLocation;
}
