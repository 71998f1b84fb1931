/*
 * Answers the weather service's location and alert calls from tables in memory. One handler on the
 * loopback server tries the request path against the registered failures, the position search, the
 * lookup by key and the alerts, in that order. Tests fill the tables through the setters, which
 * take the same mutex as the handler, so they can change an answer while the server runs. The
 * service's base URL points here from the constructor to the destructor.
 */
#include "tests/Locations/FakeWeatherLocations.h"

#include "NBKit/Services/NBServiceSettings.h"

#include <nlohmann/json.hpp>

namespace veldrin::test {

FakeWeatherLocations::FakeWeatherLocations()
    : m_server(std::make_unique<LoopbackServer>())
{
    m_server->setDefaultHandler([this](const LoopbackServer::Request& request) -> LoopbackServer::Response {
        std::lock_guard lock(m_mutex);
        // Failures come first, so they override registered places and alerts. If two prefixes
        // match, the shorter one decides, because it sorts first in the map: with "/alerts" and
        // "/alerts/v1/200" both set, the status of "/alerts" is sent.
        for (auto& [prefix, status] : m_failing) {
            if (request.path.starts_with(prefix))
                return { status, "{\"Message\":\"failing\"}" };
        }
        const std::string search = "/locations/v1/cities/geoposition/search";
        // This exact match must stay ahead of the "/locations/v1/" prefix, which the search path
        // also starts with. The lookup would otherwise take "cities/geoposition/search" for a key
        // and answer 404.
        if (request.path == search) {
            auto q = request.params.find("q");
            // A request without "q" ends in the same 404 as an unknown position.
            auto key = q == request.params.end() ? m_positions.end() : m_positions.find(q->second);
            if (key == m_positions.end())
                return { 404, "{\"Message\":\"no place\"}" };
            // The lookup cannot miss: addPlace stores a place and its position under one lock, and
            // places are never removed.
            return { 200, locationJSON(m_places.at(key->second)) };
        }
        const std::string byKey = "/locations/v1/";
        if (request.path.starts_with(byKey)) {
            auto place = m_places.find(request.path.substr(byKey.size()));
            if (place == m_places.end())
                return { 404, "{\"Message\":\"no place\"}" };
            return { 200, locationJSON(place->second) };
        }
        const std::string alerts = "/alerts/v1/";
        if (request.path.starts_with(alerts)) {
            auto key = request.path.substr(alerts.size());
            // A key without a registered count gets an empty array with status 200, so "no alerts"
            // is a successful answer.
            auto count = m_alertCounts.contains(key) ? m_alertCounts.at(key) : 0;
            auto array = nlohmann::json::array();
            for (int i = 0; i < count; ++i)
                array.push_back({ { "AlertID", 100 + i }, { "Description", { { "Localized", "Storm warning" }, { "English", "Storm warning" } } } });
            return { 200, array.dump() };
        }
        // Not 404: for some calls (the minute forecast) that status is an answer, "not offered here".
        return { 503, "{\"Message\":\"not served by this fake\"}" };
    });
    NBServiceSettings::setBaseURL(m_server->baseURL());
}

FakeWeatherLocations::~FakeWeatherLocations()
{
    // Stop the server first: its handlers read the tables below from its own threads.
    m_server.reset();
    NBServiceSettings::setBaseURL(std::nullopt);
}

void FakeWeatherLocations::addPlace(const Place& place, const std::string& position)
{
    std::lock_guard lock(m_mutex);
    // Adding a key again replaces its place, and positions registered for it earlier then lead to
    // the new one.
    m_places[place.key] = place;
    if (!position.empty())
        m_positions[position] = place.key;
}

void FakeWeatherLocations::setAlertCount(const std::string& key, int count)
{
    std::lock_guard lock(m_mutex);
    m_alertCounts[key] = count;
}

void FakeWeatherLocations::setFailing(const std::string& pathPrefix, int status)
{
    std::lock_guard lock(m_mutex);
    if (status == 0)
        m_failing.erase(pathPrefix);
    else
        m_failing[pathPrefix] = status;
}

std::string FakeWeatherLocations::locationJSON(const Place& place)
{
    // The administrative area is the same for each place, even when its country differs.
    nlohmann::json json = {
        { "Version", 1 },
        { "Key", place.key },
        { "Type", "City" },
        { "Rank", 10 },
        { "LocalizedName", place.name },
        { "EnglishName", place.name },
        { "Country", { { "ID", place.country }, { "LocalizedName", place.country }, { "EnglishName", place.country } } },
        { "AdministrativeArea", { { "ID", "ZH" }, { "LocalizedName", "Zurich" }, { "EnglishName", "Zurich" }, { "CountryID", place.country } } },
        { "GeoPosition", { { "Latitude", place.latitude }, { "Longitude", place.longitude } } },
    };
    return json.dump();
}

}
