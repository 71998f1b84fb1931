/*
 * Keeps the cards' layout models in memory and ties them to the user preferences. Creation runs
 * load, which reads the stored values, repairs those out of range or of the wrong kind and builds
 * the models; later changes come in through the persist methods, which replace a model and, except
 * for the landing screen, write to the preferences. One shared instance is made on first use.
 */
#include "ViewControllers/ForecastCards/NBLayoutModelsDataSource.h"

#include "Locations/Preferences/NBUserPreferences.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/UserDefaults.h"
#include "ViewControllers/ForecastCards/NBDailyForecastViewControllerLayoutModel.h"
#include "ViewControllers/ForecastCards/NBHourlyForecastViewControllerLayoutModel.h"
#include "ViewControllers/ForecastCards/NBLandingScreenViewControllerLayoutModel.h"
#include "ViewControllers/ForecastCards/NBWeatherBubblesViewControllerLayoutModel.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>

namespace {

// Guards the shared pointer only, not the models inside the data source.
std::mutex s_sharedMutex;
std::shared_ptr<NBLayoutModelsDataSource> s_shared;

// A stored number, or none when the key holds something else (or nothing).
std::optional<double> storedNumber(const plat::UserDefaults& store, const char* key)
{
    auto value = store.objectForKey(key);
    if (!value || !value->isNumber())
        return std::nullopt;
    // NaN and infinities count as nothing stored. NaN would pass through std::clamp unchanged, and
    // converting it to an integer is undefined.
    double number = value->doubleValue();
    return std::isfinite(number) ? std::optional(number) : std::nullopt;
}

std::optional<bool> storedFlag(const plat::UserDefaults& store, const char* key)
{
    auto value = store.objectForKey(key);
    // Numbers are accepted as well as booleans, so a flag stored as a number is still read.
    if (!value || !(value->isBool() || value->isNumber()))
        return std::nullopt;
    return value->boolValue();
}

}

// One bubble for each type from 0 to 8, nine in all, in that order.
NBWeatherBubblesViewControllerLayoutModel NBWeatherBubblesViewControllerLayoutModel::defaultModel()
{
    std::vector<NBWeatherBubble> bubbles;
    for (std::int32_t type = 0; type <= 8; ++type)
        bubbles.emplace_back(type);
    return NBWeatherBubblesViewControllerLayoutModel(std::move(bubbles));
}

std::shared_ptr<NBLayoutModelsDataSource> NBLayoutModelsDataSource::sharedDataSource()
{
    // The lock is held while the instance is created and loaded, so two threads cannot make two.
    // The mutex is not recursive: nothing that runs during load may call sharedDataSource or
    // resetShared.
    std::lock_guard lock(s_sharedMutex);
    if (!s_shared)
        s_shared = createWithPreferences(NBUserPreferences::sharedUserPreferences());
    return s_shared;
}

void NBLayoutModelsDataSource::resetShared()
{
    std::lock_guard lock(s_sharedMutex);
    // Drops only this reference. Whoever still holds the old instance keeps it, and the next
    // sharedDataSource call loads a new one.
    s_shared.reset();
}

std::shared_ptr<NBLayoutModelsDataSource> NBLayoutModelsDataSource::createWithPreferences(std::shared_ptr<NBUserPreferences> preferences)
{
    auto dataSource = std::shared_ptr<NBLayoutModelsDataSource>(new NBLayoutModelsDataSource(std::move(preferences)));
    // Loaded before it is returned, so callers do not see the data source without its bubble,
    // daily and hourly models.
    dataSource->load();
    return dataSource;
}

NBLayoutModelsDataSource::NBLayoutModelsDataSource(std::shared_ptr<NBUserPreferences> preferences)
    : m_preferences(std::move(preferences))
{
}

void NBLayoutModelsDataSource::load()
{
    // Preferences are required: they are followed here without a null test.
    const plat::UserDefaults& store = *m_preferences->store();

    // Bubbles: the stored kinds in order, each known kind once. A list with nothing usable left
    // (but something stored) is a damaged one and shows the default kinds; nothing is written.
    const auto& storedTypes = m_preferences->weatherBubbleTypes();
    std::vector<NBWeatherBubble> bubbles;
    std::set<std::int64_t> seen;
    for (auto type : storedTypes) {
        // The type is checked before it is narrowed to 32 bits, and insert reports whether it is
        // new. Stored 4, 2, 4, with both types known, gives 4, 2: the first place wins.
        if (NBWeatherBubble::isKnownType(type) && seen.insert(type).second)
            bubbles.emplace_back(static_cast<std::int32_t>(type));
    }
    // An empty stored list is kept as a choice of no bubbles; only a list whose entries were all
    // rejected falls back to the defaults.
    auto bubblesModel = bubbles.empty() && !storedTypes.empty() ? NBWeatherBubblesViewControllerLayoutModel::defaultModel()
                                                                : NBWeatherBubblesViewControllerLayoutModel(std::move(bubbles));
    // Assigned directly, not through the persist call, which would write the repaired list back.
    m_weatherBubbles = std::make_shared<const NBWeatherBubblesViewControllerLayoutModel>(std::move(bubblesModel));

    // Daily: handed to its persist call, which writes back only what the repair changed.
    using Daily = NBDailyForecastViewControllerLayoutModel;
    std::int32_t days = Daily::DefaultNumberOfDays;
    // Clamped while still a double, so the conversion cannot overflow; it then drops the fraction.
    // A stored 40 gives 25, 0 gives 1 and 7.9 gives 7.
    if (auto stored = storedNumber(store, NBUserPreferences::DailyForecastDayCountKey))
        days = static_cast<std::int32_t>(std::clamp(*stored, double(Daily::MinimumNumberOfDays), double(Daily::MaximumNumberOfDays)));
    bool slider = storedFlag(store, NBUserPreferences::DailyForecastAdjusterExpandedKey).value_or(true);
    persistDailyForecastViewControllerLayoutModel(std::make_shared<const Daily>(days, slider));

    // Hourly: no hour selected.
    using Hourly = NBHourlyForecastViewControllerLayoutModel;
    bool details = storedFlag(store, NBUserPreferences::OnDetailsViewKey).value_or(false);
    std::uint32_t extremes = Hourly::Temperature;
    if (auto stored = storedNumber(store, NBUserPreferences::HourlyForecastExtremesTypeKey))
        extremes = static_cast<std::uint32_t>(std::clamp(*stored, 0.0, double(Hourly::MaximumExtremesType)));
    persistHourlyForecastViewControllerLayoutModel(std::make_shared<const Hourly>(details, std::nullopt, extremes));
}

void NBLayoutModelsDataSource::persistWeatherBubblesViewControllerLayoutModel(std::shared_ptr<const NBWeatherBubblesViewControllerLayoutModel> model)
{
    if (!model)
        return;
    // The model is moved into the member first, so the code below must read from the member; the
    // parameter is empty by then. The types are written in display order, which is the order load
    // restores.
    m_weatherBubbles = std::move(model);
    std::vector<std::int64_t> types;
    types.reserve(m_weatherBubbles->weatherBubbles().size());
    for (const auto& bubble : m_weatherBubbles->weatherBubbles())
        types.push_back(bubble.type());
    m_preferences->setWeatherBubbleTypes(types);
}

void NBLayoutModelsDataSource::persistDailyForecastViewControllerLayoutModel(std::shared_ptr<const NBDailyForecastViewControllerLayoutModel> model)
{
    // A null model is ignored, which keeps both the model held and the stored settings.
    if (!model)
        return;
    m_daily = std::move(model);
    m_preferences->setDailyForecastNumberOfDaysAdjusterExpanded(m_daily->isShowingNumberOfDaysSlider());
    m_preferences->setDailyForecastDayCount(m_daily->numberOfDaysToDisplay());
}

void NBLayoutModelsDataSource::persistHourlyForecastViewControllerLayoutModel(std::shared_ptr<const NBHourlyForecastViewControllerLayoutModel> model)
{
    if (!model)
        return;
    m_hourly = std::move(model);
    m_preferences->setOnDetailsView(m_hourly->isOnDetailsView());
}

void NBLayoutModelsDataSource::persistLandingScreenViewControllerLayoutModel(std::shared_ptr<const NBLandingScreenViewControllerLayoutModel> model)
{
    // Held in memory only. Null is not refused here, unlike in the other persist methods: it
    // clears the model held.
    m_landing = std::move(model);
}
