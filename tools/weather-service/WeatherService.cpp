/*
 * Serves weather products, radar tiles, analytics and ad requests over local HTTP, and lets a
 * client steer the service at run time. A request enters through the server's callback into
 * `respond`, which sends control paths to `control` and the rest past the failure rules and the
 * answer cache to `route`. `route` lays the current pins over the seeded weather and picks the
 * product by path; a matching failure rule then changes the finished answer. Clock, rules, pins
 * and recorded hits share one mutex in `State`, while the cache locks itself. `create` must come
 * before `start`, and `stop` ends the server before the state goes.
 */
#include "tools/weather-service/WeatherService.h"

#include "tools/weather-service/Answers.h"
#include "tools/weather-service/HouseAd.h"
#include "tools/weather-service/HttpServer.h"
#include "tools/weather-service/Places.h"
#include "tools/weather-service/Products.h"
#include "tools/weather-service/TileRenderer.h"
#include "tools/weather-service/WeatherModel.h"

#include "Platform/Location/Gazetteer.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <deque>
#include <list>
#include <mutex>
#include <regex>
#include <unordered_map>

namespace weather {

namespace {

using nlohmann::json;

// Recently made answers by request and minute: the same question within a minute gets the
// same bytes without recomputing the weather. Capped by bytes, not by count: answers run from a
// few bytes to a long forecast, and distinct questions are the client's to choose.
class AnswerCache {
public:
    // Returns a copy, so the caller may change its answer after the lock is gone without touching
    // the cached one. `respond` relies on this when a failure rule damages a cached answer.
    std::optional<ServiceResponse> find(const std::string& key)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_entries.find(key);
        if (it == m_entries.end())
            return std::nullopt;
        // The key moves to the front, which marks it as the most recently used. Splicing a list
        // keeps its iterators valid, so the stored `position` needs no update.
        m_order.splice(m_order.begin(), m_order, it->second.position);
        return it->second.response;
    }

    // Keeps the first answer when a key is already present: two threads may both miss and compute
    // the same answer, and the second one is dropped here. An answer larger than an eighth of the
    // capacity (4 MiB) is not stored, as it would push out too many others.
    void insert(const std::string& key, const ServiceResponse& response)
    {
        std::size_t size = sizeOf(key, response);
        std::lock_guard lock(m_mutex);
        if (size > capacityBytes / 8 || m_entries.count(key))
            return;
        m_order.push_front(key);
        m_entries.emplace(key, Entry { response, m_order.begin(), size });
        m_bytes += size;
        // Evicts from the least recently used end. The entry just added sits at the front and
        // takes at most an eighth of the capacity, so the loop ends before it reaches that one.
        // The map entry has to go first, because its key is looked up through the list's last
        // element.
        while (m_bytes > capacityBytes) {
            auto oldest = m_entries.find(m_order.back());
            m_bytes -= oldest->second.bytes;
            m_entries.erase(oldest);
            m_order.pop_back();
        }
    }

    static constexpr std::size_t capacityBytes = 32 * 1024 * 1024;

private:
    // An estimate, not an exact count. A 100-byte key with a 5000-byte body, a 31-byte content
    // type and no headers counts as 200 + 5000 + 31 + 256 = 5487 bytes.
    static std::size_t sizeOf(const std::string& key, const ServiceResponse& response)
    {
        // The key is held twice (map and order); the rest is the answer and a fixed overhead.
        std::size_t size = 2 * key.size() + response.body.size() + response.contentType.size() + 256;
        for (auto& [name, value] : response.headers)
            size += name.size() + value.size() + 64;
        return size;
    }

    struct Entry {
        ServiceResponse response;
        // Points at this entry's key in `m_order`. Map and list must gain and lose their elements
        // together, or this iterator dangles.
        std::list<std::string>::iterator position;
        // The size added to `m_bytes` on insertion, kept so that eviction subtracts exactly the
        // same amount.
        std::size_t bytes { 0 };
    };
    std::mutex m_mutex;
    std::list<std::string> m_order;
    std::unordered_map<std::string, Entry> m_entries;
    std::size_t m_bytes { 0 };
};

// A missing parameter and one given without a value both read as an empty string. Code that must
// tell them apart has to search `parameters` itself, as the scenario's DELETE does.
std::string parameter(const ServiceRequest& request, const std::string& name)
{
    auto it = request.parameters.find(name);
    return it == request.parameters.end() ? std::string() : it->second;
}

// Matches exact lower-case spellings; anything else, "True" and an absent parameter included,
// counts as false.
bool isTrue(const std::string& value) { return value == "true" || value == "1" || value == "yes"; }

// Takes over the answer's body instead of copying it, so the caller's `Answer` is spent
// afterwards. The Expires header is set only when the answer carries an expiry.
ServiceResponse fromAnswer(Answer&& answer)
{
    ServiceResponse response;
    response.status = answer.status;
    response.body = std::move(answer.body);
    response.contentType = answer.contentType;
    if (answer.expires)
        response.headers["Expires"] = localtime::formatHTTPDate(*answer.expires);
    return response;
}

ServiceResponse jsonResponse(int status, const json& body)
{
    ServiceResponse response;
    response.status = status;
    response.body = body.dump();
    response.contentType = "application/json; charset=utf-8";
    return response;
}

ServiceResponse errorResponse(int status, std::string_view code, std::string_view message, std::string_view path)
{
    return fromAnswer(answers::error(status, code, message, path));
}

// Title and text go into the HTML unescaped, so they must already be valid markup. The callers in
// `route` pass fixed strings.
ServiceResponse page(std::string_view title, std::string_view text)
{
    ServiceResponse response;
    response.contentType = "text/html; charset=utf-8";
    response.body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
                    "content=\"width=device-width\"><title>"
        + std::string(title) + "</title></head><body><h1>" + std::string(title) + "</h1><p>" + std::string(text)
        + "</p></body></html>";
    return response;
}

// A repeated field keeps its last value: "a=1&a=2" gives a = 2. The parser comes from httplib's
// `detail` namespace, which is not its public interface, so check this call when the library is
// upgraded.
std::map<std::string, std::string> decodeForm(const std::string& text)
{
    std::map<std::string, std::string> values;
    httplib::Params params;
    httplib::detail::parse_query_text(text, params);
    for (auto& [key, value] : params)
        values[key] = value;
    return values;
}

// Decides three things at once: these paths need the service key, accept GET only, and may be
// cached. A new API family has to be added here as well as in `route`, or its requests skip the
// key check.
bool isWeatherAPIPath(const std::string& path)
{
    for (const char* prefix : { "/locations/", "/currentconditions/", "/forecasts/", "/alerts/", "/alarms/" })
        if (path.starts_with(prefix))
            return true;
    return false;
}

}

struct WeatherService::State {
    ServiceOptions options;
    std::shared_ptr<const plat::Gazetteer> gazetteer;
    PlaceDirectory places;
    std::unique_ptr<HttpServer> server;
    int port { 0 };

    mutable std::mutex mutex;   // guards the fields below
    std::optional<UnixTime> fixedNow;
    std::vector<FailureRule> failures;
    std::deque<AnalyticsHit> hits;          // the newest last, within the caps below
    std::size_t hitBytes { 0 };
    std::deque<AnalyticsHit> adRequests;    // the newest last, at most maxAdRequests
    bool adFill { true };
    static constexpr std::size_t maxAdRequests = 10000;
    std::shared_ptr<const PinnedWeather> pinned;   // null while nothing is pinned
    std::uint64_t pinGeneration { 0 };             // answers cached under other pins don't count

    // Has its own lock and is used without holding `mutex`, so the two locks never nest.
    AnswerCache cache;

    // Members are initialised in the order of their declaration. `places` and `fixedNow` therefore
    // read the members `gazetteer` and `options`, which are ready by then, and not the parameters,
    // which have been moved from.
    State(ServiceOptions o, std::shared_ptr<const plat::Gazetteer> g)
        : options(std::move(o))
        , gazetteer(std::move(g))
        , places(gazetteer)
        , fixedNow(options.fixedNow)
    {
    }

    // A test reads back at most the recent hits; the caps keep a client that posts without end
    // from growing the service without end. Old hits make room before new ones go in.
    static constexpr std::size_t maxHits = 100000;
    static constexpr std::size_t maxHitBytes = 16 * 1024 * 1024;

    // `keepHits` calls this once when a hit goes in and again when it is dropped, so a stored hit
    // must not change in between or `hitBytes` drifts from the real sum.
    static std::size_t sizeOf(const AnalyticsHit& hit)
    {
        std::size_t size = sizeof(AnalyticsHit) + hit.method.size() + hit.path.size();
        for (auto& [key, value] : hit.parameters)
            size += key.size() + value.size() + 96;   // a map node and two strings
        return size;
    }

    // Expects the batch oldest first. It walks back from the newest hit until a cap is reached, so
    // `keepFrom` ends at the first hit to keep: of 10 hits where only the last 4 fit, it is 6.
    // This part touches no shared state and runs before the lock.
    void keepHits(std::vector<AnalyticsHit> received)
    {
        // Of one oversized batch only its newest hits can stay.
        std::size_t keepFrom = received.size();
        std::size_t count = 0, bytes = 0;
        while (keepFrom > 0 && count < maxHits) {
            std::size_t size = sizeOf(received[keepFrom - 1]);
            if (bytes + size > maxHitBytes)
                break;
            bytes += size;
            ++count;
            --keepFrom;
        }
        std::lock_guard lock(mutex);
        // Makes room for the whole kept part before adding it. That part alone fits both caps, so
        // emptying the deque is enough in the worst case.
        while (!hits.empty() && (hits.size() + count > maxHits || hitBytes + bytes > maxHitBytes)) {
            hitBytes -= sizeOf(hits.front());
            hits.pop_front();
        }
        for (std::size_t i = keepFrom; i < received.size(); ++i)
            hits.push_back(std::move(received[i]));
        hitBytes += bytes;
    }

    // The first rule in order of addition whose prefix fits wins, even if a later one has a longer
    // prefix. Looking up a rule also uses it up, so call this once per request.
    std::optional<FailureRule> failureFor(const std::string& path)
    {
        std::lock_guard lock(mutex);
        const auto now = std::chrono::steady_clock::now();
        std::erase_if(failures, [&](const FailureRule& rule) { return rule.until && *rule.until <= now; });
        for (auto it = failures.begin(); it != failures.end(); ++it) {
            if (!path.starts_with(it->pathPrefix))
                continue;
            // Copied before the count goes down, since the erase below destroys the original. With
            // `times` 2 the first request leaves 1 and the second reaches 0 and removes the rule;
            // a rule with `times` 0 is not counted and stays until it expires or is cleared.
            FailureRule rule = *it;
            if (it->times > 0 && --it->times == 0)
                failures.erase(it);
            return rule;
        }
        return std::nullopt;
    }
};

// Returns null without a gazetteer, as the place directory is built on it.
std::unique_ptr<WeatherService> WeatherService::create(ServiceOptions options, std::shared_ptr<const plat::Gazetteer> gazetteer)
{
    if (!gazetteer)
        return nullptr;
    std::unique_ptr<WeatherService> service(new WeatherService);
    service->m_state = std::make_unique<State>(std::move(options), std::move(gazetteer));
    return service;
}

WeatherService::~WeatherService() { stop(); }

// Calling it while the server runs changes nothing and succeeds. A port of 0 or less from `listen`
// means failure; the server is dropped then, so a later call can try again.
bool WeatherService::start()
{
    State& s = *m_state;
    if (s.server)
        return true;
    // The handler captures `this`, so the server must not outlive the service. The destructor
    // calls `stop` for that reason.
    s.server = HttpServer::create([this](ServiceRequest&& request) { return respond(request); });
    s.port = s.server->listen(s.options.port);
    if (s.port <= 0) {
        s.server.reset();
        return false;
    }
    return true;
}

// May be called repeatedly, and also without a state, which is the case when `create` fails
// between making the service and filling `m_state`. The port number stays as it was.
void WeatherService::stop()
{
    if (!m_state)
        return;
    if (m_state->server) {
        m_state->server->stop();
        m_state->server.reset();
    }
}

int WeatherService::port() const { return m_state->port; }
// Holds a usable port only after `start` has succeeded; before that the port is 0.
std::string WeatherService::url() const { return "http://127.0.0.1:" + std::to_string(m_state->port); }

void WeatherService::addFailure(FailureRule rule)
{
    std::lock_guard lock(m_state->mutex);
    m_state->failures.push_back(std::move(rule));
}

namespace {

// Every member of the answer's object (or of each object of its list) gets a value of another
// JSON type: a string where an object or a list belongs, an empty object where a string, number,
// truth value or null belongs. A body that is no JSON stays as it is.
std::string withWrongTypes(const std::string& body)
{
    // With exceptions turned off, text that is no JSON gives a discarded value, which the next
    // check catches.
    json root = json::parse(body, nullptr, false);
    if (root.is_discarded())
        return body;
    // Works on the top level only: {"a":1,"b":[2]} becomes {"a":{},"b":"wrong type"}. List
    // elements that are no objects, and a root that is a bare value, stay unchanged.
    auto mistype = [](json& object) {
        if (!object.is_object())
            return;
        for (auto& value : object)
            value = value.is_structured() ? json("wrong type") : json::object();
    };
    if (root.is_array())
        std::for_each(root.begin(), root.end(), mistype);
    else
        mistype(root);
    return root.dump();
}

// Only a missing or non-string "path" and an unknown "body" word are refused, with the reason in
// `error`. Other fields of an unexpected type are skipped and leave the rule's default in place.
std::optional<FailureRule> failureRuleFromJSON(const json& body, std::string& error)
{
    if (!body.is_object() || !body.contains("path") || !body["path"].is_string()) {
        error = "A failure needs a \"path\" prefix";
        return std::nullopt;
    }
    FailureRule rule;
    rule.pathPrefix = body["path"].get<std::string>();
    if (body.contains("status") && body["status"].is_number_integer())
        rule.status = body["status"].get<int>();
    if (body.contains("delayMs") && body["delayMs"].is_number())
        rule.delayMilliseconds = std::clamp(body["delayMs"].get<int>(), 0, 120000);
    if (body.contains("drop") && body["drop"].is_boolean())
        rule.dropConnection = body["drop"].get<bool>();
    // Negative counts become 0, which `failureFor` treats as no limit.
    if (body.contains("times") && body["times"].is_number_integer())
        rule.times = std::max(0, body["times"].get<int>());
    // A window from the moment the rule is taken (start-up, for a failures file).
    if (body.contains("forMs") && body["forMs"].is_number_integer()) {
        // At most one day (86,400,000 ms). Zero or a negative number sets no deadline, so the rule
        // does not expire by time. The steady clock keeps the window independent of `setNow` and
        // of changes to the system time.
        auto window = std::clamp<std::int64_t>(body["forMs"].get<std::int64_t>(), 0, 24 * 3600 * 1000);
        if (window > 0)
            rule.until = std::chrono::steady_clock::now() + std::chrono::milliseconds(window);
    }
    if (body.contains("body") && body["body"].is_string()) {
        std::string kind = body["body"].get<std::string>();
        if (kind == "malformed")
            rule.body = FailureRule::Body::Malformed;
        else if (kind == "wrong-kind")
            rule.body = FailureRule::Body::WrongKind;
        else if (kind == "wrong-types")
            rule.body = FailureRule::Body::WrongTypes;
        else if (kind == "empty")
            rule.body = FailureRule::Body::Empty;
        else if (kind != "normal") {
            error = "\"body\" is one of normal, malformed, wrong-kind, wrong-types, empty";
            return std::nullopt;
        }
    }
    return rule;
}

}

std::optional<std::string> WeatherService::addFailures(std::string_view text)
{
    json body = json::parse(text, nullptr, false);
    // One rule, or a list of them: all are taken, or none.
    std::vector<FailureRule> rules;
    std::string error;
    // Text that failed to parse is wrapped in a list like a single rule and then refused by
    // `failureRuleFromJSON`, because it is no object. An empty list is accepted and adds nothing.
    for (const auto& element : body.is_array() ? body : json::array({ body })) {
        auto rule = failureRuleFromJSON(element, error);
        if (!rule)
            return error;
        rules.push_back(std::move(*rule));
    }
    // Runs only after the whole list has been checked, so an error in the last rule leaves the
    // earlier ones out too.
    for (auto& rule : rules)
        addFailure(std::move(rule));
    return std::nullopt;
}

void WeatherService::clearFailures()
{
    std::lock_guard lock(m_state->mutex);
    m_state->failures.clear();
}

std::optional<std::string> WeatherService::pinScenario(std::string_view text)
{
    std::string error;
    // Must run before the lock below: `now()` takes the same mutex, which is not recursive, and
    // would block on itself.
    auto added = PinnedWeather::parse(text, m_state->places, now(), error);
    if (!added)
        return error;
    std::lock_guard lock(m_state->mutex);
    std::vector<Pin> pins;
    if (m_state->pinned)
        for (const auto& pin : m_state->pinned->pins()) {
            // A new pin replaces the old ones with the same location key. Two pins without a key
            // compare equal as well, so a new keyless pin replaces the earlier keyless one.
            bool named = std::any_of(added->begin(), added->end(), [&](const Pin& p) { return p.locationKey == pin.locationKey; });
            if (!named)
                pins.push_back(pin);
        }
    pins.insert(pins.end(), added->begin(), added->end());
    // A new object is built instead of changing the old one, since requests in progress may still
    // hold the old pins through their shared pointer and finish with them.
    m_state->pinned = std::make_shared<const PinnedWeather>(std::move(pins));
    ++m_state->pinGeneration;
    return std::nullopt;
}

// Without a location all pins go. With one, only the pins of that key go, and "*" stands for pins
// that have no key. An empty result is stored as null, which is how the rest of the code
// recognises that nothing is pinned.
void WeatherService::clearPins(std::optional<std::string> location)
{
    std::lock_guard lock(m_state->mutex);
    std::vector<Pin> pins;
    if (m_state->pinned && location)
        for (const auto& pin : m_state->pinned->pins())
            if (pin.locationKey.value_or("*") != *location)
                pins.push_back(pin);
    m_state->pinned = pins.empty() ? nullptr : std::make_shared<const PinnedWeather>(std::move(pins));
    ++m_state->pinGeneration;
}

std::vector<Pin> WeatherService::pins() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->pinned ? m_state->pinned->pins() : std::vector<Pin> {};
}

// An empty value returns the service to the system clock.
void WeatherService::setNow(std::optional<UnixTime> now)
{
    std::lock_guard lock(m_state->mutex);
    m_state->fixedNow = now;
}

// Takes the state's mutex, so it must not be called by code that already holds it.
UnixTime WeatherService::now() const
{
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->fixedNow)
            return *m_state->fixedNow;
    }
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::vector<AnalyticsHit> WeatherService::analyticsHits() const
{
    std::lock_guard lock(m_state->mutex);
    return { m_state->hits.begin(), m_state->hits.end() };
}

std::vector<AnalyticsHit> WeatherService::adRequests() const
{
    std::lock_guard lock(m_state->mutex);
    return { m_state->adRequests.begin(), m_state->adRequests.end() };
}

void WeatherService::clearAdRequests()
{
    std::lock_guard lock(m_state->mutex);
    m_state->adRequests.clear();
}

void WeatherService::setAdFill(bool fill)
{
    std::lock_guard lock(m_state->mutex);
    m_state->adFill = fill;
}

void WeatherService::clearAnalyticsHits()
{
    std::lock_guard lock(m_state->mutex);
    m_state->hits.clear();
    m_state->hitBytes = 0;
}

namespace {

// Handles the control paths, which `respond` sends here before it looks for a failure rule. A rule
// with a broad prefix such as "/" therefore can't block the request that clears it.
ServiceResponse control(WeatherService& service, const ServiceRequest& request)
{
    const std::string& path = request.path;
    if (path == "/__control/failures") {
        if (request.method == "DELETE") {
            service.clearFailures();
            return jsonResponse(200, json { { "failures", 0 } });
        }
        if (request.method != "POST")
            return errorResponse(405, "405", "Use POST or DELETE", path);
        if (auto error = service.addFailures(request.body))
            return errorResponse(400, "400", *error, path);
        // Parses without the no-exceptions flag because `addFailures` has just accepted this same
        // text; each rule is also known to have a "path".
        json body = json::parse(request.body);
        json added = json::array();
        for (const auto& rule : body.is_array() ? body : json::array({ body }))
            added.push_back(rule["path"]);
        // Mirrors the shape of the request: a single rule gets its path back as a string, a list
        // gets a list of paths.
        return jsonResponse(200, json { { "added", body.is_array() ? added : added[0] } });
    }
    if (path == "/__control/time") {
        if (request.method == "DELETE") {
            service.setNow(std::nullopt);
            return jsonResponse(200, json { { "now", service.now() } });
        }
        // A body that is no JSON gives a discarded value, which is no object and so ends in the
        // 400 below.
        json body = json::parse(request.body, nullptr, false);
        if (request.method != "POST" || !body.is_object() || !body.contains("now") || !body["now"].is_number_integer())
            return errorResponse(400, "400", "POST {\"now\": seconds since 1970}", path);
        service.setNow(body["now"].get<UnixTime>());
        return jsonResponse(200, json { { "now", service.now() } });
    }
    if (path == "/__control/scenario") {
        auto pinList = [&] {
            json list = json::array();
            for (const auto& pin : service.pins())
                list.push_back(pin.toJSON());
            return jsonResponse(200, json { { "pins", list } });
        };
        if (request.method == "GET")
            return pinList();
        if (request.method == "DELETE") {
            // Searched directly and not through `parameter`, because an absent location clears all
            // pins while an empty one must not.
            auto location = request.parameters.find("location");
            if (location == request.parameters.end())
                service.clearPins();
            else
                service.clearPins(location->second);
            return pinList();
        }
        if (request.method != "POST")
            return errorResponse(405, "405", "Use GET, POST or DELETE", path);
        if (auto error = service.pinScenario(request.body))
            return errorResponse(400, "400", *error, path);
        return pinList();
    }
    if (path == "/__control/ads") {
        if (request.method == "DELETE") {
            service.clearAdRequests();
            return jsonResponse(200, json::array());
        }
        if (request.method == "POST") {
            json body = json::parse(request.body, nullptr, false);
            if (!body.is_object() || !body.contains("fill") || !body["fill"].is_boolean())
                return errorResponse(400, "400", "POST {\"fill\": true or false}", path);
            service.setAdFill(body["fill"].get<bool>());
            return jsonResponse(200, json { { "fill", body["fill"] } });
        }
        // Methods other than DELETE and POST end up here and read the list.
        json list = json::array();
        for (const auto& hit : service.adRequests())
            list.push_back(json { { "method", hit.method }, { "path", hit.path }, { "parameters", hit.parameters }, { "receivedAt", hit.receivedAt } });
        return jsonResponse(200, list);
    }
    if (path == "/__control/analytics") {
        if (request.method == "DELETE") {
            service.clearAnalyticsHits();
            return jsonResponse(200, json::array());
        }
        json list = json::array();
        for (const auto& hit : service.analyticsHits())
            list.push_back(json { { "method", hit.method }, { "path", hit.path }, { "parameters", hit.parameters }, { "receivedAt", hit.receivedAt } });
        return jsonResponse(200, list);
    }
    return errorResponse(404, "404", "Unknown control path", path);
}

}

ServiceResponse WeatherService::respond(const ServiceRequest& request)
{
    State& s = *m_state;
    const std::string& path = request.path;
    if (path.starts_with("/__control/"))
        return control(*this, request);

    // Taken once per request, before the cache is asked, so a counted rule is used up by cached
    // answers as well.
    std::optional<FailureRule> failure = s.failureFor(path);
    std::shared_ptr<const PinnedWeather> pinned;
    std::uint64_t pinGeneration = 0;
    {
        // Pins and generation are read under one lock so that they belong together. If a new pin
        // arrives while this answer is computed, the answer is stored under the old generation and
        // later requests don't find it.
        std::lock_guard lock(s.mutex);
        pinned = s.pinned;
        pinGeneration = s.pinGeneration;
    }
    ServiceResponse response;
    // A plain error status skips `route` altogether, so such a request leaves no analytics hit or
    // ad request behind. The other failures need the real answer first, to delay, drop or damage
    // it.
    if (failure && failure->status && failure->body == FailureRule::Body::Normal && !failure->dropConnection)
        response = errorResponse(*failure->status, std::to_string(*failure->status), "Injected failure", path);
    else {
        // Read once and passed on, so the minute in the cache key and the time the answer is made
        // for agree.
        UnixTime now = this->now();
        // The cache key leaves out the service key: it was checked before anything is cached.
        std::string cacheKey = request.method + " " + path + "?";
        for (auto& [key, value] : request.parameters)
            if (key != "apikey" && key != "cbt")
                cacheKey += key + "=" + value + "&";
        // Times 60 to 119 share minute 1 and so one answer, while 120 starts the next. The pin
        // generation makes answers from before a pin change unreachable; they stay until they are
        // evicted.
        cacheKey += "@" + std::to_string(now / 60) + "#" + std::to_string(pinGeneration);
        bool cacheable = request.method == "GET" && (isWeatherAPIPath(path) || path.starts_with("/tiles/"));
        // Checked before the cache is searched: the key is not part of `cacheKey`, so a request
        // with a wrong one would otherwise be given a cached answer. The 401 itself comes from
        // `route`.
        bool authorized = !isWeatherAPIPath(path) || parameter(request, "apikey") == s.options.apiKey;
        std::optional<ServiceResponse> cached = cacheable && authorized ? s.cache.find(cacheKey) : std::nullopt;
        if (cached)
            response = std::move(*cached);
        else {
            response = route(request, now, pinned);
            // Stored before the failure rule changes status or body, so the cache holds the
            // undamaged answer. Errors are not kept.
            if (cacheable && authorized && response.status == 200)
                s.cache.insert(cacheKey, response);
        }
        if (failure && failure->status)
            response.status = *failure->status;
    }
    if (failure) {
        // Delay and drop are only noted on the response here; nothing waits in this method.
        response.delayMilliseconds = failure->delayMilliseconds;
        response.dropConnection = failure->dropConnection;
        switch (failure->body) {
        case FailureRule::Body::Malformed:
            // Keeps the first half and adds a tail that no JSON parser accepts: of a 7-byte body 3
            // bytes remain. An empty body becomes the tail alone.
            response.body = response.body.substr(0, response.body.size() / 2) + "\x01<<not json";
            break;
        case FailureRule::Body::WrongKind:
            // A list is swapped for an object, and anything else, an empty body included, for an
            // empty list.
            response.body = !response.body.empty() && response.body[0] == '[' ? "{\"Message\":\"An object, not a list\"}" : "[]";
            break;
        case FailureRule::Body::WrongTypes:
            response.body = withWrongTypes(response.body);
            break;
        case FailureRule::Body::Empty:
            response.body.clear();
            break;
        case FailureRule::Body::Normal:
            break;
        }
    }
    return response;
}

// Makes the answer for one request from the given time and pins. It does not read the clock or the
// stored pins again, so a change during the request can't mix two states in one answer.
ServiceResponse WeatherService::route(const ServiceRequest& request, UnixTime now, std::shared_ptr<const PinnedWeather> pinned)
{
    State& s = *m_state;
    const std::string& path = request.path;
    // The synthetic weather with the pins of this moment over it; the memos of the weather are
    // shared by seed, so a model per request costs nothing.
    const WeatherModel model(s.options.seed, std::move(pinned));
    AnswerContext context { model, s.places, url(), now };

    if (isWeatherAPIPath(path)) {
        // Comes before the key check, so a wrong method gets 405 even without a key.
        if (request.method != "GET")
            return errorResponse(405, "405", "Only GET is served", path);
        std::string key = parameter(request, "apikey");
        // A missing key reads as empty and is refused by the first test, whatever the configured
        // key is.
        if (key.empty() || key != s.options.apiKey)
            return errorResponse(401, "Unauthorized", "Api Authorization failed", path);
        bool details = isTrue(parameter(request, "details"));
        bool metric = isTrue(parameter(request, "metric"));
        std::smatch m;
        // The expressions are static so that they are compiled once, on first use. `regex_match`
        // needs the whole path to fit, and four digits at most keep `std::stoi` below within
        // range.
        static const std::regex hourly(R"(/forecasts/v1/hourly/(\d{1,4})hour/([^/]+))");
        static const std::regex daily(R"(/forecasts/v1/daily/(\d{1,4})day/([^/]+))");
        static const std::regex alarms(R"(/alarms/v1/(\d{1,4})day/([^/]+))");
        static const std::regex current(R"(/currentconditions/v1/([^/]+)(/historical)?)");
        static const std::regex alerts(R"(/alerts/v1/([^/]+))");
        static const std::regex location(R"(/locations/v1/([^/]+))");
        if (path == "/locations/v1/cities/autocomplete")
            return fromAnswer(answers::locationSearch(context, parameter(request, "q"), true, details));
        if (path == "/locations/v1/cities/search")
            return fromAnswer(answers::locationSearch(context, parameter(request, "q"), false, details));
        if (path == "/locations/v1/cities/geoposition/search")
            return fromAnswer(answers::geopositionSearch(context, parameter(request, "q"), details));
        if (path == "/forecasts/v1/minute/1minute")
            return fromAnswer(answers::minuteForecast(context, parameter(request, "q")));
        if (std::regex_match(path, m, hourly))
            return fromAnswer(answers::hourlyForecast(context, std::stoi(m[1]), m[2].str(), metric));
        if (std::regex_match(path, m, daily))
            return fromAnswer(answers::dailyForecast(context, std::stoi(m[1]), m[2].str(), metric));
        if (std::regex_match(path, m, alarms))
            return fromAnswer(answers::alarms(context, std::stoi(m[1]), m[2].str()));
        if (std::regex_match(path, m, current))
            return fromAnswer(answers::currentConditions(context, m[1].str(), m[2].matched, details));
        if (std::regex_match(path, m, alerts))
            return fromAnswer(answers::alerts(context, m[1].str()));
        if (std::regex_match(path, m, location))
            return fromAnswer(answers::locationByKey(context, m[1].str(), details));
        return errorResponse(404, "404", "Unknown resource", path);
    }

    if (path == "/tiles/client/nimbwxios7tiles/" || path == "/tiles/client/nimbwxios7tiles")
        return fromAnswer(answers::overlayMetadata(context, parameter(request, "p"), parameter(request, "r")));
    // The digit limits keep the conversions below in range: zoom has at most 2 digits, and x and y
    // at most 7, which also fit the casts to int.
    static const std::regex tile(R"(/tiles/([a-z0-9]+)/([^/]+)/(\d{1,2})/(\d{1,7})_(\d{1,7})\.png)");
    std::smatch m;
    if (std::regex_match(path, m, tile)) {
        const OverlayProduct* product = overlayProduct(m[1].str());
        auto frame = tiles::frameTime(m[2].str(), now);
        int z = std::stoi(m[3]);
        long long x = std::stoll(m[4]), y = std::stoll(m[5]);
        // The order matters: `product` is tested before it is read, and the zoom is limited before
        // it is used as a shift. At zoom 3 there are 8 tiles a side, so x and y run from 0 to 7.
        if (!product || !frame || z > product->maxLevels || x >= (1ll << z) || y >= (1ll << z))
            return errorResponse(404, "404", "No such tile", path);
        ServiceResponse response;
        response.body = tiles::render(model, *product, *frame, z, static_cast<int>(x), static_cast<int>(y));
        response.contentType = "image/png";
        response.headers["Expires"] = localtime::formatHTTPDate(now + 3600);
        return response;
    }

    if (path == "/collect" || path == "/batch" || path.starts_with("/analytics/")) {
        std::vector<AnalyticsHit> received;
        // All hits of one request share its method, path and time of arrival.
        auto record = [&](std::map<std::string, std::string> parameters) {
            received.push_back(AnalyticsHit { request.method, path, std::move(parameters), now });
        };
        if (request.method == "POST") {
            // One hit per line, each line a form-encoded set of fields. Only the newest hits
            // within the caps can stay, so the lines are decoded from the last one back.
            std::vector<std::string_view> lines;
            std::string_view body = request.body;
            // Without a further newline `end` is the body's size, and `start` then passes it and
            // ends the loop. "a=1\n\nb=2" gives two lines, as the empty one is skipped. The views
            // point into `request.body`, which stays alive for the whole call.
            for (std::size_t start = 0; start <= body.size();) {
                std::size_t end = std::min(body.find('\n', start), body.size());
                std::string_view line = body.substr(start, end - start);
                if (!line.empty() && line != "\r")
                    lines.push_back(line);
                start = end + 1;
            }
            std::size_t bytes = 0;
            // The byte cap is tested before a line is decoded, so the last one may go over it;
            // `keepHits` applies the exact limit.
            for (auto line = lines.rbegin(); line != lines.rend() && received.size() < State::maxHits && bytes < State::maxHitBytes; ++line) {
                record(decodeForm(std::string(*line)));
                bytes += State::sizeOf(received.back());
            }
            // Back to oldest first, the order `keepHits` expects.
            std::reverse(received.begin(), received.end());
        } else {
            std::map<std::string, std::string> parameters;
            for (auto& [key, value] : request.parameters)
                parameters[key] = value;
            record(std::move(parameters));
        }
        s.keepHits(std::move(received));
        ServiceResponse response;
        response.contentType = "text/plain";
        response.body = "ok";
        return response;
    }

    if (path == "/upsteed/wap/adrequest") {
        std::map<std::string, std::string> parameters;
        for (auto& [key, value] : request.parameters)
            parameters[key] = value;
        // Read before `parameters` is moved into the recorded request below.
        std::string section = parameters.count("section") ? parameters["section"] : "";
        bool fill = true;
        {
            // The request is recorded whether or not an ad is served, and the fill setting is read
            // under the same lock. The image is drawn after the lock is released.
            std::lock_guard lock(s.mutex);
            s.adRequests.push_back(AnalyticsHit { request.method, path, std::move(parameters), now });
            while (s.adRequests.size() > State::maxAdRequests)
                s.adRequests.pop_front();
            fill = s.adFill;
        }
        ServiceResponse response;
        // Tells the client that there is no ad, with an empty body.
        if (!fill) {
            response.status = 204;
            return response;
        }
        response.contentType = "image/png";
        response.body = houseAdPNG(section, s.options.seed);
        return response;
    }
    // The market partners' logos and pages that the app's branding file names.
    if (path.starts_with("/partners/") && path.ends_with("/logo.png")) {
        std::string market = path.substr(10, path.size() - 10 - 9);
        ServiceResponse response;
        response.contentType = "image/png";
        response.body = partnerLogoPNG(market);
        response.headers["ETag"] = "\"logo-" + market + "\"";
        return response;
    }
    // Has to follow the logo branch, whose paths share this prefix and would otherwise get the
    // page.
    if (path.starts_with("/partners/"))
        return page("Your local weather team", "Forecasts, radar and stories from the weather team of your area.");
    if (path == "/en/terms/apple")
        return page("Terms of Use", "Veldrin shows synthetic weather from a local stand-in service. It is provided as is, "
                                    "without warranty of any kind.");
    if (path == "/en/privacy/apple")
        return page("Privacy Policy", "The local weather service keeps nothing about you: your locations and settings stay "
                                      "on this machine.");
    // Catches the remaining paths under these prefixes, so the exact terms and privacy paths must
    // be tested first.
    if (path.starts_with("/en/") || path.starts_with("/m/en/"))
        return page("Weather details", "Detailed weather pages are not part of the local weather service.");

    return errorResponse(404, "404", "Unknown resource", path);
}

}
