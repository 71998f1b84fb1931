/*
 * Holds the values of one half of a forecast day as a plain value type: callers fill it through
 * setters and read it through getters, and encode and decode carry it through an archive. Nothing
 * is checked or converted between setter and getter. No setter depends on another, so they can run
 * in any order.
 */
#pragma once

#include "NBKit/Model/NBMeasurement.h"
#include "NBKit/Model/NBWind.h"
#include "NBKit/Model/NBRecordFields.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

/// The day or the night half of a forecast day.
class NBHalfDayForecast {
public:
    static constexpr const char* ClassName = "NBHalfDayForecast";

    int weatherIcon() const { return m_weatherIcon; }
    void setWeatherIcon(int value) { m_weatherIcon = value; }
    // Text, wind and measurement getters return a reference into the record, which is valid only
    // as long as the record lives and shows any later set.
    const std::optional<std::string>& iconPhrase() const { return m_iconPhrase; }
    // Taken by value and moved in, so a caller passing a temporary avoids a copy; passing
    // std::nullopt clears the phrase.
    void setIconPhrase(std::optional<std::string> value) { m_iconPhrase = std::move(value); }
    const std::optional<std::string>& shortPhrase() const { return m_shortPhrase; }
    void setShortPhrase(std::optional<std::string> value) { m_shortPhrase = std::move(value); }
    const std::optional<std::string>& longPhrase() const { return m_longPhrase; }
    void setLongPhrase(std::optional<std::string> value) { m_longPhrase = std::move(value); }
    // The five probabilities are plain ints with no range check, and a 0 that was set looks the
    // same as one left at its default.
    int precipitationProbability() const { return m_precipitationProbability; }
    void setPrecipitationProbability(int value) { m_precipitationProbability = value; }
    int thunderstormProbability() const { return m_thunderstormProbability; }
    void setThunderstormProbability(int value) { m_thunderstormProbability = value; }
    int rainProbability() const { return m_rainProbability; }
    void setRainProbability(int value) { m_rainProbability = value; }
    int snowProbability() const { return m_snowProbability; }
    void setSnowProbability(int value) { m_snowProbability = value; }
    int iceProbability() const { return m_iceProbability; }
    void setIceProbability(int value) { m_iceProbability = value; }
    // Unlike the int fields, this keeps a known 0 hours apart from no value at all.
    const std::optional<double>& hoursOfPrecipitation() const { return m_hoursOfPrecipitation; }
    void setHoursOfPrecipitation(std::optional<double> value) { m_hoursOfPrecipitation = std::move(value); }
    const std::optional<double>& hoursOfRain() const { return m_hoursOfRain; }
    void setHoursOfRain(std::optional<double> value) { m_hoursOfRain = std::move(value); }
    int cloudCover() const { return m_cloudCover; }
    void setCloudCover(int value) { m_cloudCover = value; }
    const NBWind& wind() const { return m_wind; }
    void setWind(NBWind value) { m_wind = std::move(value); }
    const NBWind& windGust() const { return m_windGust; }
    void setWindGust(NBWind value) { m_windGust = std::move(value); }
    const NBMeasurement& totalLiquid() const { return m_totalLiquid; }
    void setTotalLiquid(NBMeasurement value) { m_totalLiquid = std::move(value); }
    const NBMeasurement& rain() const { return m_rain; }
    void setRain(NBMeasurement value) { m_rain = std::move(value); }
    const NBMeasurement& snow() const { return m_snow; }
    void setSnow(NBMeasurement value) { m_snow = std::move(value); }
    const NBMeasurement& ice() const { return m_ice; }
    void setIce(NBMeasurement value) { m_ice = std::move(value); }

    // Memberwise in declaration order, so a member added below is compared without a change here;
    // hash, encode and decode must be extended by hand. The hour counts are compared exactly, with
    // no tolerance.
    bool operator==(const NBHalfDayForecast&) const = default;
    std::size_t hash() const;
    void encode(plat::KeyedArchiver& archiver) const;
    static NBHalfDayForecast decode(const plat::KeyedUnarchiver& unarchiver);

private:
    // The initializers give a new record fixed zeros, which decode starts from; without them the
    // ints would hold indeterminate values.
    int m_weatherIcon { 0 };
    std::optional<std::string> m_iconPhrase;
    std::optional<std::string> m_shortPhrase;
    std::optional<std::string> m_longPhrase;
    int m_precipitationProbability { 0 };
    int m_thunderstormProbability { 0 };
    int m_rainProbability { 0 };
    int m_snowProbability { 0 };
    int m_iceProbability { 0 };
    std::optional<double> m_hoursOfPrecipitation;
    std::optional<double> m_hoursOfRain;
    int m_cloudCover { 0 };
    NBWind m_wind;
    NBWind m_windGust;
    NBMeasurement m_totalLiquid;
    NBMeasurement m_rain;
    NBMeasurement m_snow;
    NBMeasurement m_ice;
};
