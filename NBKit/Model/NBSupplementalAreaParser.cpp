/*
 * Builds an area from JSON, with parseFromDictionary returning the record of parseRecord in an
 * optional that has a value.
 */
#include "NBKit/Model/NBSupplementalAreaParser.h"

#include "NBKit/Model/NBTypesafeExtraction.h"

#include <nlohmann/json.hpp>

std::optional<NBSupplementalArea> NBSupplementalAreaParser::parseFromDictionary(const nlohmann::json* dictionary)
{
    return parseRecord(dictionary);
}

NBSupplementalArea NBSupplementalAreaParser::parseRecord(const nlohmann::json* dictionary)
{
    NBSupplementalArea record;
    // Read as a plain integer, so the record cannot show whether the key was there.
    record.setLevel(nb_integerValueForKey(dictionary, "Level"));
    record.setLocalizedName(nb_optionalStringForKey(dictionary, "LocalizedName"));
    record.setEnglishName(nb_optionalStringForKey(dictionary, "EnglishName"));
    return record;
}
