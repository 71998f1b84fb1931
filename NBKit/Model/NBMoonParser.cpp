/*
 * Fills a moon record from one JSON object, sending the time strings through the date conversion
 * and the other fields through typed lookups.
 */
#include "NBKit/Model/NBMoonParser.h"

#include "NBKit/Model/NBTypesafeExtraction.h"

#include <nlohmann/json.hpp>

std::optional<NBMoon> NBMoonParser::parseFromDictionary(const nlohmann::json* dictionary)
{
    return parseRecord(dictionary);
}

// The date and epoch forms of each time are read independently, so one can be present without the
// other.
NBMoon NBMoonParser::parseRecord(const nlohmann::json* dictionary)
{
    NBMoon record;
    record.setRise(dateFromApi(nb_stringObjectForKey(dictionary, "Rise")));
    record.setEpochRise(nb_numberObjectForKey(dictionary, "EpochRise"));
    record.setSet(dateFromApi(nb_stringObjectForKey(dictionary, "Set")));
    record.setEpochSet(nb_numberObjectForKey(dictionary, "EpochSet"));
    record.setPhaseCode(nb_optionalStringForKey(dictionary, "Phase"));
    record.setAge(nb_integerValueForKey(dictionary, "Age"));
    return record;
}
