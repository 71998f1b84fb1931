/*
 * Picks what to show from a list of finished services, skipping null entries and other kinds. If
 * several minute-forecast services answer, the last answer wins.
 */
#include "ViewControllers/ForecastCards/Precipio/NBPrecipioForecastFromServices.h"

#include "NBKit/Model/NBPrecipioForecast.h"
#include "NBKit/Services/NBPrecipioForecastService.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Error.h"

namespace {

bool minutesLieAhead(const NBPrecipioForecast& forecast, plat::Date now)
{
    if (forecast.intervals().empty())
        return false;
    // Only the last minute is tested, so a partly elapsed forecast still counts. If it ends at
    // 10:59:00, it passes at exactly that time and fails a second later.
    const auto& last = forecast.intervals().back().dateTime();
    // A stored answer without times cannot be judged; it is all there is.
    return !last || *last >= now;
}

}

std::optional<std::shared_ptr<const NBPrecipioForecast>> nb_precipioForecastFromServices(const NBServiceList& services,
    const std::optional<plat::Error>& error, plat::Date now)
{
    if (error)
        return std::nullopt;
    std::optional<std::shared_ptr<const NBPrecipioForecast>> shown;
    for (const auto& service : services) {
        if (!service || !dynamic_cast<NBPrecipioForecastService*>(service.get()))
            continue;
        if (auto fresh = service->result().as<NBPrecipioForecast>()) {
            shown = fresh;
            continue;
        }
        // Assigning null still fills the optional, which tells the caller to clear the page rather
        // than keep it.
        if (auto stored = service->cachedResult().as<NBPrecipioForecast>())
            shown = minutesLieAhead(*stored, now) ? stored : nullptr;
    }
    return shown;
}
