/*
 * Fetches a single location, either by its key or by its coordinates. The factory used fixes the
 * request type, which then decides both the cache id and the URL; the field of the other type
 * keeps its default and is not read for either. The answer goes through the base class's parsing
 * and is then checked for a key.
 */
#include "NBKit/Services/NBLocationService.h"

#include "NBKit/Cache/NBLocationDAO.h"
#include "NBKit/Model/NBLocationParser.h"
#include "NBKit/Services/NBServiceSettings.h"

#include "Platform/Foundation/TextUtilities.h"
#include "Platform/Foundation/URL.h"

std::shared_ptr<NBLocationService> NBLocationService::serviceWithLocationKey(std::string locationKey)
{
    auto service = std::shared_ptr<NBLocationService>(new NBLocationService());
    service->m_locationFetchRequestType = FetchRequestType::ByKey;
    service->m_locationKey = std::move(locationKey);
    return service;
}

std::shared_ptr<NBLocationService> NBLocationService::serviceWithLocationCoordinate(NBCoordinate coordinate)
{
    auto service = std::shared_ptr<NBLocationService>(new NBLocationService());
    service->m_locationFetchRequestType = FetchRequestType::ByCoordinate;
    service->m_coordinate = coordinate;
    return service;
}

NBLocationService::NBLocationService()
{
    setExpectedJSONResponseClass(NBJSONRootKind::Dictionary);
    setParser(std::make_shared<NBLocationParser>());
    setDao(std::make_shared<NBLocationDAO>());
}

std::string NBLocationService::stringFromCoordinate(NBCoordinate coordinate)
{
    // Rounds to two decimals, so 48.8566, 2.3522 becomes "48.86,2.35". The same text serves as
    // cache id and as query value, so a stored answer matches the request that fetched it.
    return plat::formatC("%1.2f,%1.2f", coordinate.latitude, coordinate.longitude);
}

std::shared_ptr<const NBLocation> NBLocationService::location() const
{
    return result().as<NBLocation>();
}

void NBLocationService::retrieveLocationWithCompletionHandler(CompletionHandler handler)
{
    cleanUp();
    setCompletionHandler(std::move(handler));
    startService();
}

std::string NBLocationService::cacheId() const
{
    return m_locationFetchRequestType == FetchRequestType::ByKey ? m_locationKey : stringFromCoordinate(m_coordinate);
}

std::string NBLocationService::requestURLString() const
{
    constexpr int bits = NBPreferenceQueryParamAPIKey | NBPreferenceQueryParamLanguage;
    // The key becomes part of the path, not a query value, so it is escaped as one path segment: a
    // slash in it cannot add a path level.
    if (m_locationFetchRequestType == FetchRequestType::ByKey)
        return URLStringWithBaseURLString(NBServiceSettings::baseURL() + "/locations/v1/" + plat::URL::percentEncodePathSegment(m_locationKey), bits,
            { { "details", "true" } });
    return URLStringWithBaseURLString(NBServiceSettings::baseURL() + "/locations/v1/cities/geoposition/search", bits,
        { { "q", stringFromCoordinate(m_coordinate) }, { "details", "true" } });
}

NBEntity NBLocationService::parseJSONResponse(const nlohmann::json& root, std::optional<plat::Error>* error)
{
    auto entity = NBNetworkService::parseJSONResponse(root, error);
    auto location = entity.as<NBLocation>();
    // When the base class already failed, the location is null, this check is skipped and the
    // empty entity goes back with the error set there.
    if (location && location->key().value_or(std::string()).empty()) {
        if (error)
            *error = plat::Error::make(ErrorDomain, InvalidResponse);
        return {};
    }
    return entity;
}
