/*
 * Applies bulk deletion and expiry to a fixed list of result stores that the constructor fills.
 * Each operation walks that list and leaves the actual work to the stores; clearing one location
 * first picks out matching ids by their text.
 */
#include "NBKit/Cache/NBCacheController.h"

#include "NBKit/Cache/NBAlertDAO.h"
#include "NBKit/Cache/NBCurrentConditionsDAO.h"
#include "NBKit/Cache/NBDailyAlarmDAO.h"
#include "NBKit/Cache/NBForecastSummaryDAO.h"
#include "NBKit/Cache/NBHourlyForecastDAO.h"
#include "NBKit/Cache/NBLocationDAO.h"
#include "NBKit/Cache/NBMapOverlayMetadataDAO.h"
#include "NBKit/Cache/NBPrecipioForecastDAO.h"

NBCacheController::NBCacheController()
    : m_daos {
        std::make_shared<NBAlertDAO>(),
        std::make_shared<NBDailyAlarmDAO>(),
        std::make_shared<NBLocationDAO>(),
        std::make_shared<NBCurrentConditionsDAO>(),
        std::make_shared<NBHourlyForecastDAO>(),
        std::make_shared<NBForecastSummaryDAO>(),
        std::make_shared<NBMapOverlayMetadataDAO>(),
        std::make_shared<NBPrecipioForecastDAO>(),
    }
{
}

void NBCacheController::deleteAllCache()
{
    for (auto& dao : m_daos)
        dao->deleteAllEntities();
}

void NBCacheController::invalidateAllCache()
{
    for (auto& dao : m_daos) {
        for (auto& id : dao->entityIds())
            dao->expireEntityById(id);
    }
}

bool NBCacheController::idBelongsToLocationKey(const std::string& id, const std::string& locationKey)
{
    // An empty key would be a prefix of every id, so it matches nothing. The comma test keeps
    // coordinates out: "40.71,-74.00" would otherwise pass for key "40", as a "." follows the
    // prefix.
    if (locationKey.empty() || id.find(',') != std::string::npos || !id.starts_with(locationKey))
        return false;
    return id.size() == locationKey.size() || id[locationKey.size()] == '.' || id[locationKey.size()] == '_';
}

void NBCacheController::deleteCacheByLocationKey(const std::string& locationKey)
{
    for (auto& dao : m_daos) {
        // Matching ids are gathered first, so nothing is deleted while the store's ids are being
        // walked.
        std::vector<std::string> doomed;
        for (auto& id : dao->entityIds()) {
            if (idBelongsToLocationKey(id, locationKey))
                doomed.push_back(id);
        }
        for (auto& id : doomed)
            dao->deleteEntityById(id);
    }
}
