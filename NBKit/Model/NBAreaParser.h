#pragma once

#include "NBKit/Model/NBJsonParser.h"
#include "NBKit/Model/NBArea.h"

/// Reads {"ID", "EnglishName", "LocalizedName"}.
class NBAreaParser : public NBJsonParser<NBArea> {
public:
    std::optional<NBArea> parseFromDictionary(const nlohmann::json* dictionary) override;
    /// The record of one JSON object; an absent object gives a record with empty fields.
    NBArea parseRecord(const nlohmann::json* dictionary);
};
