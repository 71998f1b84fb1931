/*
 * Builds a position record from a JSON object, handing the nested "Elevation" object to a member
 * parser.
 */
#include "NBKit/Model/NBGeoPositionParser.h"

#include "NBKit/Model/NBTypesafeExtraction.h"

#include <nlohmann/json.hpp>

std::optional<NBGeoPosition> NBGeoPositionParser::parseFromDictionary(const nlohmann::json* dictionary)
{
    // The result always holds a record, even for a null dictionary, as parseRecord has no way to
    // signal failure.
    return parseRecord(dictionary);
}

NBGeoPosition NBGeoPositionParser::parseRecord(const nlohmann::json* dictionary)
{
    NBGeoPosition record;
    record.setLatitude(nb_numberObjectForKey(dictionary, "Latitude"));
    record.setLongitude(nb_numberObjectForKey(dictionary, "Longitude"));
    record.setElevation(m_weatherAttributeParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "Elevation")));
    return record;
}
