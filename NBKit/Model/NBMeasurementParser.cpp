/*
 * Builds a measurement from one JSON object, settling its unit code from both the unit text and
 * the numeric code.
 */
#include "NBKit/Model/NBMeasurementParser.h"

#include "NBKit/Model/NBTypesafeExtraction.h"

#include <nlohmann/json.hpp>

std::optional<NBMeasurement> NBMeasurementParser::parseFromDictionary(const nlohmann::json* dictionary)
{
    return parseRecord(dictionary);
}

NBMeasurement NBMeasurementParser::parseRecord(const nlohmann::json* dictionary)
{
    NBMeasurement record;
    record.setValue(nb_numberObjectForKey(dictionary, "Value"));
    // The pointer is null when there is no such string, hence the test before it is dereferenced
    // below.
    const std::string* unit = nb_stringObjectForKey(dictionary, "Unit");
    record.setUnitType(m_unitTypeParser.parseFromString(unit, nb_integerValueForKey(dictionary, "UnitType")));
    if (unit)
        record.setUnit(*unit);
    return record;
}
