/*
 * Picks, for each day of an hour list, the hours with the highest and lowest temperature and
 * Thermara temperature, and folds their values into overall limits that span the days. The
 * constructor does all the searching, and the getters afterwards only look up the stored hours or
 * limits. The day maps hold hours rather than numbers, so a day's value is converted to the user's
 * unit when it is asked for, while the overall limits are converted once, during construction. The
 * getters that depend on the extremes type choose between these results and the fixed
 * precipitation scale.
 */
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastExtremes.h"

#include "NBKit/Model/NBConditions.h"

#include <algorithm>

namespace {

// A missing measurement reads as 0.
float rawTemperature(const NBConditions& hour) { return static_cast<float>(hour.temperatureMeasurement().value().value_or(0)); }
float rawThermara(const NBConditions& hour) { return static_cast<float>(hour.thermaraTemperatureMeasurement().value().value_or(0)); }

float userTemperature(const NBConditions& hour)
{
    return static_cast<float>(hour.temperatureMeasurement().nb_measurementForCurrentUnitPreference().value().value_or(0));
}

float userThermara(const NBConditions& hour)
{
    return static_cast<float>(hour.thermaraTemperatureMeasurement().nb_measurementForCurrentUnitPreference().value().value_or(0));
}

}

// Each day is walked twice because the hour with the extreme temperature need not be the one with
// the extreme Thermara value. An empty day adds no map entry but still uses up its index, so later
// days keep their numbers.
NBHourlyForecastExtremes::NBHourlyForecastExtremes(const Days& days)
{
    for (std::size_t day = 0; day < days.size(); ++day) {
        findExtremes(days[day], day, Quantity::Temperature);
        findExtremes(days[day], day, Quantity::Thermara);
    }
}

NBHourlyForecastExtremes::Hour NBHourlyForecastExtremes::find(const DayMap& map, std::size_t day)
{
    // A lookup with find leaves the map unchanged, so a day without an entry gives null and does
    // not gain an empty one.
    auto it = map.find(day);
    return it == map.end() ? nullptr : it->second;
}

// One walk over a day: `decides` picks the extreme; the other quantity breaks ties (a later hour
// of equal value wins only when it feels strictly colder for the minimum, warmer for the maximum).
// The hours are compared as the records give them; only the values that leave are converted.
void NBHourlyForecastExtremes::findExtremes(const std::vector<Hour>& hours, std::size_t day, Quantity decides)
{
    // The two quantities swap roles here, which lets one loop serve both. For hours of 10 (feels
    // 8), 10 (feels 6) and 12, the temperature walk picks the second hour as minimum and the third
    // as maximum.
    auto primary = decides == Quantity::Temperature ? rawTemperature : rawThermara;
    auto tieBreak = decides == Quantity::Temperature ? rawThermara : rawTemperature;
    // Both limits start far beyond real readings, so the first non-null hour replaces them.
    float minimum = 2147483648.0f;
    float maximum = -2147483648.0f;
    Hour minimumHour;
    Hour maximumHour;
    for (const auto& hour : hours) {
        if (!hour)
            continue;
        float value = primary(*hour);
        if (value < minimum) {
            minimum = value;
            // The null check keeps the tie-break from dereferencing an hour before one has been
            // chosen.
            minimumHour = hour;
        } else if (value == minimum && minimumHour && tieBreak(*hour) < tieBreak(*minimumHour)) {
            minimumHour = hour;
        }
        // This is a separate test, not an else of the minimum's, because the first hour has to
        // become both minimum and maximum.
        if (value > maximum) {
            maximum = value;
            maximumHour = hour;
        } else if (value == maximum && maximumHour && tieBreak(*hour) > tieBreak(*maximumHour)) {
            maximumHour = hour;
        }
    }
    auto& minMap = decides == Quantity::Temperature ? m_minTemperatureForDay : m_minThermaraForDay;
    auto& maxMap = decides == Quantity::Temperature ? m_maxTemperatureForDay : m_maxThermaraForDay;
    auto& overalMin = decides == Quantity::Temperature ? m_overalMinTemperature : m_overalMinThermara;
    auto& overalMax = decides == Quantity::Temperature ? m_overalMaxTemperature : m_overalMaxThermara;
    auto toUser = decides == Quantity::Temperature ? userTemperature : userThermara;
    // No hour was chosen if the list was empty or held only null entries; the day then stays out
    // of the maps and the overall limits keep their values.
    if (minimumHour) {
        minMap[day] = minimumHour;
        overalMin = std::min(overalMin, toUser(*minimumHour));
    }
    if (maximumHour) {
        maxMap[day] = maximumHour;
        overalMax = std::max(overalMax, toUser(*maximumHour));
    }
}

float NBHourlyForecastExtremes::maxTemperatureValueForDay(std::size_t day) const
{
    auto hour = maxTemperatureForDay(day);
    return hour ? userTemperature(*hour) : 0;
}

float NBHourlyForecastExtremes::minTemperatureValueForDay(std::size_t day) const
{
    auto hour = minTemperatureForDay(day);
    return hour ? userTemperature(*hour) : 0;
}

float NBHourlyForecastExtremes::maxThermaraValueForDay(std::size_t day) const
{
    auto hour = maxThermaraForDay(day);
    return hour ? userThermara(*hour) : 0;
}

float NBHourlyForecastExtremes::minThermaraValueForDay(std::size_t day) const
{
    auto hour = minThermaraForDay(day);
    return hour ? userThermara(*hour) : 0;
}

NBHourlyForecastExtremes::Hour NBHourlyForecastExtremes::maxConditionForExtremesTypeForDay(std::size_t day) const
{
    switch (m_extremesType) {
    case Temperature:
        return maxTemperatureForDay(day);
    case Thermara:
        return maxThermaraForDay(day);
    // The type is a plain integer, so every value other than Temperature and Thermara lands here,
    // not just Precipitation.
    default:
        return nullptr;
    }
}

NBHourlyForecastExtremes::Hour NBHourlyForecastExtremes::minConditionForExtremesTypeForDay(std::size_t day) const
{
    switch (m_extremesType) {
    case Temperature:
        return minTemperatureForDay(day);
    case Thermara:
        return minThermaraForDay(day);
    default:
        return nullptr;
    }
}

float NBHourlyForecastExtremes::maxValueForExtremesTypeForDay(std::size_t day) const
{
    switch (m_extremesType) {
    case Temperature:
        return maxTemperatureValueForDay(day);
    case Thermara:
        return maxThermaraValueForDay(day);
    default:
        // Precipitation ignores the day: the scale's fixed end is returned even for a day without
        // hours.
        return static_cast<float>(m_overalMaxPrecipitation);
    }
}

float NBHourlyForecastExtremes::minValueForExtremesTypeForDay(std::size_t day) const
{
    switch (m_extremesType) {
    case Temperature:
        return minTemperatureValueForDay(day);
    case Thermara:
        return minThermaraValueForDay(day);
    default:
        return static_cast<float>(m_overalMinPrecipitation);
    }
}

float NBHourlyForecastExtremes::overalMaxValueForExtremesType() const
{
    switch (m_extremesType) {
    case Temperature:
        return m_overalMaxTemperature;
    case Thermara:
        return m_overalMaxThermara;
    default:
        return static_cast<float>(m_overalMaxPrecipitation);
    }
}

float NBHourlyForecastExtremes::overalSpreadForExtremesType() const
{
    switch (m_extremesType) {
    case Temperature:
        // If no day had hours this is -2^31 - 2^31, a negative spread, which barHeight answers
        // with a height of 0.
        return m_overalMaxTemperature - m_overalMinTemperature;
    case Thermara:
        return m_overalMaxThermara - m_overalMinThermara;
    default:
        return static_cast<float>(m_overalMaxPrecipitation - m_overalMinPrecipitation);
    }
}
