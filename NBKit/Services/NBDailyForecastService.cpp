/*
 * Fetches the forecast summary of a location for a given number of days, as a JSON object and not
 * an array. The base class parses the answer, and the override then looks through the days and
 * turns a summary without a usable one into an error. The number of days is part of both the URL
 * and the cache id.
 */
#include "NBKit/Services/NBDailyForecastService.h"

#include "NBKit/Cache/NBForecastSummaryDAO.h"
#include "NBKit/Model/NBForecastSummary.h"
#include "NBKit/Model/NBForecastSummaryParser.h"
#include "NBKit/Services/NBServiceSettings.h"

#include "Platform/Foundation/URL.h"

#include <algorithm>

std::shared_ptr<NBDailyForecastService> NBDailyForecastService::serviceWithLocationKey(std::string locationKey, int dailyForecastDuration)
{
    return std::shared_ptr<NBDailyForecastService>(new NBDailyForecastService(std::move(locationKey), dailyForecastDuration));
}

NBDailyForecastService::NBDailyForecastService(std::string locationKey, int dailyForecastDuration)
    : m_locationKey(std::move(locationKey))
    , m_dailyForecastDuration(dailyForecastDuration)
{
    setExpectedJSONResponseClass(NBJSONRootKind::Dictionary);
    setParser(std::make_shared<NBForecastSummaryParser>());
    setDao(std::make_shared<NBForecastSummaryDAO>());
}

std::shared_ptr<const NBForecastSummary> NBDailyForecastService::forecastSummary() const
{
    return result().as<NBForecastSummary>();
}

void NBDailyForecastService::retrieveDailyForecastWithCompletionHandler(CompletionHandler handler)
{
    setCompletionHandler(std::move(handler));
    startService();
}

std::string NBDailyForecastService::cacheId() const
{
    // A forecast of 5 days for key "123" is kept as "123.5", apart from one of 10 days as
    // "123.10".
    return m_locationKey + "." + std::to_string(m_dailyForecastDuration);
}

NBEntity NBDailyForecastService::parseJSONResponse(const nlohmann::json& root, std::optional<plat::Error>* error)
{
    auto entity = NBNetworkService::parseJSONResponse(root, error);
    auto summary = entity.as<NBForecastSummary>();
    // Without a summary there are no days to check, so the outcome of the base class stands.
    if (!summary)
        return entity;
    // A day is one a page can place (its date) or tell of (its temperatures).
    auto isForecastDay = [](const NBDailyForecast& day) {
        // Any one of the four is enough: a day with just a maximum temperature counts, as does one
        // with just a date.
        return day.date() || day.epochDate() || day.temperature().maximum().value() || day.temperature().minimum().value();
    };
    // An empty list satisfies `none_of` as well, so a summary without days fails here too. A
    // single usable day lets the whole summary through unchanged.
    if (std::ranges::none_of(summary->dailyForecasts(), isForecastDay)) {
        if (error)
            *error = plat::Error::make(ErrorDomain, InvalidResponse, "The answer holds no forecast day");
        return {};
    }
    return entity;
}

std::string NBDailyForecastService::requestURLString() const
{
    auto path = "/forecasts/v1/daily/" + std::to_string(m_dailyForecastDuration) + "day/" + plat::URL::percentEncodePathSegment(m_locationKey);
    return URLStringWithBaseURLString(NBServiceSettings::baseURL() + path, NBPreferenceQueryParamAPIKey | NBPreferenceQueryParamLanguage | NBPreferenceQueryParamMetric, { { "details", "true" } });
}
