#pragma once

#include "NBKit/Model/NBJsonParser.h"
#include "NBKit/Model/NBWeatherMeasurements.h"
#include "NBKit/Model/NBMeasurementParser.h"

/// Reads {"Metric": measurement, "Imperial": measurement}.
class NBWeatherMeasurementsParser : public NBJsonParser<NBWeatherMeasurements> {
public:
    std::optional<NBWeatherMeasurements> parseFromDictionary(const nlohmann::json* dictionary) override;
    /// The record of one JSON object; an absent object gives a record with empty fields.
    NBWeatherMeasurements parseRecord(const nlohmann::json* dictionary);

    NBMeasurementParser& measurementParser() { return m_measurementParser; }

private:
    NBMeasurementParser m_measurementParser;
};
