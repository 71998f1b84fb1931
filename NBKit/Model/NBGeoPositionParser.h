#pragma once

#include "NBKit/Model/NBJsonParser.h"
#include "NBKit/Model/NBGeoPosition.h"
#include "NBKit/Model/NBWeatherMeasurementsParser.h"

/// Reads a "GeoPosition" object.
class NBGeoPositionParser : public NBJsonParser<NBGeoPosition> {
public:
    std::optional<NBGeoPosition> parseFromDictionary(const nlohmann::json* dictionary) override;
    /// The record of one JSON object; an absent object gives a record with empty fields.
    NBGeoPosition parseRecord(const nlohmann::json* dictionary);

    NBWeatherMeasurementsParser& weatherAttributeParser() { return m_weatherAttributeParser; }

private:
    NBWeatherMeasurementsParser m_weatherAttributeParser;
};
