/*
 * Sets up the base network service for the alerts of one location, with an array as the expected
 * JSON root and a parser and a DAO of its own. The location key is the one parameter of a request.
 */
#include "NBKit/Services/NBAlertService.h"

#include "NBKit/Cache/NBAlertDAO.h"
#include "NBKit/Model/NBAlertParser.h"
#include "NBKit/Services/NBServiceSettings.h"

#include "Platform/Foundation/URL.h"

std::shared_ptr<NBAlertService> NBAlertService::serviceWithLocationKey(std::string locationKey)
{
    return std::shared_ptr<NBAlertService>(new NBAlertService(std::move(locationKey)));
}

NBAlertService::NBAlertService(std::string locationKey)
    : m_locationKey(std::move(locationKey))
{
    setExpectedJSONResponseClass(NBJSONRootKind::Array);
    setParser(std::make_shared<NBAlertParser>());
    setDao(std::make_shared<NBAlertDAO>());
}

std::shared_ptr<const std::vector<NBAlert>> NBAlertService::alerts() const
{
    return result().as<std::vector<NBAlert>>();
}

void NBAlertService::retrieveAlertsWithCompletionHandler(CompletionHandler handler)
{
    // The handler is in place before the start, so a completion cannot arrive without one.
    setCompletionHandler(std::move(handler));
    startService();
}

std::string NBAlertService::requestURLString() const
{
    // Encoding keeps a key with reserved characters within its single path segment.
    return URLStringWithBaseURLString(NBServiceSettings::baseURL() + "/alerts/v1/" + plat::URL::percentEncodePathSegment(m_locationKey),
        NBPreferenceQueryParamAPIKey | NBPreferenceQueryParamLanguage, { { "details", "true" } });
}
