#pragma once

#include "NBKit/Forward.h"
#include "NBKit/Services/NBNetworkService.h"

#include <memory>
#include <string>
#include <vector>

/// The hourly forecast of a location for a number of hours ("/forecasts/v1/hourly/<n>hour/<key>", in
/// the chosen unit system). Result: std::vector<NBHourlyForecast>.
class NBHourlyForecastService final : public NBNetworkService {
public:
    static std::shared_ptr<NBHourlyForecastService> serviceWithLocationKey(std::string locationKey, int hourlyForecastDuration);

    const std::string& locationKey() const { return m_locationKey; }
    int hourlyForecastDuration() const { return m_hourlyForecastDuration; }
    std::shared_ptr<const std::vector<NBHourlyForecast>> hourlyForecasts() const;

    void retrieveHourlyForecastWithCompletionHandler(CompletionHandler handler);

    std::string cacheId() const override;
    std::string requestURLString() const override;
    /// An answer without an hour that has a temperature (no hour at all, or hours whose members
    /// were all of the wrong types) is no answer (code 3): a page would show nothing of it.
    NBEntity parseJSONResponse(const nlohmann::json& root, std::optional<plat::Error>* error) override;

private:
    NBHourlyForecastService(std::string locationKey, int hourlyForecastDuration);
    std::string m_locationKey;
    int m_hourlyForecastDuration;
};
