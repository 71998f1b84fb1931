#pragma once

#include "NBKit/Model/NBJsonParser.h"
#include "NBKit/Model/NBForecastSummary.h"
#include "NBKit/Model/NBDailyForecastParser.h"

/// Reads the daily-forecast answer object ({"Headline", "DailyForecasts"}).
class NBForecastSummaryParser : public NBJsonParser<NBForecastSummary> {
public:
    std::optional<NBForecastSummary> parseFromDictionary(const nlohmann::json* dictionary) override;
    /// The record of one JSON object; an absent object gives a record with empty fields.
    NBForecastSummary parseRecord(const nlohmann::json* dictionary);

    NBDailyForecastParser& dailyForecastParser() { return m_dailyForecastParser; }

private:
    NBDailyForecastParser m_dailyForecastParser;
};
