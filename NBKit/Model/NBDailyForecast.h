/*
 * Holds one forecast day as a plain value: when it is, the sun and moon, three temperature ranges,
 * a day half and a night half, air quality entries and the names of the sources. Two styles of
 * absence are used side by side. Simple values are optionals, while nested records are held
 * directly and show missing data through their own empty fields. Equality, hash, encode and decode
 * work on the whole set of members.
 */
#pragma once

#include "NBKit/Model/NBAirQuality.h"
#include "NBKit/Model/NBHalfDayForecast.h"
#include "NBKit/Model/NBMoon.h"
#include "NBKit/Model/NBSun.h"
#include "NBKit/Model/NBTemperatureRange.h"
#include "NBKit/Model/NBRecordFields.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/TimeZone.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

/// One forecast day.
class NBDailyForecast {
public:
    static constexpr const char* ClassName = "NBDailyForecast";

    /// The forecast day as the service dates it.
    const std::optional<plat::Date>& date() const { return m_date; }
    void setDate(std::optional<plat::Date> value) { m_date = std::move(value); }
    /// Fixed-offset zone of the location on that day.
    const std::optional<plat::TimeZone>& timeZone() const { return m_timeZone; }
    // The zone is stored apart from the date because an instant alone doesn't tell the local
    // offset; without it the day can't be shown in the location's own time.
    void setTimeZone(std::optional<plat::TimeZone> value) { m_timeZone = std::move(value); }
    const std::optional<double>& epochDate() const { return m_epochDate; }
    // Stored independently of setDate: neither setter updates the other.
    void setEpochDate(std::optional<double> value) { m_epochDate = std::move(value); }
    const std::optional<double>& hoursOfSun() const { return m_hoursOfSun; }
    void setHoursOfSun(std::optional<double> value) { m_hoursOfSun = std::move(value); }
    const std::optional<std::string>& mobileLink() const { return m_mobileLink; }
    void setMobileLink(std::optional<std::string> value) { m_mobileLink = std::move(value); }
    const std::optional<std::string>& link() const { return m_link; }
    void setLink(std::optional<std::string> value) { m_link = std::move(value); }
    // Returned without an optional, so a caller can't test for the presence of the whole record
    // and has to look at the fields inside. The same holds for the moon, the temperature ranges
    // and the two halves.
    const NBSun& sun() const { return m_sun; }
    void setSun(NBSun value) { m_sun = std::move(value); }
    const NBMoon& moon() const { return m_moon; }
    void setMoon(NBMoon value) { m_moon = std::move(value); }
    const NBTemperatureRange& temperature() const { return m_temperature; }
    void setTemperature(NBTemperatureRange value) { m_temperature = std::move(value); }
    const NBTemperatureRange& thermaraTemperature() const { return m_thermaraTemperature; }
    void setThermaraTemperature(NBTemperatureRange value) { m_thermaraTemperature = std::move(value); }
    const NBTemperatureRange& thermaraShadeTemperature() const { return m_thermaraShadeTemperature; }
    // Has the same parameter type as the two range setters above, so a mixed-up call compiles
    // without a warning.
    void setThermaraShadeTemperature(NBTemperatureRange value) { m_thermaraShadeTemperature = std::move(value); }
    const NBHalfDayForecast& day() const { return m_day; }
    void setDay(NBHalfDayForecast value) { m_day = std::move(value); }
    const NBHalfDayForecast& night() const { return m_night; }
    void setNight(NBHalfDayForecast value) { m_night = std::move(value); }
    // An empty list stands both for an answer without entries and for an answer without the array.
    const std::vector<NBAirQuality>& airAndPollen() const { return m_airAndPollen; }
    void setAirAndPollen(std::vector<NBAirQuality> value) { m_airAndPollen = std::move(value); }
    /// Names of the data sources; absent when the answer had no list.
    const std::optional<std::vector<std::string>>& sources() const { return m_sources; }
    void setSources(std::optional<std::vector<std::string>> value) { m_sources = std::move(value); }

    // Member-wise, so it needs an equality operator on each nested record type; a new member takes
    // part by itself here but not in the hand-written hash, encode and decode.
    bool operator==(const NBDailyForecast&) const = default;
    std::size_t hash() const;
    void encode(plat::KeyedArchiver& archiver) const;
    static NBDailyForecast decode(const plat::KeyedUnarchiver& unarchiver);

private:
    std::optional<plat::Date> m_date;
    std::optional<plat::TimeZone> m_timeZone;
    std::optional<double> m_epochDate;
    std::optional<double> m_hoursOfSun;
    std::optional<std::string> m_mobileLink;
    std::optional<std::string> m_link;
    NBSun m_sun;
    NBMoon m_moon;
    NBTemperatureRange m_temperature;
    NBTemperatureRange m_thermaraTemperature;
    NBTemperatureRange m_thermaraShadeTemperature;
    NBHalfDayForecast m_day;
    NBHalfDayForecast m_night;
    std::vector<NBAirQuality> m_airAndPollen;
    // Optional around the vector, unlike the air quality list, so that "no list" stays distinct
    // from "a list with no names".
    std::optional<std::vector<std::string>> m_sources;
};
