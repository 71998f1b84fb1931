#pragma once

#include "NBKit/Model/NBJsonParser.h"
#include "NBKit/Model/NBAirQuality.h"

/// Reads one element of "AirAndPollen".
class NBAirQualityParser : public NBJsonParser<NBAirQuality> {
public:
    std::optional<NBAirQuality> parseFromDictionary(const nlohmann::json* dictionary) override;
    /// The record of one JSON object; an absent object gives a record with empty fields.
    NBAirQuality parseRecord(const nlohmann::json* dictionary);
};
