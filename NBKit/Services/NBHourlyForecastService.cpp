/*
 * Fetches the hourly forecast of a location for a given number of hours as a list. The override of
 * the parsing step accepts what the base class made of the answer if at least one hour has a
 * temperature, and otherwise returns an empty entity with an error. The number of hours is part of
 * both the URL path and the cache id.
 */
#include "NBKit/Services/NBHourlyForecastService.h"

#include "NBKit/Cache/NBHourlyForecastDAO.h"
#include "NBKit/Model/NBHourlyForecast.h"
#include "NBKit/Model/NBHourlyForecastParser.h"
#include "NBKit/Services/NBServiceSettings.h"

#include "Platform/Foundation/URL.h"

#include <algorithm>

std::shared_ptr<NBHourlyForecastService> NBHourlyForecastService::serviceWithLocationKey(std::string locationKey, int hourlyForecastDuration)
{
    return std::shared_ptr<NBHourlyForecastService>(new NBHourlyForecastService(std::move(locationKey), hourlyForecastDuration));
}

NBHourlyForecastService::NBHourlyForecastService(std::string locationKey, int hourlyForecastDuration)
    : m_locationKey(std::move(locationKey))
    , m_hourlyForecastDuration(hourlyForecastDuration)
{
    setExpectedJSONResponseClass(NBJSONRootKind::Array);
    setParser(std::make_shared<NBHourlyForecastParser>());
    setDao(std::make_shared<NBHourlyForecastDAO>());
}

std::shared_ptr<const std::vector<NBHourlyForecast>> NBHourlyForecastService::hourlyForecasts() const
{
    return result().as<std::vector<NBHourlyForecast>>();
}

void NBHourlyForecastService::retrieveHourlyForecastWithCompletionHandler(CompletionHandler handler)
{
    // Set first, so that the handler is there however soon the service completes.
    setCompletionHandler(std::move(handler));
    startService();
}

std::string NBHourlyForecastService::cacheId() const
{
    // Key "123" gives "123.12" for 12 hours and "123.24" for 24, so a short forecast does not take
    // the place of a long one.
    return m_locationKey + "." + std::to_string(m_hourlyForecastDuration);
}

NBEntity NBHourlyForecastService::parseJSONResponse(const nlohmann::json& root, std::optional<plat::Error>* error)
{
    auto entity = NBNetworkService::parseJSONResponse(root, error);
    auto hours = entity.as<std::vector<NBHourlyForecast>>();
    if (!hours)
        return entity;
    // Tests that a value is present, not how large it is, so an hour at 0 degrees counts. An empty
    // list has no such hour and fails as well; hours without a temperature stay in an accepted
    // list.
    if (std::ranges::none_of(*hours, [](const NBHourlyForecast& hour) { return hour.temperature().value().has_value(); })) {
        if (error)
            *error = plat::Error::make(ErrorDomain, InvalidResponse, "The answer holds no temperature");
        return {};
    }
    return entity;
}

std::string NBHourlyForecastService::requestURLString() const
{
    auto path = "/forecasts/v1/hourly/" + std::to_string(m_hourlyForecastDuration) + "hour/" + plat::URL::percentEncodePathSegment(m_locationKey);
    // The metric flag is passed besides the key and language flags, because the answer comes in
    // one unit system.
    return URLStringWithBaseURLString(NBServiceSettings::baseURL() + path, NBPreferenceQueryParamAPIKey | NBPreferenceQueryParamLanguage | NBPreferenceQueryParamMetric, { { "details", "true" } });
}
