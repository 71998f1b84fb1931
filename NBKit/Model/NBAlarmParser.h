#pragma once

#include "NBKit/Model/NBJsonParser.h"
#include "NBKit/Model/NBAlarm.h"
#include "NBKit/Model/NBWeatherMeasurementsParser.h"
#include "NBKit/Model/NBAlarmTypeParser.h"

/// Reads one element of a day's "Alarms".
class NBAlarmParser : public NBJsonParser<NBAlarm> {
public:
    std::optional<NBAlarm> parseFromDictionary(const nlohmann::json* dictionary) override;
    /// The record of one JSON object; an absent object gives a record with empty fields.
    NBAlarm parseRecord(const nlohmann::json* dictionary);

    NBWeatherMeasurementsParser& weatherAttributeParser() { return m_weatherAttributeParser; }
    NBAlarmTypeParser& alarmTypeParser() { return m_alarmTypeParser; }

private:
    NBWeatherMeasurementsParser m_weatherAttributeParser;
    NBAlarmTypeParser m_alarmTypeParser;
};
