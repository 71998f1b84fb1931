#pragma once

#include "Locations/Forward.h"
#include "NBKit/Model/NBLocation.h"
#include "Platform/Foundation/PropertyList.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

/// The merge of the saved list kept in the cloud into this device's store of saved locations.
/// The cloud list decides which locations are saved and in what order:
/// - a location in both keeps this device's record (placemark, exact point, last fetch);
/// - a location only in the cloud is added from the cloud's dictionary, with its exact point at
///   the weather location and marked as fetched one second into 1970, so that the refresh of old
///   locations fetches it in full;
/// - a location only on this device is deleted with its cached weather, unless the GPS page shows
///   that key (then the weather stays);
/// - the merged list is numbered 0, 1, 2 ... in the cloud's order.
///
/// The cloud list is outside input: elements that are not dictionaries, whose key is missing or
/// not `NBUserLocationsController::isWellFormedLocationKey`, or that repeat an earlier key, are
/// skipped. A list with nothing usable left merges nothing.
///
/// A value the locations controller makes per merge; the controller tells its delegate and the
/// push controller around it. Main thread only.
class NBLocationsCloudMerge {
public:
    using UserLocationPtr = std::shared_ptr<NBUserLocation>;

    /// Reads the cloud's list of location dictionaries.
    explicit NBLocationsCloudMerge(const plat::PropertyList::Array& locationDictionaries);

    /// No usable location in the cloud list: merging must change nothing.
    bool isEmpty() const { return m_cloudLocations.empty(); }
    /// The usable locations, in the cloud's order.
    const std::vector<NBLocation>& cloudLocations() const { return m_cloudLocations; }

    /// Rewrites `store` as the merged list. `existing` is what the store held before the merge
    /// (its objects get the new sort orders); `gpsKey` is the key the GPS page shows, if any.
    /// Answers whether a location new to this device was added (it needs fetching in full).
    bool writeToStore(NBUserLocationsDAO& store, const std::vector<UserLocationPtr>& existing, const std::optional<std::string>& gpsKey) const;

private:
    std::vector<NBLocation> m_cloudLocations;
    std::set<std::string> m_cloudKeys;
};
