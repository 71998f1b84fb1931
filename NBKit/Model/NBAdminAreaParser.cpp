/*
 * Copies the fields of one administrative-area JSON object into an NBAdminArea, key by key. Both
 * entry points run the same code; the optional one just wraps the result.
 */
#include "NBKit/Model/NBAdminAreaParser.h"

#include "NBKit/Model/NBTypesafeExtraction.h"

#include <nlohmann/json.hpp>

std::optional<NBAdminArea> NBAdminAreaParser::parseFromDictionary(const nlohmann::json* dictionary)
{
    // The optional is engaged even for a null pointer, so a caller cannot use it to detect a
    // missing object.
    return parseRecord(dictionary);
}

NBAdminArea NBAdminAreaParser::parseRecord(const nlohmann::json* dictionary)
{
    NBAdminArea record;
    record.setAdminAreaId(nb_optionalStringForKey(dictionary, "ID"));
    record.setLocalizedName(nb_optionalStringForKey(dictionary, "LocalizedName"));
    record.setEnglishName(nb_optionalStringForKey(dictionary, "EnglishName"));
    record.setLevel(nb_integerValueForKey(dictionary, "Level"));
    record.setLocalizedType(nb_optionalStringForKey(dictionary, "LocalizedType"));
    record.setEnglishType(nb_optionalStringForKey(dictionary, "EnglishType"));
    record.setCountryId(nb_optionalStringForKey(dictionary, "CountryID"));
    return record;
}
