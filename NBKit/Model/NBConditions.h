#pragma once

#include "NBKit/Model/NBMeasurement.h"
#include "NBKit/Model/NBWind.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/TimeZone.h"

#include <optional>
#include <string>

/// What an observed hour (NBCurrentConditions) and a forecast hour (NBHourlyForecast) have in
/// common, so one view can show both. `isForecast` tells them apart.
class NBConditions {
public:
    virtual ~NBConditions() = default;

    virtual bool isForecast() const = 0;
    virtual const std::optional<plat::Date>& dateTime() const = 0;
    /// Re-times the hour (in memory only; not archived for observations).
    virtual void setDateTime(std::optional<plat::Date> dateTime) = 0;
    virtual const std::optional<plat::TimeZone>& timeZone() const = 0;
    virtual const std::optional<double>& epochDateTime() const = 0;
    virtual int weatherIcon() const = 0;
    virtual const std::optional<std::string>& weatherText() const = 0;
    virtual int uvIndex() const = 0;
    virtual const std::optional<std::string>& uvIndexText() const = 0;
    virtual int relativeHumidity() const = 0;
    virtual int cloudCover() const = 0;
    /// Observations answer the side of the current unit system (decided at each call); forecasts
    /// answer the measurement in the unit they were fetched in.
    virtual const NBMeasurement& temperatureMeasurement() const = 0;
    virtual const NBMeasurement& thermaraTemperatureMeasurement() const = 0;
    virtual const NBMeasurement& dewPointMeasurement() const = 0;
    virtual const NBMeasurement& visibilityMeasurement() const = 0;
    virtual const NBMeasurement& ceilingMeasurement() const = 0;
    virtual const NBWind& wind() const = 0;
    virtual const NBWind& windGust() const = 0;

protected:
    NBConditions() = default;
    NBConditions(const NBConditions&) = default;
    NBConditions& operator=(const NBConditions&) = default;
};
