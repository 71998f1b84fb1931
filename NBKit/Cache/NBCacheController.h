#pragma once

#include "NBKit/Forward.h"

#include <memory>
#include <string>
#include <vector>

/// Deletes or invalidates the stored answers of every result store of the weather data, or every
/// entry of one location. The saved-locations store is not among them.
class NBCacheController {
public:
    /// One new store of each kind: alert, daily alarm, location, current conditions, hourly
    /// forecast, forecast summary, map-overlay metadata, minute forecast.
    NBCacheController();

    const std::vector<std::shared_ptr<NBGenericArchiveDAO>>& daos() const { return m_daos; }

    void deleteAllCache();
    /// Expires every entry now. The records stay, so `cachedResult` of a service still shows them
    /// until a fresh answer arrives.
    void invalidateAllCache();
    /// Deletes every entry stored for `locationKey`: ids that are the key itself or begin with
    /// the key followed by "." or "_" ("12345", "12345.72", "12345_historical"), so the entries
    /// of key 12345 stay when 1234 is deleted. Entries kept under a coordinate never match.
    void deleteCacheByLocationKey(const std::string& locationKey);

    static bool idBelongsToLocationKey(const std::string& id, const std::string& locationKey);

private:
    std::vector<std::shared_ptr<NBGenericArchiveDAO>> m_daos;
};
