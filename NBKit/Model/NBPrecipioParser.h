#pragma once

#include "NBKit/Model/NBJsonParser.h"
#include "NBKit/Model/NBPrecipioForecast.h"
#include "NBKit/Model/NBPrecipioSummaryParser.h"
#include "NBKit/Model/NBPrecipioMinuteParser.h"

/// Reads the minute-forecast answer object.
class NBPrecipioParser : public NBJsonParser<NBPrecipioForecast> {
public:
    std::optional<NBPrecipioForecast> parseFromDictionary(const nlohmann::json* dictionary) override;
    /// The record of one JSON object; an absent object gives a record with empty fields.
    NBPrecipioForecast parseRecord(const nlohmann::json* dictionary);

    NBPrecipioSummaryParser& summaryParser() { return m_summaryParser; }
    NBPrecipioMinuteParser& minuteParser() { return m_minuteParser; }

private:
    NBPrecipioSummaryParser m_summaryParser;
    NBPrecipioMinuteParser m_minuteParser;
};
