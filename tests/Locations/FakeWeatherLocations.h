#pragma once

#include "tests/Support/LoopbackServer.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace veldrin::test {

/// The location calls of the weather service on a loopback server: the position search answers
/// the key registered for its "q" text (404 for an unknown position), the lookup by key answers
/// the registered place, and alerts answer the registered alert count for a key; every other call
/// fails (503). Installs itself as the service URL for its lifetime.
class FakeWeatherLocations {
public:
    struct Place {
        std::string key;
        std::string name;
        double latitude { 0 };
        double longitude { 0 };
        std::string country { "CH" };
    };

    FakeWeatherLocations();
    ~FakeWeatherLocations();

    /// Registers a place; `position` is the "%1.2f,%1.2f" text a fix at it sends.
    void addPlace(const Place& place, const std::string& position = {});
    void setAlertCount(const std::string& key, int count);
    /// Every call of that path prefix answers with this status.
    void setFailing(const std::string& pathPrefix, int status);

    LoopbackServer& server() { return *m_server; }
    int positionSearches() const { return m_server->requestCount("/locations/v1/cities/geoposition/search"); }
    int keyLookups(const std::string& key) const { return m_server->requestCount("/locations/v1/" + key); }
    int alertRequests(const std::string& key) const { return m_server->requestCount("/alerts/v1/" + key); }

    static std::string locationJSON(const Place& place);

private:
    std::unique_ptr<LoopbackServer> m_server;
    mutable std::mutex m_mutex;
    std::map<std::string, Place> m_places;           // by key
    std::map<std::string, std::string> m_positions;  // "q" text to key
    std::map<std::string, int> m_alertCounts;
    std::map<std::string, int> m_failing;
};

}
