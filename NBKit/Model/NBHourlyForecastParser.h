#pragma once

#include "NBKit/Model/NBJsonParser.h"
#include "NBKit/Model/NBHourlyForecast.h"
#include "NBKit/Model/NBMeasurementParser.h"
#include "NBKit/Model/NBWindParser.h"

/// Reads one element of the hourly-forecast answer (an array of hours).
class NBHourlyForecastParser : public NBJsonParser<NBHourlyForecast> {
public:
    std::optional<NBHourlyForecast> parseFromDictionary(const nlohmann::json* dictionary) override;
    /// The record of one JSON object; an absent object gives a record with empty fields.
    NBHourlyForecast parseRecord(const nlohmann::json* dictionary);

    NBMeasurementParser& measurementParser() { return m_measurementParser; }
    NBWindParser& windParser() { return m_windParser; }

private:
    NBMeasurementParser m_measurementParser;
    NBWindParser m_windParser;
};
