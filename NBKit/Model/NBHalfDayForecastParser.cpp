/*
 * Turns one JSON object into a half-day record. parseRecord reads numbers and phrases straight
 * from the dictionary by key, and passes each nested object to a member parser for winds or
 * measurements, whose result goes into the record. The JSON keys begin with a capital and are
 * separate from the archive keys the record uses for itself.
 */
#include "NBKit/Model/NBHalfDayForecastParser.h"

#include "NBKit/Model/NBTypesafeExtraction.h"

#include <nlohmann/json.hpp>

std::optional<NBHalfDayForecast> NBHalfDayForecastParser::parseFromDictionary(const nlohmann::json* dictionary)
{
    // Wraps the record in an optional that is never empty, so parseFromArray in the base keeps one
    // record for each object element.
    return parseRecord(dictionary);
}

NBHalfDayForecast NBHalfDayForecastParser::parseRecord(const nlohmann::json* dictionary)
{
    NBHalfDayForecast record;
    record.setWeatherIcon(nb_integerValueForKey(dictionary, "Icon"));
    record.setIconPhrase(nb_optionalStringForKey(dictionary, "IconPhrase"));
    record.setShortPhrase(nb_optionalStringForKey(dictionary, "ShortPhrase"));
    record.setLongPhrase(nb_optionalStringForKey(dictionary, "LongPhrase"));
    record.setPrecipitationProbability(nb_integerValueForKey(dictionary, "PrecipitationProbability"));
    record.setThunderstormProbability(nb_integerValueForKey(dictionary, "ThunderstormProbability"));
    record.setRainProbability(nb_integerValueForKey(dictionary, "RainProbability"));
    record.setSnowProbability(nb_integerValueForKey(dictionary, "SnowProbability"));
    record.setIceProbability(nb_integerValueForKey(dictionary, "IceProbability"));
    record.setHoursOfPrecipitation(nb_numberObjectForKey(dictionary, "HoursOfPrecipitation"));
    record.setHoursOfRain(nb_numberObjectForKey(dictionary, "HoursOfRain"));
    record.setCloudCover(nb_integerValueForKey(dictionary, "CloudCover"));
    // One wind parser serves both wind and gust, so a change made to it through windParser()
    // applies to both; the four measurements below share weatherUnitParser() in the same way.
    record.setWind(m_windParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "Wind")));
    record.setWindGust(m_windParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "WindGust")));
    record.setTotalLiquid(m_weatherUnitParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "TotalLiquid")));
    record.setRain(m_weatherUnitParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "Rain")));
    record.setSnow(m_weatherUnitParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "Snow")));
    record.setIce(m_weatherUnitParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "Ice")));
    return record;
}
