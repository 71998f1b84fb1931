/*
 * Gathers a location's weather, either at once from the service caches or through a queue of
 * services, and hands it over as one Weather value. The caller joins the steps: the location that
 * lookUpCurrentLocation finds is what it passes to retrieve. m_contents decides which optional
 * services take part, for stored and fetched weather alike. m_serviceQueue is the state that
 * changes: retrieve replaces it and cancel drops it.
 */
#include "Widgets/NBWidgetWeatherRetrieval.h"

#include "Locations/NBUserLocation.h"
#include "NBKit/Model/NBAlert.h"
#include "NBKit/Model/NBCurrentConditions.h"
#include "NBKit/Model/NBForecastSummary.h"
#include "NBKit/Model/NBPrecipioForecast.h"
#include "NBKit/Services/NBAlertService.h"
#include "NBKit/Services/NBCurrentConditionsService.h"
#include "NBKit/Services/NBDailyForecastService.h"
#include "NBKit/Services/NBPrecipioForecastService.h"
#include "NBKit/Services/NBServiceQueue.h"
#include "Platform/Foundation/Date.h"
#include "Widgets/NBLocationManager.h"
#include "Widgets/NBWidgetForecasts.h"

namespace {

// Built from the coordinate, where the other services take the location key. storedWeather and
// retrieve both use it, so they ask for the same forecast.
std::shared_ptr<NBPrecipioForecastService> precipioServiceFor(const NBUserLocation& userLocation)
{
    plat::LocationCoordinate2D exact = userLocation.precisionCoordinate();
    return NBPrecipioForecastService::serviceWithLocationCoordinate({ exact.latitude, exact.longitude });
}

// Takes the last element as the newest, so it relies on the list running from old to new. The
// pointer answered refers to that element but shares ownership of the whole vector, which keeps
// the element alive.
std::shared_ptr<const NBCurrentConditions> newestObservation(const NBEntity& value)
{
    auto observations = value.as<std::vector<NBCurrentConditions>>();
    if (!observations || observations->empty())
        return nullptr;
    return std::shared_ptr<const NBCurrentConditions>(observations, &observations->back());
}

}

std::shared_ptr<NBWidgetWeatherRetrieval> NBWidgetWeatherRetrieval::create(Contents contents)
{
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<NBWidgetWeatherRetrieval>(new NBWidgetWeatherRetrieval(contents));
}

NBWidgetWeatherRetrieval::NBWidgetWeatherRetrieval(Contents contents)
    : m_contents(contents)
{
}

NBWidgetWeatherRetrieval::~NBWidgetWeatherRetrieval()
{
    cancel();
}

NBWidgetWeatherRetrieval::Weather NBWidgetWeatherRetrieval::storedWeather(const NBUserLocation* userLocation) const
{
    Weather weather;
    if (!userLocation || !userLocation->key())
        return weather;
    const std::string key = *userLocation->key();
    if (m_contents.currentConditions)
        weather.currentConditions = newestObservation(NBCurrentConditionsService::serviceWithLocationKey(key, false)->cachedResult());
    if (m_contents.dailyForecastDays)
        weather.forecastSummary = NBDailyForecastService::serviceWithLocationKey(key, *m_contents.dailyForecastDays)->cachedResult().as<NBForecastSummary>();
    weather.alerts = NBAlertService::serviceWithLocationKey(key)->cachedResult().as<std::vector<NBAlert>>();
    weather.precipioForecast = nb_currentStoredPrecipioForecast(*precipioServiceFor(*userLocation), plat::Date::now());
    return weather;
}

void NBWidgetWeatherRetrieval::lookUpCurrentLocation(NBLocationManager& locationManager, LocationHandler onFound)
{
    // Held weakly, so that a pending lookup does not keep this object alive; the check in the
    // handler then drops a late answer.
    std::weak_ptr<NBWidgetWeatherRetrieval> weak = shared_from_this();
    locationManager.retrieveCurrentUserLocationWithCompletionHandler(
        [weak, onFound = std::move(onFound)](const std::shared_ptr<NBUserLocation>& userLocation, const std::optional<plat::Error>& error) {
            if (weak.expired() || error || !onFound)
                return;
            onFound(userLocation);
        });
}

void NBWidgetWeatherRetrieval::retrieve(const std::shared_ptr<NBUserLocation>& userLocation, WeatherHandler onWeather)
{
    // Comes before the check for a key, so that a location that cannot be fetched still stops the
    // retrieval for the previous one.
    cancel();
    if (!userLocation || !userLocation->key())
        return;
    const std::string key = *userLocation->key();
    auto queue = NBServiceQueue::create();
    queue->addService(precipioServiceFor(*userLocation));
    if (m_contents.currentConditions)
        queue->addService(NBCurrentConditionsService::serviceWithLocationKey(key, false));
    if (m_contents.dailyForecastDays)
        queue->addService(NBDailyForecastService::serviceWithLocationKey(key, *m_contents.dailyForecastDays));
    queue->addService(NBAlertService::serviceWithLocationKey(key));
    // Captures onWeather and not this, so the queue and its owner do not keep each other alive.
    queue->setCompletionHandler([onWeather = std::move(onWeather)](const std::vector<std::shared_ptr<NBNetworkService>>& services,
                                    const std::optional<plat::Error>& error) {
        if (error || !onWeather)
            return;
        Weather weather;
        // Results are told apart by type and not by position, because the optional services may be
        // absent. A service with nothing to show leaves its part null, and onWeather is still
        // called with the rest.
        for (const auto& service : services) {
            if (!service)
                continue;
            if (dynamic_cast<NBCurrentConditionsService*>(service.get()))
                weather.currentConditions = newestObservation(nb_widgetValueOfService(*service));
            else if (dynamic_cast<NBDailyForecastService*>(service.get()))
                weather.forecastSummary = nb_widgetValueOfService(*service).as<NBForecastSummary>();
            else if (dynamic_cast<NBAlertService*>(service.get()))
                weather.alerts = nb_widgetValueOfService(*service).as<std::vector<NBAlert>>();
            else if (dynamic_cast<NBPrecipioForecastService*>(service.get()))
                weather.precipioForecast = nb_precipioForecastToShow(*service, plat::Date::now());
        }
        onWeather(weather);
    });
    // Stored before the start, so that a handler running during start would already find this
    // queue in serviceQueue.
    m_serviceQueue = queue;
    queue->start();
}

void NBWidgetWeatherRetrieval::cancel()
{
    if (m_serviceQueue)
        m_serviceQueue->cancelAllServices();
    m_serviceQueue.reset();
}
