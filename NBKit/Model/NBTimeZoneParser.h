#pragma once

#include "NBKit/Model/NBJsonParser.h"
#include "NBKit/Model/NBTimeZone.h"

/// Reads a "TimeZone" object.
class NBTimeZoneParser : public NBJsonParser<NBTimeZone> {
public:
    std::optional<NBTimeZone> parseFromDictionary(const nlohmann::json* dictionary) override;
    /// The record of one JSON object; an absent object gives a record with empty fields.
    NBTimeZone parseRecord(const nlohmann::json* dictionary);
};
