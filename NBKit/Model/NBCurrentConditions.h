#pragma once

#include "NBKit/Model/NBPressureTendency.h"
#include "NBKit/Model/NBWeatherMeasurements.h"
#include "NBKit/Model/NBWind.h"
#include "NBKit/Model/NBConditions.h"
#include "NBKit/Model/NBRecordFields.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/TimeZone.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

/// One observation of the weather at a location: the present conditions, or one hour of the past
/// 24 hours. Every quantity comes as a metric/imperial pair.
///
/// `dateTime` and `timeZone` are derived from `localObservationDateTime` as soon as the record is
/// parsed, unarchived or given a new observation text, so a record shared across threads never
/// changes on first read. They take no part in archiving, equality or hash.
class NBCurrentConditions : public NBConditions {
public:
    static constexpr const char* ClassName = "NBCurrentConditions";

    /// True when the observation was made in daylight.
    bool isDayTime() const { return m_dayTime; }
    void setDayTime(bool value) { m_dayTime = value; }
    /// Observation time, derived from `localObservationDateTime` when the record is parsed or unarchived; settable (in memory only).
    const std::optional<plat::Date>& dateTime() const { return m_dateTime; }
    /// Fixed-offset zone of the observation, derived from the offset ending `localObservationDateTime`.
    const std::optional<plat::TimeZone>& timeZone() const { return m_timeZone; }
    /// Observation time in seconds since 1970.
    const std::optional<double>& epochTime() const { return m_epochTime; }
    void setEpochTime(std::optional<double> value) { m_epochTime = std::move(value); }
    /// The service's weather-icon number (1 to 44).
    int weatherIcon() const { return m_weatherIcon; }
    void setWeatherIcon(int value) { m_weatherIcon = value; }
    int relativeHumidity() const { return m_relativeHumidity; }
    void setRelativeHumidity(int value) { m_relativeHumidity = value; }
    int uvIndex() const { return m_uvIndex; }
    void setUvIndex(int value) { m_uvIndex = value; }
    int cloudCover() const { return m_cloudCover; }
    void setCloudCover(int value) { m_cloudCover = value; }
    /// Local observation time in the service's date form, ending in its offset from GMT.
    const std::optional<std::string>& localObservationDateTime() const { return m_localObservationDateTime; }
    const std::optional<std::string>& weatherText() const { return m_weatherText; }
    void setWeatherText(std::optional<std::string> value) { m_weatherText = std::move(value); }
    const std::optional<std::string>& uvIndexText() const { return m_uvIndexText; }
    void setUvIndexText(std::optional<std::string> value) { m_uvIndexText = std::move(value); }
    const std::optional<std::string>& obstructionsToVisibility() const { return m_obstructionsToVisibility; }
    void setObstructionsToVisibility(std::optional<std::string> value) { m_obstructionsToVisibility = std::move(value); }
    const std::optional<std::string>& mobileLink() const { return m_mobileLink; }
    void setMobileLink(std::optional<std::string> value) { m_mobileLink = std::move(value); }
    const std::optional<std::string>& link() const { return m_link; }
    void setLink(std::optional<std::string> value) { m_link = std::move(value); }
    const NBWeatherMeasurements& temperature() const { return m_temperature; }
    void setTemperature(NBWeatherMeasurements value) { m_temperature = std::move(value); }
    const NBWeatherMeasurements& thermaraTemperature() const { return m_thermaraTemperature; }
    void setThermaraTemperature(NBWeatherMeasurements value) { m_thermaraTemperature = std::move(value); }
    const NBWeatherMeasurements& thermaraShadeTemperature() const { return m_thermaraShadeTemperature; }
    void setThermaraShadeTemperature(NBWeatherMeasurements value) { m_thermaraShadeTemperature = std::move(value); }
    const NBWeatherMeasurements& dewPoint() const { return m_dewPoint; }
    void setDewPoint(NBWeatherMeasurements value) { m_dewPoint = std::move(value); }
    const NBWeatherMeasurements& visibility() const { return m_visibility; }
    void setVisibility(NBWeatherMeasurements value) { m_visibility = std::move(value); }
    const NBWeatherMeasurements& ceiling() const { return m_ceiling; }
    void setCeiling(NBWeatherMeasurements value) { m_ceiling = std::move(value); }
    const NBWeatherMeasurements& pressure() const { return m_pressure; }
    void setPressure(NBWeatherMeasurements value) { m_pressure = std::move(value); }
    const NBWeatherMeasurements& pastTwentyFourHourTemperatureDeparture() const { return m_pastTwentyFourHourTemperatureDeparture; }
    void setPastTwentyFourHourTemperatureDeparture(NBWeatherMeasurements value) { m_pastTwentyFourHourTemperatureDeparture = std::move(value); }
    const NBWeatherMeasurements& apparentTemperature() const { return m_apparentTemperature; }
    void setApparentTemperature(NBWeatherMeasurements value) { m_apparentTemperature = std::move(value); }
    const NBWeatherMeasurements& windChillTemperature() const { return m_windChillTemperature; }
    void setWindChillTemperature(NBWeatherMeasurements value) { m_windChillTemperature = std::move(value); }
    const NBWeatherMeasurements& precip1hr() const { return m_precip1hr; }
    void setPrecip1hr(NBWeatherMeasurements value) { m_precip1hr = std::move(value); }
    const NBWind& wind() const { return m_wind; }
    void setWind(NBWind value) { m_wind = std::move(value); }
    const NBWind& windGust() const { return m_windGust; }
    void setWindGust(NBWind value) { m_windGust = std::move(value); }
    const NBPressureTendency& pressureTendency() const { return m_pressureTendency; }
    void setPressureTendency(NBPressureTendency value) { m_pressureTendency = std::move(value); }

    /// Sets the observation text and derives `dateTime` and `timeZone` from it again.
    void setLocalObservationDateTime(std::optional<std::string> text);

    bool isForecast() const override { return false; }
    void setDateTime(std::optional<plat::Date> dateTime) override { m_dateTime = std::move(dateTime); }
    const std::optional<double>& epochDateTime() const override { return m_epochTime; }
    const NBMeasurement& temperatureMeasurement() const override { return m_temperature.nb_measurementForCurrentUnitSystem(); }
    const NBMeasurement& thermaraTemperatureMeasurement() const override { return m_thermaraTemperature.nb_measurementForCurrentUnitSystem(); }
    const NBMeasurement& dewPointMeasurement() const override { return m_dewPoint.nb_measurementForCurrentUnitSystem(); }
    const NBMeasurement& visibilityMeasurement() const override { return m_visibility.nb_measurementForCurrentUnitSystem(); }
    const NBMeasurement& ceilingMeasurement() const override { return m_ceiling.nb_measurementForCurrentUnitSystem(); }

    /// Compares `dayTime`, `epochTime`, `weatherIcon`, `relativeHumidity`, `uvIndex`, `cloudCover`, `localObservationDateTime`, `weatherText`, `uvIndexText`, `obstructionsToVisibility`, `mobileLink`, `link`, `temperature`, `thermaraTemperature`, `thermaraShadeTemperature`, `dewPoint`, `visibility`, `ceiling`, `pressure`, `pastTwentyFourHourTemperatureDeparture`, `apparentTemperature`, `windChillTemperature`, `precip1hr`, `wind`, `windGust`, `pressureTendency`.
    bool operator==(const NBCurrentConditions& other) const;
    std::size_t hash() const;
    /// A one-line text for logging.
    std::string description() const;
    void encode(plat::KeyedArchiver& archiver) const;
    static NBCurrentConditions decode(const plat::KeyedUnarchiver& unarchiver);

private:
    void deriveObservationTime();
    bool m_dayTime { false };
    std::optional<plat::Date> m_dateTime;
    std::optional<plat::TimeZone> m_timeZone;
    std::optional<double> m_epochTime;
    int m_weatherIcon { 0 };
    int m_relativeHumidity { 0 };
    int m_uvIndex { 0 };
    int m_cloudCover { 0 };
    std::optional<std::string> m_localObservationDateTime;
    std::optional<std::string> m_weatherText;
    std::optional<std::string> m_uvIndexText;
    std::optional<std::string> m_obstructionsToVisibility;
    std::optional<std::string> m_mobileLink;
    std::optional<std::string> m_link;
    NBWeatherMeasurements m_temperature;
    NBWeatherMeasurements m_thermaraTemperature;
    NBWeatherMeasurements m_thermaraShadeTemperature;
    NBWeatherMeasurements m_dewPoint;
    NBWeatherMeasurements m_visibility;
    NBWeatherMeasurements m_ceiling;
    NBWeatherMeasurements m_pressure;
    NBWeatherMeasurements m_pastTwentyFourHourTemperatureDeparture;
    NBWeatherMeasurements m_apparentTemperature;
    NBWeatherMeasurements m_windChillTemperature;
    NBWeatherMeasurements m_precip1hr;
    NBWind m_wind;
    NBWind m_windGust;
    NBPressureTendency m_pressureTendency;
};
