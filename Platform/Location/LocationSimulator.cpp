/*
 * Keeps the simulated position, authorization status and services switch for the whole process,
 * and tells the registered managers when one changes. The setters store the new value first and
 * notify afterwards, because managers read the state back. A script is parsed completely into
 * closures, which run-loop timers later apply through the same public methods that tests call, so
 * scripted and injected events behave alike. Managers are held weakly, and an authorization
 * request is answered from a later main-queue block.
 */
#include "Platform/Location/LocationSimulator.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/ScriptFile.h"
#include "Platform/Location/LocationErrors.h"

#include <charconv>
#include <cstdio>
#include <functional>

namespace plat {

namespace {

// The whole text must be one number: from_chars stops at the x of 12x, end falls short, and the
// result is none. It accepts neither leading blanks nor a plus sign, so callers strip blanks
// first.
std::optional<double> parseDouble(std::string_view text)
{
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::string coordinateText(LocationCoordinate2D c)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.5f,%.5f", c.latitude, c.longitude);
    return buffer;
}


// One parsed line of a location script.
struct ScriptEvent {
    double at { 0 };
    std::function<void(LocationSimulator&)> apply;
};

// The results are views into the line, valid only while the script text lives. A carriage return
// counts as a blank, so files with CRLF line ends parse the same.
std::vector<std::string_view> words(std::string_view line)
{
    std::vector<std::string_view> result;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            ++i;
        if (i > start)
            result.push_back(line.substr(start, i - start));
    }
    return result;
}

// Needs at least one word, as w[0] is read unchecked; setScript skips blank lines before calling.
// On failure problem holds the message, without the line number. The closures capture parsed
// values and not the views, because they run after the text may be gone.
std::optional<ScriptEvent> parseEvent(const std::vector<std::string_view>& w, std::string& problem)
{
    ScriptEvent event;
    auto at = parseDouble(w[0]);
    if (!at || *at < 0 || w.size() < 2) {
        problem = "expected a time in seconds and an event";
        return std::nullopt;
    }
    if (!ScriptFile::isAllowedTime(*at)) {
        problem = "a time longer than " + std::to_string(static_cast<int>(ScriptFile::MaximumSeconds)) + " seconds";
        return std::nullopt;
    }
    event.at = *at;
    auto kind = w[1];
    if (kind == "fix") {
        auto lat = w.size() > 3 ? parseDouble(w[2]) : std::nullopt;
        auto lon = w.size() > 3 ? parseDouble(w[3]) : std::nullopt;
        // 1000 is out of range for both axes; it merely fills the slot when a number is missing or
        // malformed.
        LocationCoordinate2D coordinate { lat.value_or(1000), lon.value_or(1000) };
        if (!lat || !lon || !coordinate.isValid()) {
            problem = "a fix needs a latitude and a longitude in range";
            return std::nullopt;
        }
        double accuracy = 5, age = 0;
        // Options come in name and value pairs from word 4: in 30 fix 47.40 8.60 accuracy 65 age
        // 120, i is 4 and then 6. A name without a value fails, and a repeated name keeps its last
        // value.
        for (size_t i = 4; i < w.size(); i += 2) {
            auto value = i + 1 < w.size() ? parseDouble(w[i + 1]) : std::nullopt;
            if (!value || (w[i] != "accuracy" && w[i] != "age")) {
                problem = "after a fix only 'accuracy M' and 'age S' may follow";
                return std::nullopt;
            }
            (w[i] == "accuracy" ? accuracy : age) = *value;
        }
        event.apply = [coordinate, accuracy, age](LocationSimulator& s) { s.setPosition(coordinate, accuracy, age); };
    } else if (kind == "error") {
        auto code = w.size() == 3 ? parseDouble(w[2]) : std::nullopt;
        if (!code) {
            problem = "an error needs its code";
            return std::nullopt;
        }
        auto error = Error::make(locationError::Domain, std::int64_t(*code));
        event.apply = [error](LocationSimulator& s) { s.failWithError(error); };
    } else if (kind == "authorization") {
        auto status = w.size() == 3 ? parseDouble(w[2]) : std::nullopt;
        // The range test comes before the conversion to int, which then exposes fractions: 2.5
        // becomes 2 and differs.
        if (!status || *status < 0 || *status > 4 || *status != int(*status)) {
            problem = "an authorization status is 0 to 4";
            return std::nullopt;
        }
        event.apply = [status = AuthorizationStatus(int(*status))](LocationSimulator& s) { s.setAuthorizationStatus(status); };
    } else if (kind == "services") {
        if (w.size() != 3 || (w[2] != "on" && w[2] != "off")) {
            problem = "services are 'on' or 'off'";
            return std::nullopt;
        }
        event.apply = [on = w[2] == "on"](LocationSimulator& s) { s.setServicesEnabled(on); };
    } else {
        problem = "unknown event '" + std::string(kind) + "'";
        return std::nullopt;
    }
    return event;
}

}

LocationSimulator& LocationSimulator::shared()
{
    // Never destroyed: location managers may go while the static objects are torn down at exit.
    static auto* simulator = new LocationSimulator;
    return *simulator;
}

// Managers stay registered and are not told of the reset. Clearing m_requestPending makes an
// answer already queued do nothing, unless a new request comes first.
void LocationSimulator::reset()
{
    cancelScript();
    m_position.reset();
    m_status = AuthorizationStatus::NotDetermined;
    m_answer = AuthorizationStatus::AuthorizedWhenInUse;
    m_servicesEnabled = true;
    m_requestPending = false;
    m_sourceLabel = "no position";
}

void LocationSimulator::registerManager(const std::shared_ptr<LocationManager>& manager)
{
    std::erase_if(m_managers, [](auto& weak) { return weak.expired(); });
    m_managers.push_back(manager);
}

template<typename F>
void LocationSimulator::forEachManager(F&& f)
{
    // Copy: a manager's reaction may create or destroy managers.
    auto managers = m_managers;
    for (auto& weak : managers) {
        if (auto manager = weak.lock())
            f(*manager);
    }
}

void LocationSimulator::setFixedPosition(LocationCoordinate2D coordinate, LocationAccuracy horizontalAccuracy)
{
    m_position = Position { coordinate, horizontalAccuracy, std::nullopt };
    m_sourceLabel = "fixed position " + coordinateText(coordinate);
    forEachManager([](LocationManager& m) { m.sourceDidUpdate(); });
}

void LocationSimulator::setPosition(LocationCoordinate2D coordinate, LocationAccuracy horizontalAccuracy, double age)
{
    m_position = Position { coordinate, horizontalAccuracy, Date::now().addingTimeInterval(-age) };
    // Timer ids stay in the list after their events have run, so the script label lasts until
    // cancelScript, even for positions injected by hand.
    if (m_scriptTimers.empty())
        m_sourceLabel = "position " + coordinateText(coordinate);
    forEachManager([](LocationManager& m) { m.sourceDidUpdate(); });
}

void LocationSimulator::failWithError(const Error& error)
{
    forEachManager([&](LocationManager& m) { m.sourceDidFail(error); });
}

std::optional<Location> LocationSimulator::currentFix() const
{
    if (!m_position)
        return std::nullopt;
    return Location(m_position->coordinate, m_position->timestamp.value_or(Date::now()), m_position->accuracy, true);
}

void LocationSimulator::setAuthorizationStatus(AuthorizationStatus status)
{
    // Cleared even when the status is unchanged, so setting NotDetermined again withdraws a
    // request still waiting for its answer.
    m_requestPending = false;
    if (status == m_status)
        return;
    m_status = status;
    forEachManager([status](LocationManager& m) { m.authorizationDidChange(status); });
}

void LocationSimulator::answerAuthorizationRequest()
{
    // Several requests made before the answer share one prompt.
    if (m_requestPending)
        return;
    m_requestPending = true;
    // The user answers the system prompt later, never inside the request.
    dispatchAsyncMain([this] {
        if (!m_requestPending || m_status != AuthorizationStatus::NotDetermined)
            return;
        // m_answer is read here and not at the request, so a change made in between counts.
        setAuthorizationStatus(m_answer);
    });
}

void LocationSimulator::setServicesEnabled(bool enabled)
{
    if (enabled == m_servicesEnabled)
        return;
    m_servicesEnabled = enabled;
    // The failure goes through sourceDidFail, which does not ask whether services are on.
    // Switching on again offers the current position, subject to each manager's authorization and
    // distance filter.
    if (!enabled)
        failWithError(Error::make(locationError::Domain, locationError::Denied, "Location services are off."));
    else
        forEachManager([](LocationManager& m) { m.sourceDidUpdate(); });
}

void LocationSimulator::cancelScript()
{
    for (auto id : m_scriptTimers)
        RunLoop::main().cancel(id);
    m_scriptTimers.clear();
}

// Parses everything before touching the running script, so one malformed line leaves the old one
// in place. Text with no events is accepted: it cancels the old script and schedules nothing. The
// stored position and status stay until an event changes them.
bool LocationSimulator::setScript(std::string_view text, std::string* errorMessage)
{
    std::vector<ScriptEvent> events;
    size_t lineNumber = 0;
    while (!text.empty()) {
        // Counted before blank and comment lines are skipped, so messages match the file's own
        // numbering.
        ++lineNumber;
        auto end = text.find('\n');
        auto line = text.substr(0, end);
        // The last line may lack a newline. npos + 1 wraps to 0, and without this test the same
        // text would come back forever.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (auto hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        auto w = words(line);
        if (w.empty())
            continue;
        std::string problem;
        auto event = parseEvent(w, problem);
        if (!event) {
            if (errorMessage)
                *errorMessage = "line " + std::to_string(lineNumber) + ": " + problem;
            return false;
        }
        events.push_back(std::move(*event));
    }

    cancelScript();
    m_sourceLabel = "script of " + std::to_string(events.size()) + " events";
    for (auto& event : events) {
        m_scriptTimers.push_back(RunLoop::main().scheduleAfter(event.at, [this, apply = event.apply] { apply(*this); }));
    }
    return true;
}

bool LocationSimulator::loadScript(const std::filesystem::path& file, std::string* errorMessage)
{
    auto text = ScriptFile::read(file, errorMessage);
    return text && setScript(*text, errorMessage);
}

// Splits at the first comma, so a decimal comma is rejected: 47,3769,8.5417 leaves 3769,8.5417 as
// the longitude, which is no number. Spaces around either part are allowed, tabs are not.
std::optional<LocationCoordinate2D> LocationSimulator::parseCoordinate(std::string_view text)
{
    auto comma = text.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    auto trim = [](std::string_view s) {
        while (!s.empty() && s.front() == ' ')
            s.remove_prefix(1);
        while (!s.empty() && s.back() == ' ')
            s.remove_suffix(1);
        return s;
    };
    auto lat = parseDouble(trim(text.substr(0, comma)));
    auto lon = parseDouble(trim(text.substr(comma + 1)));
    if (!lat || !lon)
        return std::nullopt;
    LocationCoordinate2D coordinate { *lat, *lon };
    if (!coordinate.isValid())
        return std::nullopt;
    return coordinate;
}

std::string LocationSimulator::description() const
{
    return "simulated location (" + m_sourceLabel + ")";
}

bool LocationSimulator::hasUpdatingManager() const
{
    for (auto& weakManager : m_managers) {
        auto manager = weakManager.lock();
        if (manager && manager->isUpdatingLocation())
            return true;
    }
    return false;
}

}
