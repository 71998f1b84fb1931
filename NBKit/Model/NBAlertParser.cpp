/*
 * Reads one alert object into an NBAlert. Plain values are copied key by key, the descriptions
 * come from a nested object, and the list of areas is delegated to the member parser.
 */
#include "NBKit/Model/NBAlertParser.h"

#include "NBKit/Model/NBTypesafeExtraction.h"

#include <nlohmann/json.hpp>

std::optional<NBAlert> NBAlertParser::parseFromDictionary(const nlohmann::json* dictionary)
{
    return parseRecord(dictionary);
}

NBAlert NBAlertParser::parseRecord(const nlohmann::json* dictionary)
{
    NBAlert record;
    record.setCountryCode(nb_optionalStringForKey(dictionary, "CountryCode"));
    record.setAlertId(nb_numberValueForKey(dictionary, "AlertID"));
    // Both language variants are kept; the choice between them is left to
    // NBAlert::preferredDescription.
    const nlohmann::json* description = nb_dictionaryObjectForKey(dictionary, "Description");
    record.setLocalizedDescription(nb_optionalStringForKey(description, "Localized"));
    record.setEnglishDescription(nb_optionalStringForKey(description, "English"));
    record.setPriority(nb_integerValueForKey(dictionary, "Priority"));
    record.setType(nb_optionalStringForKey(dictionary, "Type"));
    record.setSource(nb_optionalStringForKey(dictionary, "Source"));
    record.setMobileLink(nb_optionalStringForKey(dictionary, "MobileLink"));
    record.setLink(nb_optionalStringForKey(dictionary, "Link"));
    // NBAffectedAreaParser declares no array method itself; this one is inherited from its
    // NBJsonParser base.
    record.setAffectedAreas(m_affectedAreaParser.parseFromArray(nb_arrayObjectForKey(dictionary, "Area")));
    return record;
}
