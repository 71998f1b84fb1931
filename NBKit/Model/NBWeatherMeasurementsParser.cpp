/*
 * Builds a two-sided record from the "Metric" and "Imperial" members of a JSON object.
 */
#include "NBKit/Model/NBWeatherMeasurementsParser.h"

#include "NBKit/Model/NBTypesafeExtraction.h"

#include <nlohmann/json.hpp>

std::optional<NBWeatherMeasurements> NBWeatherMeasurementsParser::parseFromDictionary(const nlohmann::json* dictionary)
{
    // The optional holds a record even for a null dictionary, so callers cannot use it to detect
    // missing input.
    return parseRecord(dictionary);
}

NBWeatherMeasurements NBWeatherMeasurementsParser::parseRecord(const nlohmann::json* dictionary)
{
    NBWeatherMeasurements record;
    // A side that is missing or not an object reaches the measurement parser as a null pointer.
    record.setMetric(m_measurementParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "Metric")));
    record.setImperial(m_measurementParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "Imperial")));
    return record;
}
