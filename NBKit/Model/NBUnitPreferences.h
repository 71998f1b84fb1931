#pragma once

#include "NBKit/Forward.h"

#include <atomic>
#include <memory>

namespace plat {
class UserDefaults;
}

/// The user's unit system and units, held process-wide over the standard user-defaults store.
///
/// Each setting is one integer, stored under its own key and written at once. They are read on
/// the main thread and on the queues where services build requests and parse answers, so each is
/// an atomic integer; there is no lock around the six.
///
/// While no unit system has been chosen the system is -1 in memory and nothing is stored under
/// the unit-system key, so the country rule of the first saved location still applies after a
/// relaunch.
class NBUnitPreferences {
public:
    static constexpr const char* UnitSystemKey = "com.nimbrix.UnitPreference.UnitSystem";
    static constexpr const char* TemperatureKey = "com.nimbrix.UnitPreference.Temperature";
    static constexpr const char* SpeedKey = "com.nimbrix.UnitPreference.Speed";
    static constexpr const char* PressureKey = "com.nimbrix.UnitPreference.Pressure";
    static constexpr const char* PrecipitationKey = "com.nimbrix.UnitPreference.Precipitation";
    static constexpr const char* WindDirectionKey = "com.nimbrix.UnitPreference.WindDirection";

    /// The process-wide instance over `plat::UserDefaults::standard()`, made on first use.
    static std::shared_ptr<NBUnitPreferences> sharedPreferences();
    /// An instance over another store (tests, tools).
    static std::shared_ptr<NBUnitPreferences> createWithStore(std::shared_ptr<plat::UserDefaults> store);

    /// 0 imperial, 1 metric; reads 0 while none has been chosen.
    int unitSystem() const;
    bool unitSystemHasBeenSet() const { return m_unitSystem.load() != -1; }
    /// 1 chooses metric with the metric defaults; -1 clears the choice (imperial defaults); any
    /// other value chooses imperial with the imperial defaults. Resets the five units, and saves.
    void setUnitSystem(int unitSystem);

    /// 17 °C or 18 °F.
    int temperatureUnit() const { return m_temperatureUnit.load(); }
    /// 7 km/h, 8 knots, 9 mph.
    int windSpeedUnit() const { return m_windSpeedUnit.load(); }
    void setWindSpeedUnit(int unit);
    /// 12 inHg, 13 kPa, 14 mb.
    int pressureUnit() const { return m_pressureUnit.load(); }
    void setPressureUnit(int unit);
    /// 99 imperial lengths, 100 metric lengths.
    int precipitationUnitSystem() const { return m_precipitationUnitSystem.load(); }
    void setPrecipitationUnitSystem(int unit);
    /// 97 compass text; any other value (98) degrees.
    int windDirectionUnit() const { return m_windDirectionUnit.load(); }
    void setWindDirectionUnit(int unit);

    /// Writes the six settings (the unit system only once chosen) and synchronises the store.
    void saveAllPreferences();

    /// When no unit system has been chosen, picks it from the country of the location.
    void selectInitialUnitSystemIfNeededWithInitialLocation(const NBLocation* location);
    /// Imperial for a location in "US" or "BZ" (by its administrative area's country), metric
    /// otherwise, also when the country is unknown.
    void selectUnitSystemWithLocation(const NBLocation* location);

private:
    explicit NBUnitPreferences(std::shared_ptr<plat::UserDefaults> store);
    void setTemperatureUnit(int unit);
    void storeOne(const char* key, int value);

    std::shared_ptr<plat::UserDefaults> m_store;
    std::atomic<int> m_unitSystem { -1 };
    std::atomic<int> m_temperatureUnit { 0 };
    std::atomic<int> m_windSpeedUnit { 0 };
    std::atomic<int> m_pressureUnit { 0 };
    std::atomic<int> m_precipitationUnitSystem { 0 };
    std::atomic<int> m_windDirectionUnit { 0 };
};
