#pragma once

#include "NBKit/Model/NBCurrentConditions.h"
#include "NBKit/Model/NBPrecipioForecast.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veldrin::test {

/// One span of a minute forecast: its first and last minute and its precipitation type.
struct MinuteSpan {
    int start;
    int end;
    int type;
};

/// A minute forecast of `count` intervals whose minute is their index, typed by the spans (dry
/// elsewhere), with one summary per span.
inline std::shared_ptr<const NBPrecipioForecast> minuteForecast(int count, const std::vector<MinuteSpan>& spans,
    std::optional<std::string> phrase = "Rain starting in 30 min")
{
    std::vector<NBPrecipioMinute> intervals(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        intervals[static_cast<std::size_t>(i)].setMinute(i);
    std::vector<NBPrecipioSummary> summaries;
    for (const auto& span : spans) {
        for (int i = std::max(span.start, 0); i <= span.end && i < count; ++i) {
            intervals[static_cast<std::size_t>(i)].setPrecipitationType(span.type);
            intervals[static_cast<std::size_t>(i)].setThreshold(span.type ? 3 : 0);
        }
        NBPrecipioSummary summary;
        summary.setStartMinute(span.start);
        summary.setEndMinute(span.end);
        summary.setCountMinute(span.end - span.start + 1);
        summaries.push_back(summary);
    }
    auto forecast = std::make_shared<NBPrecipioForecast>();
    forecast->setIntervals(std::move(intervals));
    forecast->setSummaries(std::move(summaries));
    forecast->setPhrase(std::move(phrase));
    return forecast;
}

/// Present conditions in Celsius: temperature, feels-like and text.
inline std::shared_ptr<const NBCurrentConditions> conditions(std::optional<double> temperature, std::optional<double> feelsLike,
    std::optional<std::string> text = "Light rain")
{
    auto c = std::make_shared<NBCurrentConditions>();
    NBWeatherMeasurements t;
    t.setMetric(NBMeasurement::measurementWithValue(temperature, 17, "C"));
    c->setTemperature(t);
    NBWeatherMeasurements f;
    f.setMetric(NBMeasurement::measurementWithValue(feelsLike, 17, "C"));
    c->setThermaraTemperature(f);
    c->setWeatherText(std::move(text));
    return c;
}

}
