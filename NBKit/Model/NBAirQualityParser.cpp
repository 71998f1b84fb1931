/*
 * Maps one JSON entry to an NBAirQuality by copying five keys, with no range check of its own.
 */
#include "NBKit/Model/NBAirQualityParser.h"

#include "NBKit/Model/NBTypesafeExtraction.h"

#include <nlohmann/json.hpp>

std::optional<NBAirQuality> NBAirQualityParser::parseFromDictionary(const nlohmann::json* dictionary)
{
    // An engaged optional comes back whatever the dictionary holds, so a missing entry has to be
    // judged from the fields.
    return parseRecord(dictionary);
}

NBAirQuality NBAirQualityParser::parseRecord(const nlohmann::json* dictionary)
{
    NBAirQuality record;
    record.setName(nb_optionalStringForKey(dictionary, "Name"));
    record.setAirQualityValue(nb_integerValueForKey(dictionary, "Value"));
    record.setCategory(nb_optionalStringForKey(dictionary, "Category"));
    record.setCategoryValue(nb_integerValueForKey(dictionary, "CategoryValue"));
    record.setType(nb_optionalStringForKey(dictionary, "Type"));
    return record;
}
