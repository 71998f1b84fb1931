/*
 * Builds the whole minute forecast from the answer object, leaving the elements of both lists to
 * the summary and minute parsers.
 */
#include "NBKit/Model/NBPrecipioParser.h"

#include "NBKit/Model/NBTypesafeExtraction.h"

#include <nlohmann/json.hpp>

std::optional<NBPrecipioForecast> NBPrecipioParser::parseFromDictionary(const nlohmann::json* dictionary)
{
    return parseRecord(dictionary);
}

NBPrecipioForecast NBPrecipioParser::parseRecord(const nlohmann::json* dictionary)
{
    NBPrecipioForecast record;
    // The phrase sits one level down, inside "Summary", which is a different key from the
    // "Summaries" list read next.
    record.setPhrase(nb_optionalStringForKey(nb_dictionaryObjectForKey(dictionary, "Summary"), "Phrase"));
    record.setSummaries(m_summaryParser.parseFromArray(nb_arrayObjectForKey(dictionary, "Summaries")));
    record.setIntervals(m_minuteParser.parseFromArray(nb_arrayObjectForKey(dictionary, "Intervals")));
    return record;
}
