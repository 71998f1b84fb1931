/*
 * Small builders for the model objects that hourly forecast tests work with, plus a guard for the
 * user's unit preference. forecastHour passes both of its temperatures through degrees, so one
 * unit type holds for the whole hour. ScopedUnitSystem changes the shared preferences object, so
 * it has to stay in scope for as long as the test reads units.
 */
#pragma once

#include "NBKit/Model/NBCurrentConditions.h"
#include "NBKit/Model/NBHourlyForecast.h"
#include "NBKit/Model/NBMeasurement.h"
#include "NBKit/Model/NBUnitPreferences.h"
#include "Platform/Foundation/TimeZone.h"
#include "tests/ViewControllers/ForecastCards/NBForecastCardsTestSupport.h"

#include <memory>
#include <optional>
#include <string>

namespace veldrin::test::hourly {

constexpr int Celsius = 17;
constexpr int Fahrenheit = 18;

using veldrin::test::at;

/// Midnight starting 8 December 2014, UTC.
inline constexpr double dec8 = 1417996800;

// Any unit type other than Celsius is labelled "F", so pass one of the two constants above.
inline NBMeasurement degrees(double value, int unitType = Celsius)
{
    return NBMeasurement::measurementWithValue(value, unitType, unitType == Celsius ? "C" : "F");
}

// Temperatures left out become a measurement of 0 degrees, not a missing value.
inline NBHourlyForecast forecastHour(plat::Date time, double temperature = 0, double thermara = 0, int unitType = Celsius,
    plat::TimeZone zone = plat::TimeZone::gmt())
{
    NBHourlyForecast hour;
    hour.setDateTime(time);
    hour.setTimeZone(zone);
    hour.setTemperature(degrees(temperature, unitType));
    hour.setThermaraTemperature(degrees(thermara, unitType));
    return hour;
}

/// An observation as the service sends it, e.g. "2014-12-08T10:53:00+00:00".
inline NBCurrentConditions observedHour(const std::string& localObservationDateTime)
{
    NBCurrentConditions hour;
    hour.setLocalObservationDateTime(localObservationDateTime);
    return hour;
}

/// Sets the user's unit system for one test and puts the previous one back.
class ScopedUnitSystem {
public:
    explicit ScopedUnitSystem(int system)
    {
        auto preferences = NBUnitPreferences::sharedPreferences();
        // -1 records that no system had been chosen, and the destructor then writes that -1 back.
        m_previous = preferences->unitSystemHasBeenSet() ? preferences->unitSystem() : -1;
        preferences->setUnitSystem(system);
    }
    ~ScopedUnitSystem() { NBUnitPreferences::sharedPreferences()->setUnitSystem(m_previous); }
    // A copy would restore the old system a second time, possibly while the test still needs the
    // new one.
    ScopedUnitSystem(const ScopedUnitSystem&) = delete;
    ScopedUnitSystem& operator=(const ScopedUnitSystem&) = delete;

private:
    int m_previous { -1 };
};

}
