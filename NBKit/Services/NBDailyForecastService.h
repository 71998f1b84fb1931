#pragma once

#include "NBKit/Forward.h"
#include "NBKit/Services/NBNetworkService.h"

#include <memory>
#include <string>
#include <vector>

/// The daily forecast of a location for a number of days ("/forecasts/v1/daily/<n>day/<key>", in the
/// chosen unit system). Result: NBForecastSummary.
class NBDailyForecastService final : public NBNetworkService {
public:
    static std::shared_ptr<NBDailyForecastService> serviceWithLocationKey(std::string locationKey, int dailyForecastDuration);

    const std::string& locationKey() const { return m_locationKey; }
    int dailyForecastDuration() const { return m_dailyForecastDuration; }
    std::shared_ptr<const NBForecastSummary> forecastSummary() const;

    void retrieveDailyForecastWithCompletionHandler(CompletionHandler handler);

    std::string cacheId() const override;
    std::string requestURLString() const override;
    /// An answer without a forecast day, one with a date or a temperature (no day at all, or days
    /// whose members were all of the wrong types), is no answer (code 3): a page would show
    /// nothing of it.
    NBEntity parseJSONResponse(const nlohmann::json& root, std::optional<plat::Error>* error) override;

private:
    NBDailyForecastService(std::string locationKey, int dailyForecastDuration);
    std::string m_locationKey;
    int m_dailyForecastDuration;
};
