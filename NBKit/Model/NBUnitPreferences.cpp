/*
 * Keeps the chosen unit system and five unit codes in memory and mirrors each change to a
 * user-defaults store. Construction loads the stored values, or falls back to the imperial
 * defaults when no system is stored. Choosing a system overwrites all five units, so a single unit
 * has to be set after the system, not before. The country rule takes the same path and therefore
 * resets the units too.
 */
#include "NBKit/Model/NBUnitPreferences.h"

#include "NBKit/Model/NBLocation.h"
#include "Platform/Foundation/UserDefaults.h"

#include <mutex>

namespace {

struct Defaults {
    int temperature;
    int windSpeed;
    int pressure;
    int precipitation;
    int windDirection;
};

// Values are positional, in the order of the struct's fields, so reordering the fields would
// silently swap units.
constexpr Defaults MetricDefaults { 17, 7, 14, 100, 97 };
constexpr Defaults ImperialDefaults { 18, 9, 12, 99, 97 };

const Defaults& defaultsFor(int unitSystem)
{
    // The unchosen state, -1, lands on the imperial set.
    return unitSystem == 1 ? MetricDefaults : ImperialDefaults;
}

}

std::shared_ptr<NBUnitPreferences> NBUnitPreferences::sharedPreferences()
{
    static std::shared_ptr<NBUnitPreferences> shared = createWithStore(plat::UserDefaults::standard());
    return shared;
}

std::shared_ptr<NBUnitPreferences> NBUnitPreferences::createWithStore(std::shared_ptr<plat::UserDefaults> store)
{
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<NBUnitPreferences>(new NBUnitPreferences(std::move(store)));
}

NBUnitPreferences::NBUnitPreferences(std::shared_ptr<plat::UserDefaults> store)
    : m_store(std::move(store))
{
    // The presence of this key alone marks a choice. Without it the stored units are not read;
    // they are overwritten with the imperial defaults.
    if (!m_store->hasValueForKey(UnitSystemKey)) {
        setUnitSystem(-1);
        return;
    }
    const int system = m_store->integerForKey(UnitSystemKey) == 1 ? 1 : 0;
    m_unitSystem = system;
    // A unit missing from the store takes the chosen system's default rather than reading as 0.
    const Defaults& defaults = defaultsFor(system);
    auto read = [&](const char* key, int fallback) {
        return m_store->hasValueForKey(key) ? static_cast<int>(m_store->integerForKey(key)) : fallback;
    };
    m_temperatureUnit = read(TemperatureKey, defaults.temperature);
    m_windSpeedUnit = read(SpeedKey, defaults.windSpeed);
    m_pressureUnit = read(PressureKey, defaults.pressure);
    m_precipitationUnitSystem = read(PrecipitationKey, defaults.precipitation);
    m_windDirectionUnit = read(WindDirectionKey, defaults.windDirection);
}

int NBUnitPreferences::unitSystem() const
{
    // One load serves both the test and the result, so a change on another thread cannot let -1
    // slip out between them.
    int system = m_unitSystem.load();
    return system == -1 ? 0 : system;
}

void NBUnitPreferences::setUnitSystem(int unitSystem)
{
    const Defaults& defaults = defaultsFor(unitSystem);
    m_temperatureUnit = defaults.temperature;
    m_windSpeedUnit = defaults.windSpeed;
    m_pressureUnit = defaults.pressure;
    m_precipitationUnitSystem = defaults.precipitation;
    m_windDirectionUnit = defaults.windDirection;
    // Set after the units, so a thread that sees the new system here also finds units at least as
    // new.
    m_unitSystem = unitSystem == 1 ? 1 : (unitSystem == -1 ? -1 : 0);
    saveAllPreferences();
}

void NBUnitPreferences::saveAllPreferences()
{
    const int system = m_unitSystem.load();
    // Writing -1 would make the key present, and the next construction would read it as a chosen
    // imperial system.
    if (system == -1)
        m_store->removeObjectForKey(UnitSystemKey);
    else
        m_store->setInteger(UnitSystemKey, system);
    m_store->setInteger(TemperatureKey, m_temperatureUnit.load());
    m_store->setInteger(SpeedKey, m_windSpeedUnit.load());
    m_store->setInteger(PressureKey, m_pressureUnit.load());
    m_store->setInteger(PrecipitationKey, m_precipitationUnitSystem.load());
    m_store->setInteger(WindDirectionKey, m_windDirectionUnit.load());
    m_store->synchronize();
}

void NBUnitPreferences::storeOne(const char* key, int value)
{
    m_store->setInteger(key, value);
    m_store->synchronize();
}

void NBUnitPreferences::setTemperatureUnit(int unit)
{
    m_temperatureUnit = unit;
    storeOne(TemperatureKey, unit);
}

void NBUnitPreferences::setWindSpeedUnit(int unit)
{
    m_windSpeedUnit = unit;
    storeOne(SpeedKey, unit);
}

void NBUnitPreferences::setPressureUnit(int unit)
{
    m_pressureUnit = unit;
    storeOne(PressureKey, unit);
}

void NBUnitPreferences::setPrecipitationUnitSystem(int unit)
{
    m_precipitationUnitSystem = unit;
    storeOne(PrecipitationKey, unit);
}

void NBUnitPreferences::setWindDirectionUnit(int unit)
{
    m_windDirectionUnit = unit;
    storeOne(WindDirectionKey, unit);
}

void NBUnitPreferences::selectInitialUnitSystemIfNeededWithInitialLocation(const NBLocation* location)
{
    if (!unitSystemHasBeenSet())
        selectUnitSystemWithLocation(location);
}

void NBUnitPreferences::selectUnitSystemWithLocation(const NBLocation* location)
{
    // Points at the optional inside the location's area, so two things need testing: whether there
    // is an area and whether it has a country.
    const std::optional<std::string>* country = nullptr;
    if (location && location->adminArea())
        country = &location->adminArea()->countryId();
    // The match is exact, so "us" counts as metric. "US" leads to setUnitSystem(0), which sets the
    // units to 18, 9, 12, 99 and 97.
    const bool imperial = country && *country && (**country == "US" || **country == "BZ");
    setUnitSystem(imperial ? 0 : 1);
}
