/*
 * Declares the parser of one forecast day, which owns a parser for each kind of nested record and
 * lends them out by reference. One range parser serves all three temperature ranges and one
 * half-day parser serves both halves.
 */
#pragma once

#include "NBKit/Model/NBJsonParser.h"
#include "NBKit/Model/NBDailyForecast.h"
#include "NBKit/Model/NBSunParser.h"
#include "NBKit/Model/NBMoonParser.h"
#include "NBKit/Model/NBTemperatureRangeParser.h"
#include "NBKit/Model/NBHalfDayForecastParser.h"
#include "NBKit/Model/NBAirQualityParser.h"

/// Reads one element of "DailyForecasts".
class NBDailyForecastParser : public NBJsonParser<NBDailyForecast> {
public:
    std::optional<NBDailyForecast> parseFromDictionary(const nlohmann::json* dictionary) override;
    /// The record of one JSON object; an absent object gives a record with empty fields.
    NBDailyForecast parseRecord(const nlohmann::json* dictionary);

    // Gives the very parser that parseRecord uses, so a change made through the reference affects
    // later parses. The reference is valid only as long as this object lives.
    NBSunParser& sunParser() { return m_sunParser; }
    NBMoonParser& moonParser() { return m_moonParser; }
    NBTemperatureRangeParser& temperatureRangeParser() { return m_temperatureRangeParser; }
    NBHalfDayForecastParser& halfDayForecastParser() { return m_halfDayForecastParser; }
    NBAirQualityParser& airQualityParser() { return m_airQualityParser; }

private:
    NBSunParser m_sunParser;
    NBMoonParser m_moonParser;
    NBTemperatureRangeParser m_temperatureRangeParser;
    NBHalfDayForecastParser m_halfDayForecastParser;
    NBAirQualityParser m_airQualityParser;
};
