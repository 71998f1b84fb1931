#pragma once

#include "NBKit/Model/NBJsonParser.h"
#include "NBKit/Model/NBTemperatureRange.h"
#include "NBKit/Model/NBMeasurementParser.h"

/// Reads {"Minimum", "Maximum"} measurements.
class NBTemperatureRangeParser : public NBJsonParser<NBTemperatureRange> {
public:
    std::optional<NBTemperatureRange> parseFromDictionary(const nlohmann::json* dictionary) override;
    /// The record of one JSON object; an absent object gives a record with empty fields.
    NBTemperatureRange parseRecord(const nlohmann::json* dictionary);

    NBMeasurementParser& weatherUnitParser() { return m_weatherUnitParser; }

private:
    NBMeasurementParser m_weatherUnitParser;
};
