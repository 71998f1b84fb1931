/*
 * Builds a source record from a JSON object, reading its data type and provider name as optional
 * strings.
 */
#include "NBKit/Model/NBSourceParser.h"

#include "NBKit/Model/NBTypesafeExtraction.h"

#include <nlohmann/json.hpp>

std::optional<NBSource> NBSourceParser::parseFromDictionary(const nlohmann::json* dictionary)
{
    return parseRecord(dictionary);
}

NBSource NBSourceParser::parseRecord(const nlohmann::json* dictionary)
{
    NBSource record;
    // The JSON key "Source" below fills sourceName; the archive uses different key names.
    record.setDataType(nb_optionalStringForKey(dictionary, "DataType"));
    record.setSourceName(nb_optionalStringForKey(dictionary, "Source"));
    return record;
}
