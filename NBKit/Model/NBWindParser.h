#pragma once

#include "NBKit/Model/NBJsonParser.h"
#include "NBKit/Model/NBWind.h"
#include "NBKit/Model/NBDirectionParser.h"
#include "NBKit/Model/NBWeatherMeasurementsParser.h"
#include "NBKit/Model/NBMeasurementParser.h"

/// Reads {"Direction", "Speed"}. "Speed" is a metric/imperial pair, or (in answers requested in
/// one unit system) a single measurement, stored on the side of the unit system in force at parse
/// time so that `nb_measurementForCurrentUnitSystem` finds it.
class NBWindParser : public NBJsonParser<NBWind> {
public:
    std::optional<NBWind> parseFromDictionary(const nlohmann::json* dictionary) override;
    /// The record of one JSON object; an absent object gives a record with empty fields.
    NBWind parseRecord(const nlohmann::json* dictionary);

    NBDirectionParser& directionParser() { return m_directionParser; }
    NBWeatherMeasurementsParser& weatherMeasurementsParser() { return m_weatherMeasurementsParser; }
    NBMeasurementParser& measurementParser() { return m_measurementParser; }

private:
    NBDirectionParser m_directionParser;
    NBWeatherMeasurementsParser m_weatherMeasurementsParser;
    NBMeasurementParser m_measurementParser;
};
