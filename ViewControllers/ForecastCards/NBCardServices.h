#pragma once

#include "NBKit/Refresh/NBRefreshableHelperDelegate.h"
#include "NBKit/Services/NBNetworkService.h"

#include <memory>

class NBPrecipioForecastService;
class NBUserLocation;

/// The daily-forecast service a card fetches for `userLocation`'s key with `dailyForecastDuration`
/// days: none while there is no location or it has no key yet.
NBServiceList nb_dailyForecastServicesForUserLocation(const std::shared_ptr<NBUserLocation>& userLocation, int dailyForecastDuration);

/// The minute-forecast service for `userLocation`'s exact coordinate (no key needed).
std::shared_ptr<NBPrecipioForecastService> nb_precipioForecastServiceForUserLocation(const NBUserLocation& userLocation);
/// That service alone; none while there is no location.
NBServiceList nb_precipioForecastServicesForUserLocation(const std::shared_ptr<NBUserLocation>& userLocation);

/// What a card takes from a finished pass of its services: the newest `Record` that a service of
/// kind `Service` brings, its fresh result or else its stored answer. Each service is judged by its
/// own outcome: one that failed (whatever it has stored), or that brings no `Record`, brings
/// nothing, so a card that keeps what it shows on a null answer never empties on a failed refresh.
/// `accepts` may turn a record down (an answer without what the card needs); it then counts as
/// nothing brought. With several such services, the last in the list that brings one wins.
template<typename Service, typename Record, typename Accepts>
std::shared_ptr<const Record> nb_newestRecordOfServices(const NBServiceList& services, Accepts&& accepts)
{
    std::shared_ptr<const Record> newest;
    for (const auto& service : services) {
        if (!dynamic_cast<const Service*>(service.get()) || service->error())
            continue;
        auto record = (service->result() ? service->result() : service->cachedResult()).template as<Record>();
        if (record && accepts(*record))
            newest = std::move(record);
    }
    return newest;
}

template<typename Service, typename Record>
std::shared_ptr<const Record> nb_newestRecordOfServices(const NBServiceList& services)
{
    return nb_newestRecordOfServices<Service, Record>(services, [](const Record&) { return true; });
}
