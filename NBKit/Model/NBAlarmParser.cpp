/*
 * Builds an NBAlarm from one JSON object by handing the type text and three nested objects to its
 * member parsers.
 */
#include "NBKit/Model/NBAlarmParser.h"

#include "NBKit/Model/NBTypesafeExtraction.h"

#include <nlohmann/json.hpp>

std::optional<NBAlarm> NBAlarmParser::parseFromDictionary(const nlohmann::json* dictionary)
{
    return parseRecord(dictionary);
}

NBAlarm NBAlarmParser::parseRecord(const nlohmann::json* dictionary)
{
    NBAlarm record;
    record.setAlarmType(m_alarmTypeParser.parseFromString(nb_stringObjectForKey(dictionary, "AlarmType")));
    // One parser instance serves the three nested objects in turn; each call returns a separate
    // record that goes into the alarm.
    record.setValue(m_weatherAttributeParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "Value")));
    record.setDay(m_weatherAttributeParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "Day")));
    record.setNight(m_weatherAttributeParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "Night")));
    return record;
}
