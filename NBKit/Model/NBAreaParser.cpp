/*
 * Copies the three texts of one JSON object into an area record; `parseFromDictionary` only wraps
 * `parseRecord`, so its result holds a record even when the object is absent.
 */
#include "NBKit/Model/NBAreaParser.h"

#include "NBKit/Model/NBTypesafeExtraction.h"

#include <nlohmann/json.hpp>

std::optional<NBArea> NBAreaParser::parseFromDictionary(const nlohmann::json* dictionary)
{
    return parseRecord(dictionary);
}

NBArea NBAreaParser::parseRecord(const nlohmann::json* dictionary)
{
    NBArea record;
    record.setAreaId(nb_optionalStringForKey(dictionary, "ID"));
    record.setEnglishName(nb_optionalStringForKey(dictionary, "EnglishName"));
    record.setLocalizedName(nb_optionalStringForKey(dictionary, "LocalizedName"));
    return record;
}
