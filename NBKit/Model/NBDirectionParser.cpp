/*
 * Builds a wind direction from a JSON object with a number and two texts.
 */
#include "NBKit/Model/NBDirectionParser.h"

#include "NBKit/Model/NBTypesafeExtraction.h"

#include <nlohmann/json.hpp>

std::optional<NBDirection> NBDirectionParser::parseFromDictionary(const nlohmann::json* dictionary)
{
    return parseRecord(dictionary);
}

NBDirection NBDirectionParser::parseRecord(const nlohmann::json* dictionary)
{
    NBDirection record;
    record.setDegrees(nb_integerValueForKey(dictionary, "Degrees"));
    // The accessor gives null for a missing or non-string member, and the field then keeps its
    // initial none instead of becoming an empty text.
    if (const std::string* text = nb_stringObjectForKey(dictionary, "Localized"))
        record.setLocalizedText(*text);
    if (const std::string* text = nb_stringObjectForKey(dictionary, "English"))
        record.setEnglish(*text);
    return record;
}
