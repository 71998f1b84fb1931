#pragma once

#include "NBKit/Model/NBJsonParser.h"
#include "NBKit/Model/NBDailyAlarm.h"
#include "NBKit/Model/NBAlarmParser.h"

/// Reads one element of the alarms answer (an array of days).
class NBDailyAlarmParser : public NBJsonParser<NBDailyAlarm> {
public:
    std::optional<NBDailyAlarm> parseFromDictionary(const nlohmann::json* dictionary) override;
    /// The record of one JSON object; an absent object gives a record with empty fields.
    NBDailyAlarm parseRecord(const nlohmann::json* dictionary);

    NBAlarmParser& alarmParser() { return m_alarmParser; }

private:
    NBAlarmParser m_alarmParser;
};
