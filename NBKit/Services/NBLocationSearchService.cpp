/*
 * Searches cities by name as the user types or by full text. The query type, fixed at creation,
 * picks the endpoint and is part of the cache id, and each new search resets the object before it
 * starts.
 */
#include "NBKit/Services/NBLocationSearchService.h"

#include "NBKit/Cache/NBLocationDAO.h"
#include "NBKit/Model/NBLocationParser.h"
#include "NBKit/Services/NBServiceSettings.h"

std::shared_ptr<NBLocationSearchService> NBLocationSearchService::serviceWithQueryType(int locationSearchQueryType)
{
    return std::shared_ptr<NBLocationSearchService>(new NBLocationSearchService(locationSearchQueryType));
}

NBLocationSearchService::NBLocationSearchService(int locationSearchQueryType)
    : m_locationSearchQueryType(locationSearchQueryType)
{
    setExpectedJSONResponseClass(NBJSONRootKind::Array);
    setParser(std::make_shared<NBLocationParser>());
    setDao(std::make_shared<NBLocationDAO>());
}

std::shared_ptr<const std::vector<NBLocation>> NBLocationSearchService::locations() const
{
    return result().as<std::vector<NBLocation>>();
}

void NBLocationSearchService::retrieveLocationsMatchingName(std::string name, CompletionHandler handler)
{
    // The reset must come first: it clears the completion handler and the remembered request URL,
    // so a handler set before it would be lost.
    cleanUp();
    m_locationName = std::move(name);
    setCompletionHandler(std::move(handler));
    startService();
}

std::string NBLocationSearchService::cacheId() const
{
    // The type keeps the two endpoints' answers for one text apart: "Par" is stored as "Par.0" by
    // autocomplete and "Par.1" by a type 1 search.
    return m_locationName + "." + std::to_string(m_locationSearchQueryType);
}

std::string NBLocationSearchService::requestURLString() const
{
    auto path = m_locationSearchQueryType == 0 ? "/locations/v1/cities/autocomplete" : "/locations/v1/cities/search";
    return URLStringWithBaseURLString(NBServiceSettings::baseURL() + path, NBPreferenceQueryParamAPIKey | NBPreferenceQueryParamLanguage,
        { { "q", m_locationName }, { "details", "true" }, { "alias", "always" } });
}
