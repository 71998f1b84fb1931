/*
 * Turns one JSON object into a pressure tendency, with parseFromDictionary wrapping the result of
 * parseRecord, so the returned optional has a value even when no key was found.
 */
#include "NBKit/Model/NBPressureTendencyParser.h"

#include "NBKit/Model/NBTypesafeExtraction.h"

#include <nlohmann/json.hpp>

std::optional<NBPressureTendency> NBPressureTendencyParser::parseFromDictionary(const nlohmann::json* dictionary)
{
    return parseRecord(dictionary);
}

NBPressureTendency NBPressureTendencyParser::parseRecord(const nlohmann::json* dictionary)
{
    NBPressureTendency record;
    // The setter runs when a string was found; otherwise the field keeps its default.
    if (const std::string* text = nb_stringObjectForKey(dictionary, "LocalizedText"))
        record.setLocalizedText(*text);
    if (const std::string* text = nb_stringObjectForKey(dictionary, "Code"))
        record.setPressureTendencyCode(*text);
    return record;
}
