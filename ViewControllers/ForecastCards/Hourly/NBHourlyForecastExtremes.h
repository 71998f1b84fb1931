#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class NBConditions;

/// The extremes of the hourly card's hour list: per day the hour with the highest and the lowest
/// temperature and Thermara temperature, across all days the highest and lowest values, and a
/// fixed 0...100 per cent scale for precipitation. The bar graph scales its bars from the overall
/// maximum and spread of the charted quantity (`extremesType`).
///
/// Made once per hour list (off the main thread); afterwards only `extremesType` changes, on the
/// main thread. Keeps the chosen hours alive.
class NBHourlyForecastExtremes {
public:
    using Hour = std::shared_ptr<const NBConditions>;
    using Days = std::vector<std::vector<Hour>>;

    enum ExtremesType : std::uint32_t { Temperature = 0, Thermara = 1, Precipitation = 2 };

    /// `days` are day arrays in order; day numbers are their indexes (empty days count).
    explicit NBHourlyForecastExtremes(const Days& days);

    std::uint32_t extremesType() const { return m_extremesType; }
    void setExtremesType(std::uint32_t type) { m_extremesType = type; }

    /// Overall values in the user's temperature unit; ±2^31 while no day had hours.
    float overalMaxTemperature() const { return m_overalMaxTemperature; }
    float overalMinTemperature() const { return m_overalMinTemperature; }
    float overalMaxThermara() const { return m_overalMaxThermara; }
    float overalMinThermara() const { return m_overalMinThermara; }
    std::int32_t overalMaxPrecipitation() const { return m_overalMaxPrecipitation; }
    std::int32_t overalMinPrecipitation() const { return m_overalMinPrecipitation; }

    /// The hour holding the day's extreme; null for a day without hours.
    Hour maxTemperatureForDay(std::size_t day) const { return find(m_maxTemperatureForDay, day); }
    Hour minTemperatureForDay(std::size_t day) const { return find(m_minTemperatureForDay, day); }
    Hour maxThermaraForDay(std::size_t day) const { return find(m_maxThermaraForDay, day); }
    Hour minThermaraForDay(std::size_t day) const { return find(m_minThermaraForDay, day); }

    /// The day's extreme value in the user's unit; 0 for a day without hours.
    float maxTemperatureValueForDay(std::size_t day) const;
    float minTemperatureValueForDay(std::size_t day) const;
    float maxThermaraValueForDay(std::size_t day) const;
    float minThermaraValueForDay(std::size_t day) const;

    /// The current type's extreme hour; null for precipitation.
    Hour maxConditionForExtremesTypeForDay(std::size_t day) const;
    Hour minConditionForExtremesTypeForDay(std::size_t day) const;
    float maxValueForExtremesTypeForDay(std::size_t day) const;
    float minValueForExtremesTypeForDay(std::size_t day) const;

    /// What the bar graph scales by: the current type's overall maximum and max − min.
    float overalMaxValueForExtremesType() const;
    float overalSpreadForExtremesType() const;

private:
    using DayMap = std::map<std::size_t, Hour>;
    enum class Quantity { Temperature, Thermara };

    static Hour find(const DayMap& map, std::size_t day);
    void findExtremes(const std::vector<Hour>& hours, std::size_t day, Quantity decides);

    std::uint32_t m_extremesType { Temperature };
    float m_overalMaxTemperature { -2147483648.0f };
    float m_overalMinTemperature { 2147483648.0f };
    float m_overalMaxThermara { -2147483648.0f };
    float m_overalMinThermara { 2147483648.0f };
    std::int32_t m_overalMaxPrecipitation { 100 };
    std::int32_t m_overalMinPrecipitation { 0 };
    DayMap m_maxTemperatureForDay;
    DayMap m_minTemperatureForDay;
    DayMap m_maxThermaraForDay;
    DayMap m_minThermaraForDay;
};
