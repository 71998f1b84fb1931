#pragma once

#include "NBKit/Model/NBJsonParser.h"
#include "NBKit/Model/NBAffectedArea.h"

/// Reads one element of an alert's "Area".
class NBAffectedAreaParser : public NBJsonParser<NBAffectedArea> {
public:
    std::optional<NBAffectedArea> parseFromDictionary(const nlohmann::json* dictionary) override;
    /// The record of one JSON object; an absent object gives a record with empty fields.
    NBAffectedArea parseRecord(const nlohmann::json* dictionary);
};
