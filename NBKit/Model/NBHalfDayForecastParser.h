#pragma once

#include "NBKit/Model/NBJsonParser.h"
#include "NBKit/Model/NBHalfDayForecast.h"
#include "NBKit/Model/NBMeasurementParser.h"
#include "NBKit/Model/NBWindParser.h"

/// Reads the "Day" or "Night" object of a forecast day; its icon is "Icon".
class NBHalfDayForecastParser : public NBJsonParser<NBHalfDayForecast> {
public:
    std::optional<NBHalfDayForecast> parseFromDictionary(const nlohmann::json* dictionary) override;
    /// The record of one JSON object; an absent object gives a record with empty fields.
    NBHalfDayForecast parseRecord(const nlohmann::json* dictionary);

    NBMeasurementParser& weatherUnitParser() { return m_weatherUnitParser; }
    NBWindParser& windParser() { return m_windParser; }

private:
    NBMeasurementParser m_weatherUnitParser;
    NBWindParser m_windParser;
};
