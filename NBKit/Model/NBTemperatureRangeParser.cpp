/*
 * Builds a temperature range by passing the "Minimum" and "Maximum" sub-objects to one shared
 * measurement parser.
 */
#include "NBKit/Model/NBTemperatureRangeParser.h"

#include "NBKit/Model/NBTypesafeExtraction.h"

#include <nlohmann/json.hpp>

std::optional<NBTemperatureRange> NBTemperatureRangeParser::parseFromDictionary(const nlohmann::json* dictionary)
{
    return parseRecord(dictionary);
}

NBTemperatureRange NBTemperatureRangeParser::parseRecord(const nlohmann::json* dictionary)
{
    NBTemperatureRange record;
    // The same parser member serves both ends, so adjusting it through weatherUnitParser() affects
    // both.
    record.setMinimum(m_weatherUnitParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "Minimum")));
    record.setMaximum(m_weatherUnitParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "Maximum")));
    return record;
}
