#include "ViewControllers/ForecastCards/NBCardServices.h"

#include "Locations/NBUserLocation.h"
#include "NBKit/Services/NBDailyForecastService.h"

NBServiceList nb_dailyForecastServicesForUserLocation(const std::shared_ptr<NBUserLocation>& userLocation, int dailyForecastDuration)
{
    if (!userLocation || !userLocation->key())
        return {};
    return { NBDailyForecastService::serviceWithLocationKey(*userLocation->key(), dailyForecastDuration) };
}
