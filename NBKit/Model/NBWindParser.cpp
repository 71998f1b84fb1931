/*
 * Builds a wind record from one JSON object by handing its two members to the member parsers.
 * Whether the speed was a pair or a single measurement is judged from the parsed values, not from
 * the shape of the JSON.
 */
#include "NBKit/Model/NBWindParser.h"

#include "NBKit/Model/NBTypesafeExtraction.h"
#include "NBKit/Model/NBUnitPreferences.h"

#include <nlohmann/json.hpp>

std::optional<NBWind> NBWindParser::parseFromDictionary(const nlohmann::json* dictionary)
{
    return parseRecord(dictionary);
}

NBWind NBWindParser::parseRecord(const nlohmann::json* dictionary)
{
    NBWind record;
    record.setDirection(m_directionParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "Direction")));
    const nlohmann::json* speed = nb_dictionaryObjectForKey(dictionary, "Speed");
    NBWeatherMeasurements measurements = m_weatherMeasurementsParser.parseRecord(speed);
    // One side with a value is enough to keep the pair as parsed; the same object is read again as
    // a single measurement when both sides lack one.
    if (!measurements.metric().value() && !measurements.imperial().value()) {
        // Answers requested in one unit system carry a single measurement: keep it on that side.
        NBMeasurement single = m_measurementParser.parseRecord(speed);
        if (NBUnitPreferences::sharedPreferences()->unitSystem() == 1)
            measurements.setMetric(std::move(single));
        else
            measurements.setImperial(std::move(single));
    }
    record.setSpeed(std::move(measurements));
    return record;
}
