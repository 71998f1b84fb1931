/*
 * Picks the two services a refresh needs and, once they answer, keeps the hour list joined from
 * them. The answers and the inputs installed last go through `inputsFromServices` to the loader's
 * merge. `m_hours` is replaced before `installed` runs, so that callback can already read the new
 * list from `hours()`.
 */
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastHoursFeed.h"

#include "Locations/NBUserLocation.h"
#include "NBKit/Services/NBCurrentConditionsService.h"
#include "NBKit/Services/NBHourlyForecastService.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastHoursLoader.h"

std::shared_ptr<NBHourlyForecastHoursFeed> NBHourlyForecastHoursFeed::create()
{
    return std::shared_ptr<NBHourlyForecastHoursFeed>(new NBHourlyForecastHoursFeed());
}

NBHourlyForecastHoursFeed::NBHourlyForecastHoursFeed()
    : m_loader(NBHourlyForecastHoursLoader::create())
{
}

NBServiceList NBHourlyForecastHoursFeed::servicesForLocation(const NBUserLocation* location, int duration)
{
    if (!location || !location->key())
        return {};
    return { NBHourlyForecastService::serviceWithLocationKey(*location->key(), duration),
        NBCurrentConditionsService::serviceWithLocationKey(*location->key(), true) };
}

// The new loader starts without installed inputs, so a failed service has no earlier hours to fall
// back on until a merge has installed there.
void NBHourlyForecastHoursFeed::setMergeQueue(std::shared_ptr<plat::DispatchQueue> queue) { m_loader = NBHourlyForecastHoursLoader::create(std::move(queue)); }

void NBHourlyForecastHoursFeed::servicesDidComplete(const NBServiceList& services, Installed installed)
{
    if (services.empty())
        return;
    auto inputs = NBHourlyForecastHoursLoader::inputsFromServices(services, m_loader->installedInputs());
    // The loader holds the callback until the merge is delivered; if the feed is gone by then, the
    // result is dropped and `installed` is not called.
    std::weak_ptr<NBHourlyForecastHoursFeed> weakSelf = shared_from_this();
    m_loader->merge(std::move(inputs), [weakSelf, installed = std::move(installed)](const NBHourlyForecastHours& hours) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        self->m_hours = hours;
        if (installed)
            installed();
    });
}
