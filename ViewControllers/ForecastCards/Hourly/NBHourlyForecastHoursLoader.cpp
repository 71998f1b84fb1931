/*
 * Turns service answers into input lists, joins them on a work queue and installs the result on
 * the main queue. Inputs are shared, read-only vectors, so the work queue can read them while the
 * main thread goes on. The merge counters and the installed inputs change on the main queue alone
 * and need no lock.
 */
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastHoursLoader.h"

#include "NBKit/Model/NBCurrentConditions.h"
#include "NBKit/Model/NBHourlyForecast.h"
#include "NBKit/Services/NBCurrentConditionsService.h"
#include "NBKit/Services/NBHourlyForecastService.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastHours.h"

namespace {

// Tries the fresh answer, then the stored one. With neither, a failed service keeps `shown`, while
// one that finished without error gives null and so clears its hours.
template<typename Record>
std::shared_ptr<const std::vector<Record>> hoursOf(const NBNetworkService& service, const std::shared_ptr<const std::vector<Record>>& shown)
{
    if (!service.error()) {
        if (auto answer = service.result().template as<std::vector<Record>>())
            return answer;
    }
    if (auto stored = service.cachedResult().template as<std::vector<Record>>())
        return stored;
    return service.error() ? shown : nullptr;
}

}

std::shared_ptr<NBHourlyForecastHoursLoader> NBHourlyForecastHoursLoader::create(std::shared_ptr<plat::DispatchQueue> workQueue)
{
    if (!workQueue)
        workQueue = plat::DispatchQueue::global();
    return std::shared_ptr<NBHourlyForecastHoursLoader>(new NBHourlyForecastHoursLoader(std::move(workQueue)));
}

NBHourlyForecastHoursLoader::NBHourlyForecastHoursLoader(std::shared_ptr<plat::DispatchQueue> workQueue)
    : m_workQueue(std::move(workQueue))
{
}

NBHourlyForecastHoursLoader::Inputs NBHourlyForecastHoursLoader::inputsFromServices(const NBServiceList& services, const Inputs& shown)
{
    Inputs inputs;
    for (const auto& service : services) {
        if (!service)
            continue;
        // Answers are matched by type, so the order of the list does not matter. A kind that is
        // absent from the list stays null and adds no hours.
        if (std::dynamic_pointer_cast<NBHourlyForecastService>(service))
            inputs.forecast = hoursOf<NBHourlyForecast>(*service, shown.forecast);
        else if (std::dynamic_pointer_cast<NBCurrentConditionsService>(service))
            inputs.observed = hoursOf<NBCurrentConditions>(*service, shown.observed);
    }
    return inputs;
}

void NBHourlyForecastHoursLoader::merge(Inputs inputs, Install install)
{
    // Numbers follow the order of submission. If merge 2 finishes before merge 1, `m_installed`
    // becomes 2, and merge 1 is dropped because 1 <= 2.
    const auto generation = ++m_submitted;
    auto self = shared_from_this();
    m_workQueue->async([self, generation, inputs = std::move(inputs), install = std::move(install)]() mutable {
        static const std::vector<NBCurrentConditions> noObservations;
        static const std::vector<NBHourlyForecast> noForecast;
        auto hours = std::make_shared<NBHourlyForecastHours>(NBHourlyForecastHours::merge(
            inputs.observed ? *inputs.observed : noObservations, inputs.forecast ? *inputs.forecast : noForecast));
        plat::dispatchAsyncMain([self, generation, inputs = std::move(inputs), install = std::move(install), hours] {
            if (generation <= self->m_installed)
                return;
            self->m_installed = generation;
            // Kept as the fallback for the next pass, in which a service may fail with nothing
            // stored.
            self->m_installedInputs = inputs;
            if (install)
                install(*hours);
        });
    });
}
