/*
 * Chooses between a finished service's fresh result and its cached one, holding a cached minute
 * forecast to an age check that a fresh one skips.
 */
#include "Widgets/NBWidgetForecasts.h"

#include "NBKit/Model/NBPrecipioForecast.h"
#include "NBKit/Services/NBNetworkService.h"
#include "Platform/Foundation/Date.h"

NBEntity nb_widgetValueOfService(const NBNetworkService& service)
{
    if (auto result = service.result())
        return result;
    return service.cachedResult();
}

bool nb_isCurrentPrecipioForecast(const NBPrecipioForecast& forecast, plat::Date now)
{
    const auto& minutes = forecast.intervals();
    if (minutes.empty())
        return false;
    const auto& first = minutes.front().dateTime();
    const auto& last = minutes.back().dateTime();
    if (!first || !last)
        return false;
    // Both bounds are inclusive. With minutes from 12:00 to 13:00, the forecast passes at 12:30
    // (1800 s) and fails at 12:31 (1860 s); one whose last minute is 12:20 already fails at 12:21.
    return now.timeIntervalSince(*first) <= NBPrecipioForecastShelfLife && *last >= now;
}

std::shared_ptr<const NBPrecipioForecast> nb_currentStoredPrecipioForecast(const NBNetworkService& service, plat::Date now)
{
    auto stored = service.cachedResult().as<NBPrecipioForecast>();
    return stored && nb_isCurrentPrecipioForecast(*stored, now) ? stored : nullptr;
}

std::shared_ptr<const NBPrecipioForecast> nb_precipioForecastToShow(const NBNetworkService& service, plat::Date now)
{
    if (auto fresh = service.result().as<NBPrecipioForecast>())
        return fresh;
    return nb_currentStoredPrecipioForecast(service, now);
}
