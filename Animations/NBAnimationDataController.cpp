#include "Animations/NBAnimationDataController.h"

#include "Animations/NBSkyBrightness.h"
#include "Animations/NBTimeOfDayData.h"
#include "AppShell/Navigation/NBAnimationViewController.h"
#include "NBKit/Model/NBCurrentConditions.h"
#include "NBKit/Model/NBForecastSummary.h"
#include "NBKit/Refresh/NBRefreshableHelper.h"
#include "NBKit/Services/NBCurrentConditionsService.h"
#include "NBKit/Services/NBDailyForecastService.h"
#include "NBKit/Services/NBServiceQueue.h"
#include "Platform/Foundation/NotificationCenter.h"

namespace {

// The place's latitude tells midnight sun from polar night.
std::optional<double> latitudeOf(const std::optional<NBLocation>& location)
{
    if (!location || !location->geoPosition())
        return std::nullopt;
    return location->geoPosition()->latitude();
}

// The scene has shown the sky of the location of `key` anew: the texts over its page look again.
void postSkyDidChange(const std::string& key)
{
    plat::NotificationCenter::defaultCenter().post(NBAnimationViewController::SkyDidChangeNotification, nullptr,
        { { NBAnimationViewController::SkyLocationKeyKey, key } });
}

std::shared_ptr<const NBCurrentConditions> firstConditions(const NBEntity& entity)
{
    auto list = entity.as<std::vector<NBCurrentConditions>>();
    if (!list || list->empty())
        return nullptr;
    return std::shared_ptr<const NBCurrentConditions>(list, &list->front());
}

// Whether a stored forecast says it is day at the location; none where nothing is stored or the
// location has no key.
std::optional<bool> storedDaylight(const std::optional<NBLocation>& location)
{
    auto key = location ? location->key() : std::nullopt;
    if (!key)
        return std::nullopt;
    auto summary = NBDailyForecastService::serviceWithLocationKey(*key, NBAnimationDataController::ForecastDays)->cachedResult().as<NBForecastSummary>();
    if (!summary)
        return std::nullopt;
    return NBTimeOfDayData(*summary, latitudeOf(location)).isDay();
}

}

bool NBAnimationDataController::storedIsDay(const std::optional<NBLocation>& location)
{
    return storedDaylight(location).value_or(true);
}

NBSky NBAnimationDataController::storedSky(const std::optional<NBLocation>& location)
{
    if (!storedDaylight(location).value_or(false))
        return NBSky::Night;
    // The scene shows the plain sky of icon 0 until it knows the weather.
    auto conditions = firstConditions(NBCurrentConditionsService::serviceWithLocationKey(*location->key(), false)->cachedResult());
    return NBSkyBrightness::daySky(conditions ? conditions->weatherIcon() : 0);
}

std::shared_ptr<NBAnimationDataController> NBAnimationDataController::create(std::optional<NBLocation> location)
{
    return std::shared_ptr<NBAnimationDataController>(new NBAnimationDataController(std::move(location)));
}

void NBAnimationDataController::updateAnimationData(CompletionHandler completion, FinishedHandler finished)
{
    auto key = m_location ? m_location->key() : std::nullopt;
    if (!key) {
        // Nothing to ask for: the sky of a model without dates, and a finished fetch.
        cancel();
        NBTimeOfDayData empty { NBForecastSummary() };
        if (completion)
            completion(nullptr, &empty);
        if (finished)
            finished(NBRefreshStatus::NothingNew);
        return;
    }
    // The services are made per update: a finished or cancelled service is not started again.
    auto forecastService = NBDailyForecastService::serviceWithLocationKey(*key, ForecastDays);
    auto conditionsService = NBCurrentConditionsService::serviceWithLocationKey(*key, false);

    auto storedSummary = forecastService->cachedResult().as<NBForecastSummary>();
    auto storedConditions = firstConditions(conditionsService->cachedResult());
    if (storedSummary && storedConditions && completion) {
        NBTimeOfDayData stored { *storedSummary, latitudeOf(m_location) };
        completion(storedConditions.get(), &stored);
        postSkyDidChange(*key);
    }

    // The scene asks for the URLs the location's cards ask for, a moment after them: a failure
    // of this refresh answers it too, as it answers the cards, instead of a second request.
    forecastService->setReusesRecentFailure(true);
    conditionsService->setReusesRecentFailure(true);
    cancel();
    m_serviceQueue = NBServiceQueue::create();
    m_serviceQueue->addService(forecastService);
    m_serviceQueue->addService(conditionsService);
    std::weak_ptr<NBAnimationDataController> weakSelf = weak_from_this();
    const NBServiceQueue* queue = m_serviceQueue.get();
    m_serviceQueue->setCompletionHandler([weakSelf, queue, key = *key, latitude = latitudeOf(m_location), completion = std::move(completion),
                                             finished = std::move(finished)](
                                             const std::vector<std::shared_ptr<NBNetworkService>>& services,
                                             const std::optional<plat::Error>& error) {
        if (error)
            return;
        // A queue that finished just as a newer update cancelled it may still report: its
        // answers are superseded and must not overwrite the newer ones.
        if (auto self = weakSelf.lock(); self && self->m_serviceQueue.get() != queue)
            return;
        std::shared_ptr<const NBTimeOfDayData> model;
        std::shared_ptr<const NBCurrentConditions> conditions;
        for (auto& service : services) {
            auto value = service->result();
            if (!value)
                value = service->cachedResult();
            if (std::dynamic_pointer_cast<NBDailyForecastService>(service)) {
                auto summary = value.as<NBForecastSummary>();
                model = std::make_shared<const NBTimeOfDayData>(summary ? *summary : NBForecastSummary(), latitude);
                if (auto self = weakSelf.lock())
                    self->m_animationData = model;
            } else if (std::dynamic_pointer_cast<NBCurrentConditionsService>(service)) {
                conditions = firstConditions(value);
            }
        }
        if (completion)
            completion(conditions.get(), model.get());
        if (model)
            postSkyDidChange(key);
        if (finished)
            finished(NBRefreshableHelper::statusForServices(services, error));
    });
    m_serviceQueue->start();
}

void NBAnimationDataController::cancel()
{
    if (m_serviceQueue)
        m_serviceQueue->cancelAllServices();
}
