#pragma once

#include "NBKit/Model/NBJsonParser.h"
#include "NBKit/Model/NBDirection.h"

/// Reads {"Degrees", "Localized", "English"}.
class NBDirectionParser : public NBJsonParser<NBDirection> {
public:
    std::optional<NBDirection> parseFromDictionary(const nlohmann::json* dictionary) override;
    /// The record of one JSON object; an absent object gives a record with empty fields.
    NBDirection parseRecord(const nlohmann::json* dictionary);
};
