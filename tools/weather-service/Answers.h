#pragma once

#include "tools/weather-service/LocalTime.h"

#include <optional>
#include <string>
#include <string_view>

namespace weather {

class WeatherModel;
class PlaceDirectory;

/// What one answer is made from: the weather, the places, the address the service is reached at
/// (for links and tile URLs) and the time the answer speaks of.
struct AnswerContext {
    const WeatherModel& model;
    const PlaceDirectory& places;
    std::string baseURL;
    UnixTime now { 0 };
};

/// One answer of the service: the HTTP status, a JSON (or other) body and its expiry.
struct Answer {
    int status { 200 };
    std::string body;
    std::string contentType { "application/json; charset=utf-8" };
    std::optional<UnixTime> expires;
};

/// The answers of the weather API, each a pure function of its context and request.
namespace answers {

Answer error(int status, std::string_view code, std::string_view message, std::string_view reference);

// Locations.
Answer locationSearch(const AnswerContext&, std::string_view query, bool autocomplete, bool details);
Answer locationByKey(const AnswerContext&, std::string_view key, bool details);
Answer geopositionSearch(const AnswerContext&, std::string_view query, bool details);

// Weather.
Answer currentConditions(const AnswerContext&, std::string_view key, bool historical, bool details);
Answer hourlyForecast(const AnswerContext&, int hours, std::string_view key, bool metric);
Answer dailyForecast(const AnswerContext&, int days, std::string_view key, bool metric);
Answer alerts(const AnswerContext&, std::string_view key);
Answer alarms(const AnswerContext&, int days, std::string_view key);
Answer minuteForecast(const AnswerContext&, std::string_view query);

// Map overlays.
Answer overlayMetadata(const AnswerContext&, std::string_view product, std::string_view format);

/// "47.61,-122.33" into a coordinate; nullopt unless two finite numbers in range.
std::optional<std::pair<double, double>> parseCoordinate(std::string_view);

}

}
