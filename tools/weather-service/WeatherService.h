#pragma once

#include "tools/weather-service/LocalTime.h"
#include "tools/weather-service/PinnedWeather.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {
class Gazetteer;
}

namespace weather {

/// How the service is started.
struct ServiceOptions {
    int port { 0 };                         // 0: any free port
    std::uint64_t seed { 1 };
    std::string apiKey { defaultApiKey };
    std::optional<UnixTime> fixedNow;       // answers speak of this instant instead of the clock's

    /// The client's built-in service key.
    static constexpr const char* defaultApiKey = "4f1d9c2a7b3e46d08a5c1e9f2b7d3a60";
};

/// A failure to inject into the answers of every path that starts with `pathPrefix`.
struct FailureRule {
    /// `WrongTypes` keeps the root's kind and a list's objects, but gives every member of them a
    /// value of another JSON type: what parsers that skip a wrongly typed member must live with.
    enum class Body { Normal, Malformed, WrongKind, WrongTypes, Empty };
    std::string pathPrefix;
    std::optional<int> status;      // answer with this status (and the normal body for it)
    int delayMilliseconds { 0 };    // wait before answering
    Body body { Body::Normal };
    bool dropConnection { false };  // send the head, then close the connection mid-body
    int times { 0 };                // how many requests it applies to; 0: until cleared
    /// Real time after which the rule is gone (the service answers again); none: until cleared.
    /// Measured on the service's own steady clock, not on the time its answers speak of.
    std::optional<std::chrono::steady_clock::time_point> until;
};

/// One hit the analytics endpoint received.
struct AnalyticsHit {
    std::string method;
    std::string path;
    std::map<std::string, std::string> parameters;
    UnixTime receivedAt { 0 };
};

/// A request as the service sees it (the HTTP layer fills it; tests and benchmarks may call
/// `respond` directly).
struct ServiceRequest {
    std::string method { "GET" };
    std::string path;
    std::multimap<std::string, std::string> parameters;
    std::string body;
};

struct ServiceResponse {
    int status { 200 };
    std::string body;
    std::string contentType;
    std::map<std::string, std::string> headers;
    int delayMilliseconds { 0 };
    bool dropConnection { false };
};

/// The local stand-in of the weather REST service and the map-tile service, on 127.0.0.1 only.
/// Answers are deterministic for (location, time, seed). `start` runs the HTTP listener on a
/// thread of its own; every other method is safe from any thread.
///
/// Besides the weather API it serves the analytics endpoint ("/collect", "/batch" and paths under
/// "/analytics/"), the ad request "/upsteed/wap/adrequest" (a house ad, or none after POST
/// {"fill": false} to "/__control/ads", which also lists (GET) and forgets (DELETE) the ad
/// requests), the market partners' logos and pages under "/partners/", the terms and privacy
/// pages and a control API for tests under "/__control/": failures (POST a rule as JSON, DELETE
/// to clear), time (POST {"now": seconds}, DELETE to follow the clock), analytics (GET the
/// hits, DELETE to forget them) and scenario (POST pins of weather states as PinnedWeather reads
/// them, GET the pins in force, DELETE to clear them all or, with ?location=KEY, one place's).
class WeatherService {
public:
    static std::unique_ptr<WeatherService> create(ServiceOptions, std::shared_ptr<const plat::Gazetteer>);
    ~WeatherService();

    /// Binds 127.0.0.1 and starts answering; false when the port can't be had.
    bool start();
    void stop();
    int port() const;
    /// "http://127.0.0.1:<port>".
    std::string url() const;

    ServiceResponse respond(const ServiceRequest&);

    void addFailure(FailureRule);
    /// Adds the failure rules of `text` (one rule or a list, as JSON, as POST /__control/failures
    /// takes them: "path" prefix, and "status", "delayMs", "drop", "body", "times", "forMs"). nullopt when
    /// taken; else what is wrong, and nothing changed.
    std::optional<std::string> addFailures(std::string_view text);
    void clearFailures();
    void setNow(std::optional<UnixTime>);
    UnixTime now() const;
    std::vector<AnalyticsHit> analyticsHits() const;
    /// The ad requests received (as `/__control/ads` lists them), oldest first.
    std::vector<AnalyticsHit> adRequests() const;
    void clearAdRequests();
    /// Whether the ad path answers the house ad (the default) or 204, no ad.
    void setAdFill(bool fill);
    void clearAnalyticsHits();

    /// Pins the weather states of a scenario (one pin or a list, as JSON); its pins replace the
    /// earlier pins of the locations it names. nullopt when taken; else what is wrong, and
    /// nothing changed.
    std::optional<std::string> pinScenario(std::string_view text);
    /// Forgets the pins of one location ("*": the every-place pins), or all of them.
    void clearPins(std::optional<std::string> location = std::nullopt);
    std::vector<Pin> pins() const;

private:
    WeatherService() = default;
    ServiceResponse route(const ServiceRequest&, UnixTime now, std::shared_ptr<const PinnedWeather>);
    struct State;
    std::unique_ptr<State> m_state;
};

}
