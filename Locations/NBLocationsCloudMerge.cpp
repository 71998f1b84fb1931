/*
 * Turns the cloud's list of location dictionaries into this device's list of saved locations.
 * Construction does the filtering and keeps the usable entries in order, with their keys in a set;
 * writeToStore then empties the store and fills it again from those entries. Callers check isEmpty
 * in between, because writing an empty merge would delete the whole saved list.
 */
#include "Locations/NBLocationsCloudMerge.h"

#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "Locations/NBUserLocationsDAO.h"
#include "Platform/Foundation/Log.h"

#include <cstdint>
#include <map>

NBLocationsCloudMerge::NBLocationsCloudMerge(const plat::PropertyList::Array& locationDictionaries)
{
    for (auto& element : locationDictionaries) {
        auto* dictionary = element.asDictionary();
        if (!dictionary)
            continue;
        auto location = NBLocation::nb_locationFromiCloudLocationDictionary(*dictionary);
        // The insert comes last, so just a well-formed key enters the set, and the first of two
        // equal keys wins.
        if (!location.key() || !NBUserLocationsController::isWellFormedLocationKey(*location.key())
            || !m_cloudKeys.insert(*location.key()).second) {
            plat::log::warning("Skipping a malformed location of the cloud list");
            continue;
        }
        m_cloudLocations.push_back(std::move(location));
    }
}

bool NBLocationsCloudMerge::writeToStore(NBUserLocationsDAO& store, const std::vector<UserLocationPtr>& existing,
    const std::optional<std::string>& gpsKey) const
{
    std::map<std::string, UserLocationPtr> existingByKey;
    for (auto& userLocation : existing) {
        if (auto key = userLocation->key())
            existingByKey.emplace(*key, userLocation);
    }
    // Only the dropped locations lose their cached weather; the others are rewritten below.
    for (auto& [key, userLocation] : existingByKey) {
        // With A and B stored and A and C in the cloud, B goes with its weather unless the GPS
        // page shows it, while A's record goes but its weather stays.
        bool dropped = !m_cloudKeys.contains(key);
        bool shownByGpsPage = gpsKey == key;
        store.deleteEntityById(key, dropped && !shownByGpsPage);
    }
    // Whatever is left could not be read as a saved location.
    for (auto& id : store.entityIds())
        store.deleteEntityById(id, false);

    bool addedNew = false;
    std::int32_t sortOrder = 0;
    for (auto& location : m_cloudLocations) {
        // The constructor admitted no location without a key, so there is one to dereference.
        auto key = *location.key();
        UserLocationPtr userLocation;
        if (auto found = existingByKey.find(key); found != existingByKey.end()) {
            userLocation = found->second;
        } else {
            userLocation = std::make_shared<NBUserLocation>();
            auto coordinate = location.coordinate();
            userLocation->setLocation(location);
            userLocation->setPrecisionCoordinate({ coordinate.latitude, coordinate.longitude });
            userLocation->setLastUpdated(plat::Date::fromTimeIntervalSince1970(1));
            addedNew = true;
        }
        userLocation->setSortOrder(sortOrder++);
        store.create(*userLocation, key);
    }
    return addedNew;
}
