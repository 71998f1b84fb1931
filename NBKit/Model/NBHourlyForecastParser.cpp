/*
 * Turns one JSON object into an hourly forecast record. parseRecord reads the date text first,
 * since it yields both the date and the zone, then copies plain values by key and sends each
 * nested object through the shared measurement or wind parser. No step returns early, so the
 * caller gets a record whichever fields are absent.
 */
#include "NBKit/Model/NBHourlyForecastParser.h"

#include "NBKit/Model/NBTypesafeExtraction.h"
#include "NBKit/Model/NBDateFormatterAdditions.h"

#include <nlohmann/json.hpp>

std::optional<NBHourlyForecast> NBHourlyForecastParser::parseFromDictionary(const nlohmann::json* dictionary)
{
    // Never empty, so the base's parseFromArray keeps one record per object element; an hour with
    // missing fields is not dropped.
    return parseRecord(dictionary);
}

NBHourlyForecast NBHourlyForecastParser::parseRecord(const nlohmann::json* dictionary)
{
    NBHourlyForecast record;
    // Held as a pointer, so that absent text is null and the same text can be used twice below
    // without copying it.
    const std::string* dateTime = nb_stringObjectForKey(dictionary, "DateTime");
    // dateFromApi accepts null and gives none, so no check is needed before this call.
    record.setDateTime(dateFromApi(dateTime));
    // The text is dereferenced for the zone, so null must be kept out; the zone then stays empty.
    // A text whose date does not parse still gets here.
    if (dateTime)
        record.setTimeZone(nb_timeZoneFromApi(*dateTime));
    record.setEpochDateTime(nb_numberObjectForKey(dictionary, "EpochDateTime"));
    record.setMobileLink(nb_optionalStringForKey(dictionary, "MobileLink"));
    record.setLink(nb_optionalStringForKey(dictionary, "Link"));
    record.setIconPhrase(nb_optionalStringForKey(dictionary, "IconPhrase"));
    record.setWeatherIcon(nb_integerValueForKey(dictionary, "WeatherIcon"));
    record.setRelativeHumidity(nb_integerValueForKey(dictionary, "RelativeHumidity"));
    record.setUvIndex(nb_integerValueForKey(dictionary, "UVIndex"));
    record.setUvIndexText(nb_optionalStringForKey(dictionary, "UVIndexText"));
    record.setPrecipitationProbability(nb_integerValueForKey(dictionary, "PrecipitationProbability"));
    record.setRainProbability(nb_integerValueForKey(dictionary, "RainProbability"));
    record.setSnowProbability(nb_integerValueForKey(dictionary, "SnowProbability"));
    record.setIceProbability(nb_integerValueForKey(dictionary, "IceProbability"));
    record.setCloudCover(nb_integerValueForKey(dictionary, "CloudCover"));
    // One measurement parser is reused for the ten fields from here to "Ice", and one wind parser
    // for the two after them.
    record.setTemperature(m_measurementParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "Temperature")));
    record.setThermaraTemperature(m_measurementParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "ThermaraTemperature")));
    record.setWetBulbTemperature(m_measurementParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "WetBulbTemperature")));
    record.setDewPoint(m_measurementParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "DewPoint")));
    record.setVisibility(m_measurementParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "Visibility")));
    record.setCeiling(m_measurementParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "Ceiling")));
    record.setTotalLiquid(m_measurementParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "TotalLiquid")));
    record.setRain(m_measurementParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "Rain")));
    record.setSnow(m_measurementParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "Snow")));
    record.setIce(m_measurementParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "Ice")));
    record.setWind(m_windParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "Wind")));
    record.setWindGust(m_windParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "WindGust")));
    return record;
}
