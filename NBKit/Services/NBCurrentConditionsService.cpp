/*
 * Fetches the observations of a location, where one flag chooses between the current ones and the
 * history. The flag decides three things that belong together: the cache id, the end of the URL
 * path and the order of the parsed list. Parsing runs the base class first, then fails an answer
 * without a usable observation, and reverses the history last.
 */
#include "NBKit/Services/NBCurrentConditionsService.h"

#include "NBKit/Cache/NBCurrentConditionsDAO.h"
#include "NBKit/Model/NBCurrentConditions.h"
#include "NBKit/Model/NBCurrentConditionsParser.h"
#include "NBKit/Services/NBServiceSettings.h"

#include "Platform/Foundation/URL.h"

#include <algorithm>

std::shared_ptr<NBCurrentConditionsService> NBCurrentConditionsService::serviceWithLocationKey(std::string locationKey, bool historical)
{
    return std::shared_ptr<NBCurrentConditionsService>(new NBCurrentConditionsService(std::move(locationKey), historical));
}

NBCurrentConditionsService::NBCurrentConditionsService(std::string locationKey, bool historical)
    : m_locationKey(std::move(locationKey))
    , m_historical(historical)
{
    setExpectedJSONResponseClass(NBJSONRootKind::Array);
    setParser(std::make_shared<NBCurrentConditionsParser>());
    setDao(std::make_shared<NBCurrentConditionsDAO>());
}

std::shared_ptr<const std::vector<NBCurrentConditions>> NBCurrentConditionsService::currentConditions() const
{
    return result().as<std::vector<NBCurrentConditions>>();
}

void NBCurrentConditionsService::retrieveCurrentConditionsWithCompletionHandler(CompletionHandler handler)
{
    // The reset comes before the handler is set, so it acts on the previous request and not on the
    // new one.
    cleanUp();
    setCompletionHandler(std::move(handler));
    startService();
}

std::string NBCurrentConditionsService::cacheId() const
{
    // The suffix keeps the two kinds of answer apart: "123" for the current conditions,
    // "123_historical" for the history.
    return m_historical ? m_locationKey + "_historical" : m_locationKey;
}

std::string NBCurrentConditionsService::requestURLString() const
{
    auto path = "/currentconditions/v1/" + plat::URL::percentEncodePathSegment(m_locationKey);
    if (m_historical)
        path += "/historical";
    return URLStringWithBaseURLString(NBServiceSettings::baseURL() + path, NBPreferenceQueryParamAPIKey | NBPreferenceQueryParamLanguage,
        { { "details", "true" } });
}

NBEntity NBCurrentConditionsService::parseJSONResponse(const nlohmann::json& root, std::optional<plat::Error>* error)
{
    auto entity = NBNetworkService::parseJSONResponse(root, error);
    // An empty entity goes back as it is, along with whatever the base class put in `error`.
    if (!entity)
        return entity;
    auto conditions = entity.as<std::vector<NBCurrentConditions>>();
    if (!conditions || conditions->empty()) {
        // The caller may pass no place for the error; the empty entity returned below tells of the
        // failure either way.
        if (error)
            *error = plat::Error::make(ErrorDomain, InvalidResponse, "The parser did not return a NBCurrentConditions object");
        return {};
    }
    // The parsers skip a member of the wrong type; an answer left without any temperature is
    // failed, so it is stored over nothing and retried.
    auto hasTemperature = [](const NBCurrentConditions& observation) {
        return observation.temperature().metric().value() || observation.temperature().imperial().value();
    };
    // One observation with a temperature is enough to accept the answer, and those without one
    // stay in the list.
    if (std::ranges::none_of(*conditions, hasTemperature)) {
        if (error)
            *error = plat::Error::make(ErrorDomain, InvalidResponse, "The answer holds no temperature");
        return {};
    }
    if (!m_historical)
        return entity;
    // Fills a new list from back to front and leaves the parsed one as it was: c, b, a becomes a,
    // b, c.
    std::vector<NBCurrentConditions> reversed(conditions->rbegin(), conditions->rend());
    return NBEntity::make(std::move(reversed));
}
