/*
 * Asks the weather API for the minute forecast at one coordinate. The constructor gives the base
 * class the root kind, parser and store; a retrieve then starts the base's run, which relies on
 * the overrides here for URL, parsing and error statuses. A 404 yields an empty forecast as a
 * result, while an equally empty parsed body becomes an error.
 */
#include "NBKit/Services/NBPrecipioForecastService.h"

#include "NBKit/Cache/NBPrecipioForecastDAO.h"
#include "NBKit/Model/NBPrecipioForecast.h"
#include "NBKit/Model/NBPrecipioParser.h"
#include "NBKit/Services/NBServiceSettings.h"

#include "Platform/Foundation/TextUtilities.h"

std::shared_ptr<NBPrecipioForecastService> NBPrecipioForecastService::serviceWithLocationCoordinate(NBCoordinate coordinate)
{
    // `std::make_shared` cannot reach the private constructor, hence the plain `new`.
    return std::shared_ptr<NBPrecipioForecastService>(new NBPrecipioForecastService(coordinate));
}

NBPrecipioForecastService::NBPrecipioForecastService(NBCoordinate coordinate)
    : m_locationCoordinate(coordinate)
{
    setExpectedJSONResponseClass(NBJSONRootKind::Dictionary);
    setParser(std::make_shared<NBPrecipioParser>());
    setDao(std::make_shared<NBPrecipioForecastDAO>());
}

std::string NBPrecipioForecastService::stringFromCoordinate(NBCoordinate coordinate)
{
    // Four decimals: 52.52 and 13.405 give "52.5200,13.4050". Positions that round alike share one
    // cache id and one request URL.
    return plat::formatC("%1.4f,%1.4f", coordinate.latitude, coordinate.longitude);
}

std::shared_ptr<const NBPrecipioForecast> NBPrecipioForecastService::precipioForecast() const
{
    return result().as<NBPrecipioForecast>();
}

void NBPrecipioForecastService::retrieveLocationWithCompletionHandler(CompletionHandler handler)
{
    // Has to come first, since it clears the completion block that the next line stores.
    cleanUp();
    setCompletionHandler(std::move(handler));
    startService();
}

std::string NBPrecipioForecastService::requestURLString() const
{
    return URLStringWithBaseURLString(NBServiceSettings::baseURL() + "/forecasts/v1/minute/1minute",
        NBPreferenceQueryParamAPIKey | NBPreferenceQueryParamLanguage, { { "q", stringFromCoordinate(m_locationCoordinate) }, { "details", "true" } });
}

NBEntity NBPrecipioForecastService::parseJSONResponse(const nlohmann::json& root, std::optional<plat::Error>* error)
{
    auto entity = NBNetworkService::parseJSONResponse(root, error);
    auto forecast = entity.as<NBPrecipioForecast>();
    // All three must be missing: a forecast with only a phrase passes.
    if (forecast && forecast->intervals().empty() && forecast->summaries().empty() && !forecast->phrase()) {
        if (error)
            *error = plat::Error::make(ErrorDomain, InvalidResponse, "The answer holds no minute forecast");
        return {};
    }
    return entity;
}

NBEntity NBPrecipioForecastService::resultForErrorStatus(int statusCode) const
{
    constexpr int NotOfferedHere = 404;
    return statusCode == NotOfferedHere ? NBEntity::make(NBPrecipioForecast()) : NBEntity();
}
