#pragma once

#include "NBKit/Forward.h"
#include "NBKit/Model/NBCoordinate.h"
#include "NBKit/Services/NBNetworkService.h"

#include <memory>
#include <string>
#include <vector>

/// The minute-by-minute precipitation forecast at a position ("/forecasts/v1/minute/1minute",
/// q = "%1.4f,%1.4f", also its cache id). Result: NBPrecipioForecast.
class NBPrecipioForecastService final : public NBNetworkService {
public:
    static std::shared_ptr<NBPrecipioForecastService> serviceWithLocationCoordinate(NBCoordinate coordinate);
    static std::string stringFromCoordinate(NBCoordinate coordinate);

    const NBCoordinate& locationCoordinate() const { return m_locationCoordinate; }
    std::shared_ptr<const NBPrecipioForecast> precipioForecast() const;

    /// Resets the object first, so it can be asked again.
    void retrieveLocationWithCompletionHandler(CompletionHandler handler);

    std::string cacheId() const override { return stringFromCoordinate(m_locationCoordinate); }
    std::string requestURLString() const override;
    /// The service answers 404 where the minute forecast is not offered (outside its countries,
    /// or too far from any place of them): an answer, not a failure. It is a forecast without
    /// minutes, summaries or phrase, stored like any other.
    NBEntity resultForErrorStatus(int statusCode) const override;
    /// An answer (status 200) without a minute, a summary or a phrase is no answer (code 3): its
    /// members were all of the wrong types, say. Stored, it would read as "not offered here".
    NBEntity parseJSONResponse(const nlohmann::json& root, std::optional<plat::Error>* error) override;

private:
    explicit NBPrecipioForecastService(NBCoordinate coordinate);
    NBCoordinate m_locationCoordinate;
};
