/*
 * Fills a sun from JSON, reading date and epoch number from separate keys, so either can be
 * present without the other.
 */
#include "NBKit/Model/NBSunParser.h"

#include "NBKit/Model/NBTypesafeExtraction.h"

#include <nlohmann/json.hpp>

std::optional<NBSun> NBSunParser::parseFromDictionary(const nlohmann::json* dictionary)
{
    return parseRecord(dictionary);
}

NBSun NBSunParser::parseRecord(const nlohmann::json* dictionary)
{
    NBSun record;
    // The text goes through dateFromApi, while the epoch number is stored as read.
    record.setRise(dateFromApi(nb_stringObjectForKey(dictionary, "Rise")));
    record.setEpochRise(nb_numberObjectForKey(dictionary, "EpochRise"));
    record.setSet(dateFromApi(nb_stringObjectForKey(dictionary, "Set")));
    record.setEpochSet(nb_numberObjectForKey(dictionary, "EpochSet"));
    return record;
}
