/*
 * Sets up the base network service for daily alarms: the constructor names the expected JSON root
 * and supplies the parser and the DAO, and the overrides supply the URL and the cache id. The
 * location key and the number of days go into both, so answers of different lengths stay apart.
 */
#include "NBKit/Services/NBAlarmService.h"

#include "NBKit/Cache/NBDailyAlarmDAO.h"
#include "NBKit/Model/NBDailyAlarmParser.h"
#include "NBKit/Services/NBServiceSettings.h"

#include "Platform/Foundation/URL.h"

std::shared_ptr<NBAlarmService> NBAlarmService::serviceWithLocationKey(std::string locationKey, int dailyAlarmDuration)
{
    return std::shared_ptr<NBAlarmService>(new NBAlarmService(std::move(locationKey), dailyAlarmDuration));
}

NBAlarmService::NBAlarmService(std::string locationKey, int dailyAlarmDuration)
    : m_locationKey(std::move(locationKey))
    , m_dailyAlarmDuration(dailyAlarmDuration)
{
    setExpectedJSONResponseClass(NBJSONRootKind::Array);
    setParser(std::make_shared<NBDailyAlarmParser>());
    setDao(std::make_shared<NBDailyAlarmDAO>());
}

std::shared_ptr<const std::vector<NBDailyAlarm>> NBAlarmService::dailyAlarms() const
{
    return result().as<std::vector<NBDailyAlarm>>();
}

void NBAlarmService::retrieveAlarmsWithCompletionHandler(CompletionHandler handler)
{
    setCompletionHandler(std::move(handler));
    startService();
}

std::string NBAlarmService::cacheId() const
{
    // Key "123" gives "123.1" for one day and "123.5" for five.
    return m_locationKey + "." + std::to_string(m_dailyAlarmDuration);
}

std::string NBAlarmService::requestURLString() const
{
    // The key is encoded as one segment, since a slash in it would otherwise split the path.
    auto path = "/alarms/v1/" + std::to_string(m_dailyAlarmDuration) + "day/" + plat::URL::percentEncodePathSegment(m_locationKey);
    return URLStringWithBaseURLString(NBServiceSettings::baseURL() + path, NBPreferenceQueryParamAPIKey | NBPreferenceQueryParamLanguage, { { "details", "true" } });
}
