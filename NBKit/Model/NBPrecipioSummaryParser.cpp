/*
 * Copies one JSON span into an NBPrecipioSummary, key by key, with no check that the three minute
 * values fit together.
 */
#include "NBKit/Model/NBPrecipioSummaryParser.h"

#include "NBKit/Model/NBTypesafeExtraction.h"

#include <nlohmann/json.hpp>

std::optional<NBPrecipioSummary> NBPrecipioSummaryParser::parseFromDictionary(const nlohmann::json* dictionary)
{
    // The result is never std::nullopt, because parseRecord returns a record by value in every
    // case.
    return parseRecord(dictionary);
}

NBPrecipioSummary NBPrecipioSummaryParser::parseRecord(const nlohmann::json* dictionary)
{
    NBPrecipioSummary record;
    record.setCountMinute(nb_integerValueForKey(dictionary, "CountMinute"));
    record.setStartMinute(nb_integerValueForKey(dictionary, "StartMinute"));
    record.setEndMinute(nb_integerValueForKey(dictionary, "EndMinute"));
    record.setMinuteText(nb_optionalStringForKey(dictionary, "MinuteText"));
    record.setMinutesText(nb_optionalStringForKey(dictionary, "MinutesText"));
    return record;
}
