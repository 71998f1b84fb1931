/*
 * Builds one forecast day from a JSON object. Simple members are read by typed accessors, and
 * nested objects and arrays are passed on to the member parsers, which take null for an absent
 * object. Missing parts therefore leave empty fields and don't stop the rest of the day from being
 * read.
 */
#include "NBKit/Model/NBDailyForecastParser.h"

#include "NBKit/Model/NBTypesafeExtraction.h"
#include "NBKit/Model/NBDateFormatterAdditions.h"

#include <nlohmann/json.hpp>

std::optional<NBDailyForecast> NBDailyForecastParser::parseFromDictionary(const nlohmann::json* dictionary)
{
    return parseRecord(dictionary);
}

NBDailyForecast NBDailyForecastParser::parseRecord(const nlohmann::json* dictionary)
{
    NBDailyForecast record;
    const std::string* date = nb_stringObjectForKey(dictionary, "Date");
    record.setDate(dateFromApi(date));
    // The date reader takes the pointer itself, but the zone reader needs the text, so null must
    // be ruled out before the dereference. A text ending in "-05:00" gives a zone 5 hours behind
    // GMT.
    if (date)
        record.setTimeZone(nb_timeZoneFromApi(*date));
    record.setEpochDate(nb_numberObjectForKey(dictionary, "EpochDate"));
    record.setHoursOfSun(nb_numberObjectForKey(dictionary, "HoursOfSun"));
    record.setMobileLink(nb_optionalStringForKey(dictionary, "MobileLink"));
    record.setLink(nb_optionalStringForKey(dictionary, "Link"));
    record.setSun(m_sunParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "Sun")));
    record.setMoon(m_moonParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "Moon")));
    record.setTemperature(m_temperatureRangeParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "Temperature")));
    record.setThermaraTemperature(m_temperatureRangeParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "ThermaraTemperature")));
    // The JSON key ends in "Shade" while the record's name has the word in the middle; the key
    // must stay as the service spells it.
    record.setThermaraShadeTemperature(m_temperatureRangeParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "ThermaraTemperatureShade")));
    record.setDay(m_halfDayForecastParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "Day")));
    record.setNight(m_halfDayForecastParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "Night")));
    record.setAirAndPollen(m_airQualityParser.parseFromArray(nb_arrayObjectForKey(dictionary, "AirAndPollen")));
    // Only string elements are asked for, because get<std::string>() throws on another JSON type.
    // Without a list the field stays absent.
    if (auto sources = nb_arrayObjectForKey(dictionary, "Sources", NBJsonKind::String)) {
        std::vector<std::string> names;
        names.reserve(sources->size());
        for (const nlohmann::json* source : *sources)
            names.push_back(source->get<std::string>());
        record.setSources(std::move(names));
    }
    return record;
}
