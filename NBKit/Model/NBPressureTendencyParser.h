#pragma once

#include "NBKit/Model/NBJsonParser.h"
#include "NBKit/Model/NBPressureTendency.h"

/// Reads {"LocalizedText", "Code"}.
class NBPressureTendencyParser : public NBJsonParser<NBPressureTendency> {
public:
    std::optional<NBPressureTendency> parseFromDictionary(const nlohmann::json* dictionary) override;
    /// The record of one JSON object; an absent object gives a record with empty fields.
    NBPressureTendency parseRecord(const nlohmann::json* dictionary);
};
