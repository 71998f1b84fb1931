/*
 * Combines an alarm type code with three sets of measurements: value, day and night. The sets are
 * held by value, so each exists even when nothing was read into it, and a reference from a getter
 * lasts only as long as the alarm.
 */
#pragma once

#include "NBKit/Model/NBWeatherMeasurements.h"
#include "NBKit/Model/NBRecordFields.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

/// One weather alarm of a day.
class NBAlarm {
public:
    static constexpr const char* ClassName = "NBAlarm";

    /// 0 ice, 1 rain, 2 snow, 3 wind, 4 wind gusts, 5 thunderstorm, 6 other.
    int alarmType() const { return m_alarmType; }
    // Stores whatever integer it is given; the 0 to 6 range is not enforced here.
    void setAlarmType(int value) { m_alarmType = value; }
    const NBWeatherMeasurements& value() const { return m_value; }
    void setValue(NBWeatherMeasurements value) { m_value = std::move(value); }
    const NBWeatherMeasurements& day() const { return m_day; }
    void setDay(NBWeatherMeasurements value) { m_day = std::move(value); }
    const NBWeatherMeasurements& night() const { return m_night; }
    void setNight(NBWeatherMeasurements value) { m_night = std::move(value); }

    bool operator==(const NBAlarm&) const = default;
    std::size_t hash() const;
    /// A one-line text for logging.
    std::string description() const;
    void encode(plat::KeyedArchiver& archiver) const;
    static NBAlarm decode(const plat::KeyedUnarchiver& unarchiver);

private:
    // A default record therefore reads as ice; "other" is 6 and has to be set explicitly.
    int m_alarmType { 0 };
    NBWeatherMeasurements m_value;
    NBWeatherMeasurements m_day;
    NBWeatherMeasurements m_night;
};
