#pragma once

#include "NBKit/Forward.h"
#include "NBKit/Services/NBNetworkService.h"

#include <memory>
#include <string>
#include <vector>

/// The daily alarms of a location for a number of days ("/alarms/v1/<n>day/<key>"). Nothing in the
/// app asks for them; the service completes the catalogue. Result: std::vector<NBDailyAlarm>.
class NBAlarmService final : public NBNetworkService {
public:
    static std::shared_ptr<NBAlarmService> serviceWithLocationKey(std::string locationKey, int dailyAlarmDuration);

    const std::string& locationKey() const { return m_locationKey; }
    int dailyAlarmDuration() const { return m_dailyAlarmDuration; }
    std::shared_ptr<const std::vector<NBDailyAlarm>> dailyAlarms() const;

    void retrieveAlarmsWithCompletionHandler(CompletionHandler handler);

    std::string cacheId() const override;
    std::string requestURLString() const override;

private:
    NBAlarmService(std::string locationKey, int dailyAlarmDuration);
    std::string m_locationKey;
    int m_dailyAlarmDuration;
};
