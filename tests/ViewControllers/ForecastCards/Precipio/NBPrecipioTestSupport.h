#pragma once

#include "Locations/NBUserLocation.h"
#include "NBKit/Model/NBPrecipioForecast.h"
#include "Platform/Foundation/TimeZone.h"
#include "tests/Locations/LocationsTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace veldrin::test {

/// 14:00 on 9 December 2026, GMT: the start of the minute forecasts below.
constexpr double PrecipioStart = 1796824800;

/// A minute forecast of `count` minutes from `start`, each typed by `types` (dry past its end),
/// rain tinted blue, with its short phrase, time and zone (`zone`, GMT by default).
inline std::shared_ptr<const NBPrecipioForecast> precipioForecast(int count, const std::vector<int>& types = {}, double start = PrecipioStart,
    std::optional<plat::TimeZone> zone = plat::TimeZone::gmt(), std::string phrase = "Rain starting in 30 min")
{
    std::vector<NBPrecipioMinute> intervals(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto& minute = intervals[static_cast<std::size_t>(i)];
        int type = static_cast<std::size_t>(i) < types.size() ? types[static_cast<std::size_t>(i)] : 0;
        minute.setMinute(i);
        minute.setPrecipitationType(type);
        minute.setThreshold(type ? 2 : 0);
        minute.setShortPhrase(type ? "Light Rain" : "No Precipitation");
        minute.setSimplifiedColor(type ? std::optional(plat::Color::fromRGB(0.2, 0.5, 1)) : std::nullopt);
        minute.setDateTime(plat::Date::fromTimeIntervalSince1970(start + 60.0 * i));
        minute.setTimeZone(zone);
    }
    auto forecast = std::make_shared<NBPrecipioForecast>();
    forecast->setIntervals(std::move(intervals));
    forecast->setPhrase(std::move(phrase));
    return forecast;
}

/// Types for `count` minutes: dry before `from`, rain from it.
inline std::vector<int> rainFrom(int from, int count = 120)
{
    std::vector<int> types(static_cast<std::size_t>(count), 0);
    for (int i = from; i < count; ++i)
        types[static_cast<std::size_t>(i)] = 1;
    return types;
}

inline std::shared_ptr<NBUserLocation> precipioLocation(const std::string& key = "328328", bool geo = false)
{
    auto location = std::make_shared<NBUserLocation>();
    location->setLocation(makeLocation(key, 51.5, -0.12, "GB", std::nullopt, "London"));
    if (geo)
        location->setGeoLocation(true);
    return location;
}

}
