#pragma once

#include "NBKit/Model/NBJsonParser.h"
#include "NBKit/Model/NBSource.h"

/// Reads one element of the details' "Sources".
class NBSourceParser : public NBJsonParser<NBSource> {
public:
    std::optional<NBSource> parseFromDictionary(const nlohmann::json* dictionary) override;
    /// The record of one JSON object; an absent object gives a record with empty fields.
    NBSource parseRecord(const nlohmann::json* dictionary);
};
