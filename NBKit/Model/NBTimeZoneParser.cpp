/*
 * Builds a time zone record from JSON, keeping the offset as a number of hours that
 * nb_makeNSTimeZone later converts.
 */
#include "NBKit/Model/NBTimeZoneParser.h"

#include "NBKit/Model/NBTypesafeExtraction.h"

#include <nlohmann/json.hpp>

std::optional<NBTimeZone> NBTimeZoneParser::parseFromDictionary(const nlohmann::json* dictionary)
{
    return parseRecord(dictionary);
}

NBTimeZone NBTimeZoneParser::parseRecord(const nlohmann::json* dictionary)
{
    NBTimeZone record;
    record.setTimeZoneCode(nb_optionalStringForKey(dictionary, "Code"));
    record.setName(nb_optionalStringForKey(dictionary, "Name"));
    record.setGmtOffset(nb_numberObjectForKey(dictionary, "GmtOffset"));
    // A plain flag with no absent state, unlike the optional fields around it.
    record.setDayLightSaving(nb_boolValueForKey(dictionary, "IsDaylightSaving"));
    record.setNextOffsetChange(nb_optionalStringForKey(dictionary, "NextOffsetChange"));
    return record;
}
