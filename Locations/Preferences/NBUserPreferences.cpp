/*
 * Holds the user's settings in members loaded once from the defaults store at construction. Most
 * setters compare with the member, then update member and store together, so a change made to the
 * store elsewhere is not noticed by a living instance. A few values, such as the list visibility,
 * the first-launch marks and the card order, have no member and go to the store on each call. The
 * last GPS location is decoded only when first asked for.
 */
#include "Locations/Preferences/NBUserPreferences.h"

#include "Locations/NBUserLocation.h"
#include "Platform/Foundation/KeyedArchive.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/UserDefaults.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>

namespace {

// Guards only the creation and reset of the shared pointer, not the settings inside the object.
std::mutex s_sharedMutex;
std::shared_ptr<NBUserPreferences> s_shared;

// Elements that are not numbers are skipped, so the result can be shorter than the stored array,
// or empty.
std::vector<std::int64_t> numbersOf(const plat::PropertyList::Array& array)
{
    std::vector<std::int64_t> numbers;
    numbers.reserve(array.size());
    for (auto& element : array) {
        if (auto number = element.numberValue())
            numbers.push_back(static_cast<std::int64_t>(*number));
    }
    return numbers;
}

plat::PropertyList::Array arrayOf(const std::vector<std::int64_t>& numbers)
{
    plat::PropertyList::Array array;
    array.reserve(numbers.size());
    for (auto number : numbers)
        array.emplace_back(number);
    return array;
}

}

// The object is built while the lock is held, so two threads asking at once get the same instance.
std::shared_ptr<NBUserPreferences> NBUserPreferences::sharedUserPreferences()
{
    std::lock_guard lock(s_sharedMutex);
    if (!s_shared)
        s_shared = std::shared_ptr<NBUserPreferences>(new NBUserPreferences(plat::UserDefaults::standard()));
    return s_shared;
}

// Holders of the old instance keep it alive; the next request builds a new one that loads its
// members from the store again.
void NBUserPreferences::resetShared()
{
    std::lock_guard lock(s_sharedMutex);
    s_shared.reset();
}

// The instance is separate from the shared one, and `resetShared` does not affect it.
std::shared_ptr<NBUserPreferences> NBUserPreferences::createWithStore(std::shared_ptr<plat::UserDefaults> store)
{
    return std::shared_ptr<NBUserPreferences>(new NBUserPreferences(std::move(store)));
}

NBUserPreferences::NBUserPreferences(std::shared_ptr<plat::UserDefaults> store)
    : m_store(std::move(store))
{
    // These numbers are what `saveViewControllerOrder` writes to the store, so renumbering a class
    // would change the meaning of orders already saved.
    m_classOrderMappings = {
        { "NBLandingScreenViewController", 0 },
        { "NBLookingAheadViewController", 1 },
        { "NBWeatherBubblesViewController", 2 },
        { "NBHourlyForecastViewController", 3 },
        { "NBDailyForecastViewController", 4 },
        { "NBSunAndMoonViewController", 5 },
        { "NBMapViewController", 6 },
    };

    // Must come before the reads below, which rely on these values for keys the store does not
    // hold.
    m_store->registerDefaults({
        { DailyForecastAdjusterExpandedKey, plat::PropertyList(true) },
        { DailyForecastDayCountKey, plat::PropertyList(5) },
        { OnDetailsViewKey, plat::PropertyList(false) },
        { HourlyForecastExtremesTypeKey, plat::PropertyList(0) },
        { LaunchToLocationModeKey, plat::PropertyList(1) },
        { MapOverlayOpacityKey, plat::PropertyList(0.75) },
        { MapOverlayCategoryKey, plat::PropertyList(0) },
        { AlertsViewExpandedKey, plat::PropertyList(true) },
        { BackgroundImageOpacityKey, plat::PropertyList(1.0) },
    });

    m_dailyForecastAdjusterExpanded = m_store->boolForKey(DailyForecastAdjusterExpandedKey);
    m_dailyForecastDayCount = static_cast<std::int32_t>(m_store->integerForKey(DailyForecastDayCountKey));
    m_onDetailsView = m_store->boolForKey(OnDetailsViewKey);
    m_hourlyForecastExtremesType = static_cast<std::uint32_t>(m_store->integerForKey(HourlyForecastExtremesTypeKey));
    // This key has no registered default. When it is absent, the nine types 0 to 8 are written
    // straight away.
    if (auto types = m_store->arrayForKey(WeatherBubbleTypesKey))
        m_weatherBubbleTypes = numbersOf(*types);
    else
        setWeatherBubbleTypes(std::vector<std::int64_t> { 0, 1, 2, 3, 4, 5, 6, 7, 8 });

    m_mapOverlayOpacity = m_store->floatForKey(MapOverlayOpacityKey);
    m_preferredMapOverlayCategory = static_cast<std::int32_t>(m_store->integerForKey(MapOverlayCategoryKey));
    m_weatherNotificationsEnabled = m_store->boolForKey(WeatherNotificationsEnabledKey);
    m_launchToLocationMode = static_cast<std::int32_t>(m_store->integerForKey(LaunchToLocationModeKey));
    m_lastViewedLocationIdentifier = m_store->stringForKey(LastViewedLocationIdentifierKey);
    m_backgroundImageOpacity.set(m_store->floatForKey(BackgroundImageOpacityKey));
    m_alertsViewExpanded = m_store->boolForKey(AlertsViewExpandedKey);
}

void NBUserPreferences::setWeatherNotificationsEnabled(bool enabled)
{
    if (enabled == m_weatherNotificationsEnabled)
        return;
    m_weatherNotificationsEnabled = enabled;
    m_store->setBool(WeatherNotificationsEnabledKey, enabled);
}

void NBUserPreferences::setLaunchToLocationMode(std::int32_t mode)
{
    if (mode == m_launchToLocationMode)
        return;
    m_launchToLocationMode = mode;
    m_store->setInteger(LaunchToLocationModeKey, mode);
}

// None is ignored, so the last identifier stays until another replaces it; this setter cannot
// clear it.
void NBUserPreferences::setLastViewedLocationIdentifier(const std::optional<std::string>& identifier)
{
    if (!identifier || identifier == m_lastViewedLocationIdentifier)
        return;
    m_lastViewedLocationIdentifier = identifier;
    m_store->setString(LastViewedLocationIdentifierKey, *identifier);
}

// A missing or unreadable archive leaves the member empty, so the next call tries the store again;
// once decoded, the same object is returned each time.
std::shared_ptr<NBUserLocation> NBUserPreferences::lastKnownGpsLocation()
{
    if (!m_lastKnownGpsLocation) {
        if (auto data = m_store->dataForKey(LastKnownGpsLocationKey)) {
            if (auto userLocation = plat::unarchiveObject<NBUserLocation>(*data))
                m_lastKnownGpsLocation = std::make_shared<NBUserLocation>(std::move(*userLocation));
        }
    }
    return m_lastKnownGpsLocation;
}

// The caller's object itself is kept, not a copy. Changing it later shows through the getter but
// is not archived until it is set again.
void NBUserPreferences::setLastKnownGpsLocation(std::shared_ptr<NBUserLocation> userLocation)
{
    if (userLocation)
        m_store->setData(LastKnownGpsLocationKey, plat::archivedData(*userLocation));
    else
        m_store->removeObjectForKey(LastKnownGpsLocationKey);
    m_lastKnownGpsLocation = std::move(userLocation);
}

void NBUserPreferences::setDailyForecastNumberOfDaysAdjusterExpanded(bool expanded)
{
    if (expanded == m_dailyForecastAdjusterExpanded)
        return;
    m_dailyForecastAdjusterExpanded = expanded;
    m_store->setBool(DailyForecastAdjusterExpandedKey, expanded);
}

// Since the comparison is with the loaded value, setting 5 while the registered default of 5 is in
// force writes nothing.
void NBUserPreferences::setDailyForecastDayCount(std::int32_t count)
{
    if (count == m_dailyForecastDayCount)
        return;
    m_dailyForecastDayCount = count;
    m_store->setInteger(DailyForecastDayCountKey, count);
}

void NBUserPreferences::setWeatherBubbleTypes(const std::optional<std::vector<std::int64_t>>& types)
{
    // Equal lists are not enough to skip the write. After none has cleared the member and removed
    // the key, setting an empty list compares equal but must still be stored; otherwise the next
    // construction would bring back all nine types.
    if (types && *types == m_weatherBubbleTypes && m_store->arrayForKey(WeatherBubbleTypesKey))
        return;
    if (types) {
        m_weatherBubbleTypes = *types;
        m_store->setArray(WeatherBubbleTypesKey, arrayOf(*types));
    } else {
        m_weatherBubbleTypes.clear();
        m_store->removeObjectForKey(WeatherBubbleTypesKey);
    }
}

void NBUserPreferences::setOnDetailsView(bool onDetailsView)
{
    if (onDetailsView == m_onDetailsView)
        return;
    m_onDetailsView = onDetailsView;
    m_store->setBool(OnDetailsViewKey, onDetailsView);
}

void NBUserPreferences::setHourlyForecastExtremesType(std::uint32_t type)
{
    if (type == m_hourlyForecastExtremesType)
        return;
    m_hourlyForecastExtremesType = type;
    m_store->setInteger(HourlyForecastExtremesTypeKey, type);
}

void NBUserPreferences::setMapOverlayOpacity(float opacity)
{
    if (opacity == m_mapOverlayOpacity)
        return;
    m_mapOverlayOpacity = opacity;
    m_store->setFloat(MapOverlayOpacityKey, opacity);
}

void NBUserPreferences::setPreferredMapOverlayCategory(std::int32_t category)
{
    if (category == m_preferredMapOverlayCategory)
        return;
    m_preferredMapOverlayCategory = category;
    m_store->setInteger(MapOverlayCategoryKey, category);
}

void NBUserPreferences::setAlertsViewExpanded(bool expanded)
{
    if (expanded == m_alertsViewExpanded)
        return;
    m_alertsViewExpanded = expanded;
    m_store->setBool(AlertsViewExpandedKey, expanded);
}

float NBUserPreferences::backgroundImageOpacity() const
{
    const float stored = m_backgroundImageOpacity.get();
    // Not a number counts as fully opaque, the registered default.
    if (std::isnan(stored))
        return 1.0f;
    return std::clamp(stored, 0.0f, 1.0f);
}

// Only the store write depends on a change; the observable is set every time. The value is kept as
// given and limited on reading: 1.5 is stored as 1.5 and read as 1.0.
void NBUserPreferences::setBackgroundImageOpacity(float opacity)
{
    const bool changed = opacity != m_backgroundImageOpacity.get();
    if (changed)
        m_store->setFloat(BackgroundImageOpacityKey, opacity);
    m_backgroundImageOpacity.set(opacity);
}

bool NBUserPreferences::isLocationListShowing() const
{
    return m_store->boolForKey(LocationListVisibleKey);
}

void NBUserPreferences::setLocationListShowing(bool showing)
{
    m_store->setBool(LocationListVisibleKey, showing);
}

std::optional<plat::Date> NBUserPreferences::firstLaunchDate() const
{
    return m_store->dateForKey(FirstLaunchDateKey);
}

// The first recorded date wins; later calls leave it alone.
void NBUserPreferences::setFirstLaunchDate()
{
    if (firstLaunchDate())
        return;
    m_store->setDate(FirstLaunchDateKey, plat::Date::now());
}

bool NBUserPreferences::hasSeenFirstLaunch() const
{
    return m_store->boolForKey(FirstLaunchSeenKey);
}

void NBUserPreferences::setHasSeenFirstLaunch(bool seen)
{
    m_store->setBool(FirstLaunchSeenKey, seen);
    // The other setters leave the time of writing to the store; this one asks for it at once.
    m_store->synchronize();
}

// An absent order, or one with no numbers in it, starts from the default. A stored 3, 1, 3 first
// gains the missing 0, 2, 4, 5, 6, then loses the second 3, giving 3, 1, 0, 2, 4, 5, 6.
std::vector<std::int64_t> NBUserPreferences::retrieveViewControllerOrder() const
{
    std::vector<std::int64_t> order;
    if (auto stored = m_store->arrayForKey(ViewControllerOrderKey))
        order = numbersOf(*stored);
    if (order.empty())
        order = { 0, 1, 2, 3, 4, 5, 6 };
    ensureAllViewControllersArePresent(order);
    return order;
}

void NBUserPreferences::saveViewControllerOrder(const std::vector<std::string>& viewControllerClassNames)
{
    std::vector<std::int64_t> order;
    order.reserve(viewControllerClassNames.size());
    for (auto& className : viewControllerClassNames) {
        auto found = m_classOrderMappings.find(className);
        order.push_back(found == m_classOrderMappings.end() ? 0 : found->second);
    }
    // Written as given, without filling gaps or removing repeats; `retrieveViewControllerOrder`
    // does both on each read.
    m_store->setArray(ViewControllerOrderKey, arrayOf(order));
}

void NBUserPreferences::ensureAllViewControllersArePresent(std::vector<std::int64_t>& order) const
{
    // Missing cards are appended in card-number order.
    std::set<std::int64_t> cardNumbers;
    // Collected in a sorted set so that the order of appending does not depend on how the mapping
    // is arranged.
    for (auto& [className, number] : m_classOrderMappings)
        cardNumbers.insert(number);
    for (auto number : cardNumbers) {
        if (std::ranges::find(order, number) == order.end())
            order.push_back(number);
    }
    std::set<std::int64_t> seen;
    // Keeps the first place of each number. Numbers that belong to no mapped class are not
    // removed, so callers can still meet them.
    std::erase_if(order, [&](std::int64_t number) { return !seen.insert(number).second; });
}
