/*
 * Builds one observation record from one JSON object. Plain values are read by key directly, while
 * each nested object is looked up and handed to a member parser: one for metric/imperial pairs,
 * one for wind and one for pressure tendency. The finished record is returned by value, with its
 * date and zone already derived.
 */
#include "NBKit/Model/NBCurrentConditionsParser.h"

#include "NBKit/Model/NBTypesafeExtraction.h"

#include <nlohmann/json.hpp>

// The result always holds a record, so a caller cannot tell from the optional whether the object
// had usable data.
std::optional<NBCurrentConditions> NBCurrentConditionsParser::parseFromDictionary(const nlohmann::json* dictionary)
{
    return parseRecord(dictionary);
}

// The keys are the service's own spellings and differ from the archive keys in
// `NBCurrentConditions`, so the two sets can change independently.
NBCurrentConditions NBCurrentConditionsParser::parseRecord(const nlohmann::json* dictionary)
{
    NBCurrentConditions record;
    record.setDayTime(nb_boolValueForKey(dictionary, "IsDayTime"));
    record.setEpochTime(nb_numberValueForKey(dictionary, "EpochTime"));
    record.setWeatherIcon(nb_integerValueForKey(dictionary, "WeatherIcon"));
    record.setRelativeHumidity(nb_integerValueForKey(dictionary, "RelativeHumidity"));
    record.setUvIndex(nb_integerValueForKey(dictionary, "UVIndex"));
    record.setCloudCover(nb_integerValueForKey(dictionary, "CloudCover"));
    // This setter also derives `dateTime` and `timeZone`, so no further step is needed once the
    // fields are filled. `EpochTime` is stored apart and not used for that.
    record.setLocalObservationDateTime(nb_optionalStringForKey(dictionary, "LocalObservationDateTime"));
    record.setWeatherText(nb_optionalStringForKey(dictionary, "WeatherText"));
    record.setUvIndexText(nb_optionalStringForKey(dictionary, "UVIndexText"));
    record.setObstructionsToVisibility(nb_optionalStringForKey(dictionary, "ObstructionsToVisibility"));
    record.setMobileLink(nb_optionalStringForKey(dictionary, "MobileLink"));
    record.setLink(nb_optionalStringForKey(dictionary, "Link"));
    // The same parser serves all the metric/imperial quantities, from temperature to
    // precipitation, since they share one shape.
    record.setTemperature(m_weatherAttributeParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "Temperature")));
    record.setThermaraTemperature(m_weatherAttributeParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "ThermaraTemperature")));
    // The service puts "Shade" last in this key, while the record's field has it in the middle.
    record.setThermaraShadeTemperature(m_weatherAttributeParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "ThermaraTemperatureShade")));
    record.setDewPoint(m_weatherAttributeParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "DewPoint")));
    record.setVisibility(m_weatherAttributeParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "Visibility")));
    record.setCeiling(m_weatherAttributeParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "Ceiling")));
    record.setPressure(m_weatherAttributeParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "Pressure")));
    record.setPastTwentyFourHourTemperatureDeparture(m_weatherAttributeParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "Past24HourTemperatureDeparture")));
    record.setApparentTemperature(m_weatherAttributeParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "ApparentTemperature")));
    record.setWindChillTemperature(m_weatherAttributeParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "WindChillTemperature")));
    record.setPrecip1hr(m_weatherAttributeParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "Precip1hr")));
    // Wind and gust are both read by the wind parser into the same record type.
    record.setWind(m_windParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "Wind")));
    record.setWindGust(m_windParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "WindGust")));
    record.setPressureTendency(m_pressureTendencyParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "PressureTendency")));
    return record;
}
