/*
 * Builds one day's alarm record from a JSON object, reading the plain members by key and handing
 * the nested array to the alarm parser.
 */
#include "NBKit/Model/NBDailyAlarmParser.h"

#include "NBKit/Model/NBTypesafeExtraction.h"

#include <nlohmann/json.hpp>

std::optional<NBDailyAlarm> NBDailyAlarmParser::parseFromDictionary(const nlohmann::json* dictionary)
{
    return parseRecord(dictionary);
}

NBDailyAlarm NBDailyAlarmParser::parseRecord(const nlohmann::json* dictionary)
{
    NBDailyAlarm record;
    record.setDate(dateFromApi(nb_stringObjectForKey(dictionary, "Date")));
    record.setEpochDate(nb_numberValueForKey(dictionary, "EpochDate"));
    record.setMobileLink(nb_optionalStringForKey(dictionary, "MobileLink"));
    record.setLink(nb_optionalStringForKey(dictionary, "Link"));
    // A missing "Alarms" member reaches parseFromArray as null and gives an empty list, so the day
    // itself is kept.
    record.setAlarms(m_alarmParser.parseFromArray(nb_arrayObjectForKey(dictionary, "Alarms")));
    return record;
}
