#pragma once

#include "NBKit/Model/NBJsonParser.h"
#include "NBKit/Model/NBPrecipioSummary.h"

/// Reads one element of "Summaries".
class NBPrecipioSummaryParser : public NBJsonParser<NBPrecipioSummary> {
public:
    std::optional<NBPrecipioSummary> parseFromDictionary(const nlohmann::json* dictionary) override;
    /// The record of one JSON object; an absent object gives a record with empty fields.
    NBPrecipioSummary parseRecord(const nlohmann::json* dictionary);
};
