#pragma once

#include "NBKit/Model/NBJsonParser.h"
#include "NBKit/Model/NBSun.h"

/// Reads the "Sun" object of a forecast day.
class NBSunParser : public NBJsonParser<NBSun> {
public:
    std::optional<NBSun> parseFromDictionary(const nlohmann::json* dictionary) override;
    /// The record of one JSON object; an absent object gives a record with empty fields.
    NBSun parseRecord(const nlohmann::json* dictionary);
};
