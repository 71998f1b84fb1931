#pragma once

#include "NBKit/Model/NBJsonParser.h"
#include "NBKit/Model/NBPrecipioMinute.h"
#include "NBKit/Model/NBColorParser.h"

/// Reads one element of "Intervals".
class NBPrecipioMinuteParser : public NBJsonParser<NBPrecipioMinute> {
public:
    std::optional<NBPrecipioMinute> parseFromDictionary(const nlohmann::json* dictionary) override;
    /// The record of one JSON object; an absent object gives a record with empty fields.
    NBPrecipioMinute parseRecord(const nlohmann::json* dictionary);
    /// "rain" 1, "snow" 2, "ice" 3, "mix" 4, in any letter case; anything else 0.
    static int precipitationTypeFromText(const std::string* text);
    /// "light" 1, "light-moderate" 2, "moderate" 3, "heavy" 4, in any letter case; anything else 0.
    static int thresholdFromText(const std::string* text);

    NBColorParser& colorParser() { return m_colorParser; }

private:
    NBColorParser m_colorParser;
};
