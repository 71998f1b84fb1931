/*
 * Formats the numbers shown in the strip and on the zoomed bars. Temperatures go through the
 * shared formatter, and precipitation is rounded to a whole number without a sign.
 */
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastValueText.h"

#include "NBKit/Model/NBConditions.h"
#include "UIToolkit/NBFormatterFactory.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastExtremes.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastGraphGeometry.h"

#include <cmath>

std::optional<std::string> NBHourlyForecastValueText::weatherDataText(const NBConditions& hour, std::uint32_t cellType)
{
    switch (cellType) {
    case NBHourlyForecastExtremes::Temperature:
        return NBFormatterFactory::temperatureStringWithMeasurement(hour.temperatureMeasurement()) + "°";
    case NBHourlyForecastExtremes::Thermara:
        return NBFormatterFactory::temperatureStringWithMeasurement(hour.thermaraTemperatureMeasurement()) + "°";
    case NBHourlyForecastExtremes::Precipitation: {
        auto value = NBHourlyForecastGraphGeometry::barValue(hour, cellType);
        // An hour that is not a forecast has no probability to show: any positive value reads
        // "100", and zero or a missing value reads "0". A forecast of 37.5 rounds to "38", and a
        // missing one gives "0".
        if (!hour.isForecast())
            return value && *value > 0 ? "100" : "0";
        return std::to_string(static_cast<long long>(std::lround(value.value_or(0))));
    }
    default:
        return std::nullopt;
    }
}

std::string NBHourlyForecastValueText::accessoryText(std::optional<double> value, std::uint32_t extremesType, std::size_t hourIndex, bool zoomed)
{
    // While zoomed, index 3 stays blank and index 4 with a precipitation value of 62.4 reads "62".
    if (!zoomed || hourIndex % 2 != 0)
        return "";
    if (!value)
        return "--";
    if (extremesType == NBHourlyForecastExtremes::Precipitation)
        return std::to_string(static_cast<long long>(std::lround(*value)));
    return NBFormatterFactory::temperatureStringWithNumber(*value);
}
