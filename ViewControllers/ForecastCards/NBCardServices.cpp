/*
 * Turns a user location into the services a card should fetch, with an empty list where the
 * location lacks what the service needs. The daily forecast is looked up by location key, the
 * Precipio forecast by coordinate.
 */
#include "ViewControllers/ForecastCards/NBCardServices.h"

#include "Locations/NBUserLocation.h"
#include "NBKit/Services/NBDailyForecastService.h"
#include "NBKit/Services/NBPrecipioForecastService.h"

NBServiceList nb_dailyForecastServicesForUserLocation(const std::shared_ptr<NBUserLocation>& userLocation, int dailyForecastDuration)
{
    // The location is tested before its key, so a null pointer is never followed.
    if (!userLocation || !userLocation->key())
        return {};
    return { NBDailyForecastService::serviceWithLocationKey(*userLocation->key(), dailyForecastDuration) };
}

std::shared_ptr<NBPrecipioForecastService> nb_precipioForecastServiceForUserLocation(const NBUserLocation& userLocation)
{
    // Takes a reference, so callers holding a pointer must rule out null first, as the list
    // version below does.
    auto coordinate = userLocation.precisionCoordinate();
    return NBPrecipioForecastService::serviceWithLocationCoordinate({ coordinate.latitude, coordinate.longitude });
}

NBServiceList nb_precipioForecastServicesForUserLocation(const std::shared_ptr<NBUserLocation>& userLocation)
{
    if (!userLocation)
        return {};
    return { nb_precipioForecastServiceForUserLocation(*userLocation) };
}
