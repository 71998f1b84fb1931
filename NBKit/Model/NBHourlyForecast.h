/*
 * Holds one hour's forecast and presents it in two ways: through its own getters, and through the
 * NBConditions interface, so code that knows only the base can read the text and several
 * measurements. Both ways read the same private members, so a value set once shows in both.
 * Setters store without checks, in any order, and none of them updates another field. Equality,
 * hashing and archiving work on the members of this class.
 */
#pragma once

#include "NBKit/Model/NBMeasurement.h"
#include "NBKit/Model/NBWind.h"
#include "NBKit/Model/NBConditions.h"
#include "NBKit/Model/NBRecordFields.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/TimeZone.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

/// The forecast for one hour at a location. Every quantity arrives in the one unit system the
/// request asked for, and is handed out unchanged.
class NBHourlyForecast : public NBConditions {
public:
    static constexpr const char* ClassName = "NBHourlyForecast";

    /// Start of the forecast hour.
    const std::optional<plat::Date>& dateTime() const { return m_dateTime; }
    /// Fixed-offset zone of the hour.
    const std::optional<plat::TimeZone>& timeZone() const { return m_timeZone; }
    // Independent of setDateTime: storing a date does not fill in a zone, so a caller that wants
    // both has to make both calls.
    void setTimeZone(std::optional<plat::TimeZone> value) { m_timeZone = std::move(value); }
    // A second form of the time, kept as received; nothing here checks it against dateTime or
    // derives one from the other.
    const std::optional<double>& epochDateTime() const { return m_epochDateTime; }
    void setEpochDateTime(std::optional<double> value) { m_epochDateTime = std::move(value); }
    const std::optional<std::string>& mobileLink() const { return m_mobileLink; }
    void setMobileLink(std::optional<std::string> value) { m_mobileLink = std::move(value); }
    const std::optional<std::string>& link() const { return m_link; }
    void setLink(std::optional<std::string> value) { m_link = std::move(value); }
    // Also served to base-class callers as weatherText, so setting it changes what both return.
    const std::optional<std::string>& iconPhrase() const { return m_iconPhrase; }
    void setIconPhrase(std::optional<std::string> value) { m_iconPhrase = std::move(value); }
    // The plain ints, here and for humidity, UV index, probabilities and cloud cover, start at 0
    // and cannot show that a value was never set; uvIndexText is optional and can.
    int weatherIcon() const { return m_weatherIcon; }
    void setWeatherIcon(int value) { m_weatherIcon = value; }
    int relativeHumidity() const { return m_relativeHumidity; }
    void setRelativeHumidity(int value) { m_relativeHumidity = value; }
    int uvIndex() const { return m_uvIndex; }
    void setUvIndex(int value) { m_uvIndex = value; }
    const std::optional<std::string>& uvIndexText() const { return m_uvIndexText; }
    void setUvIndexText(std::optional<std::string> value) { m_uvIndexText = std::move(value); }
    int precipitationProbability() const { return m_precipitationProbability; }
    void setPrecipitationProbability(int value) { m_precipitationProbability = value; }
    int rainProbability() const { return m_rainProbability; }
    void setRainProbability(int value) { m_rainProbability = value; }
    int snowProbability() const { return m_snowProbability; }
    void setSnowProbability(int value) { m_snowProbability = value; }
    int iceProbability() const { return m_iceProbability; }
    void setIceProbability(int value) { m_iceProbability = value; }
    int cloudCover() const { return m_cloudCover; }
    void setCloudCover(int value) { m_cloudCover = value; }
    // A reference into the record: valid while the record lives, and a later setTemperature
    // changes what it shows. Copy it to keep the old value.
    const NBMeasurement& temperature() const { return m_temperature; }
    // Taken by value and moved into place, so a temporary from a parser can be handed over without
    // a copy of the whole argument.
    void setTemperature(NBMeasurement value) { m_temperature = std::move(value); }
    const NBMeasurement& thermaraTemperature() const { return m_thermaraTemperature; }
    void setThermaraTemperature(NBMeasurement value) { m_thermaraTemperature = std::move(value); }
    const NBMeasurement& wetBulbTemperature() const { return m_wetBulbTemperature; }
    void setWetBulbTemperature(NBMeasurement value) { m_wetBulbTemperature = std::move(value); }
    const NBMeasurement& dewPoint() const { return m_dewPoint; }
    void setDewPoint(NBMeasurement value) { m_dewPoint = std::move(value); }
    const NBMeasurement& visibility() const { return m_visibility; }
    void setVisibility(NBMeasurement value) { m_visibility = std::move(value); }
    const NBMeasurement& ceiling() const { return m_ceiling; }
    void setCeiling(NBMeasurement value) { m_ceiling = std::move(value); }
    const NBMeasurement& totalLiquid() const { return m_totalLiquid; }
    void setTotalLiquid(NBMeasurement value) { m_totalLiquid = std::move(value); }
    // A measurement, separate from the int rainProbability; neither is derived from the other.
    const NBMeasurement& rain() const { return m_rain; }
    void setRain(NBMeasurement value) { m_rain = std::move(value); }
    const NBMeasurement& snow() const { return m_snow; }
    void setSnow(NBMeasurement value) { m_snow = std::move(value); }
    const NBMeasurement& ice() const { return m_ice; }
    void setIce(NBMeasurement value) { m_ice = std::move(value); }
    const NBWind& wind() const { return m_wind; }
    void setWind(NBWind value) { m_wind = std::move(value); }
    const NBWind& windGust() const { return m_windGust; }
    void setWindGust(NBWind value) { m_windGust = std::move(value); }

    // Fixed for the type, so a caller holding an NBConditions reference can ask whether it has a
    // forecast without a cast.
    bool isForecast() const override { return true; }
    // The one setter in this class that overrides the base, so a date can be stored through an
    // NBConditions reference. Passing std::nullopt clears the date.
    void setDateTime(std::optional<plat::Date> dateTime) override { m_dateTime = std::move(dateTime); }
    /// The icon phrase.
    const std::optional<std::string>& weatherText() const override { return m_iconPhrase; }
    // This and the four overrides below return the same members as the shorter-named getters. With
    // no second copy kept, the two can never disagree.
    const NBMeasurement& temperatureMeasurement() const override { return m_temperature; }
    const NBMeasurement& thermaraTemperatureMeasurement() const override { return m_thermaraTemperature; }
    const NBMeasurement& dewPointMeasurement() const override { return m_dewPoint; }
    const NBMeasurement& visibilityMeasurement() const override { return m_visibility; }
    const NBMeasurement& ceilingMeasurement() const override { return m_ceiling; }

    /// Compares `dateTime`, `timeZone`, `epochDateTime`, `mobileLink`, `link`, `iconPhrase`, `weatherIcon`, `relativeHumidity`, `uvIndex`, `uvIndexText`, `precipitationProbability`, `rainProbability`, `snowProbability`, `iceProbability`, `cloudCover`, `temperature`, `thermaraTemperature`, `wetBulbTemperature`, `dewPoint`, `visibility`, `ceiling`, `totalLiquid`, `rain`, `snow`, `ice`, `wind`, `windGust`.
    bool operator==(const NBHourlyForecast& other) const;
    // Must stay in step with operator==: equal records have to give equal hashes for hashed
    // containers to find them.
    std::size_t hash() const;
    void encode(plat::KeyedArchiver& archiver) const;
    // Static because it makes a new record; it reads back the keys that encode wrote.
    static NBHourlyForecast decode(const plat::KeyedUnarchiver& unarchiver);

private:
    std::optional<plat::Date> m_dateTime;
    std::optional<plat::TimeZone> m_timeZone;
    std::optional<double> m_epochDateTime;
    std::optional<std::string> m_mobileLink;
    std::optional<std::string> m_link;
    std::optional<std::string> m_iconPhrase;
    // Without the initializers a new record would hold indeterminate ints, and comparing or
    // hashing it would be undefined.
    int m_weatherIcon { 0 };
    int m_relativeHumidity { 0 };
    int m_uvIndex { 0 };
    std::optional<std::string> m_uvIndexText;
    int m_precipitationProbability { 0 };
    int m_rainProbability { 0 };
    int m_snowProbability { 0 };
    int m_iceProbability { 0 };
    int m_cloudCover { 0 };
    NBMeasurement m_temperature;
    NBMeasurement m_thermaraTemperature;
    NBMeasurement m_wetBulbTemperature;
    NBMeasurement m_dewPoint;
    NBMeasurement m_visibility;
    NBMeasurement m_ceiling;
    NBMeasurement m_totalLiquid;
    NBMeasurement m_rain;
    NBMeasurement m_snow;
    NBMeasurement m_ice;
    NBWind m_wind;
    NBWind m_windGust;
};
