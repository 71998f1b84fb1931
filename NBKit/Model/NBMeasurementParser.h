#pragma once

#include "NBKit/Model/NBJsonParser.h"
#include "NBKit/Model/NBMeasurement.h"
#include "NBKit/Model/NBUnitTypeParser.h"

/// Reads {"Value", "Unit", "UnitType"}; "Value" must be a number.
class NBMeasurementParser : public NBJsonParser<NBMeasurement> {
public:
    std::optional<NBMeasurement> parseFromDictionary(const nlohmann::json* dictionary) override;
    /// The record of one JSON object; an absent object gives a record with empty fields.
    NBMeasurement parseRecord(const nlohmann::json* dictionary);

    NBUnitTypeParser& unitTypeParser() { return m_unitTypeParser; }

private:
    NBUnitTypeParser m_unitTypeParser;
};
