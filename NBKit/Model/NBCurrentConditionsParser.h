#pragma once

#include "NBKit/Model/NBJsonParser.h"
#include "NBKit/Model/NBCurrentConditions.h"
#include "NBKit/Model/NBWeatherMeasurementsParser.h"
#include "NBKit/Model/NBWindParser.h"
#include "NBKit/Model/NBPressureTendencyParser.h"

/// Reads one element of the current-conditions answer (an array of observations).
class NBCurrentConditionsParser : public NBJsonParser<NBCurrentConditions> {
public:
    std::optional<NBCurrentConditions> parseFromDictionary(const nlohmann::json* dictionary) override;
    /// The record of one JSON object; an absent object gives a record with empty fields.
    NBCurrentConditions parseRecord(const nlohmann::json* dictionary);

    NBWeatherMeasurementsParser& weatherAttributeParser() { return m_weatherAttributeParser; }
    NBWindParser& windParser() { return m_windParser; }
    NBPressureTendencyParser& pressureTendencyParser() { return m_pressureTendencyParser; }

private:
    NBWeatherMeasurementsParser m_weatherAttributeParser;
    NBWindParser m_windParser;
    NBPressureTendencyParser m_pressureTendencyParser;
};
