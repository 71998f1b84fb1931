/*
 * Reads a scenario of pinned weather from JSON and finds the pin that governs a position or a
 * location key at a given time. Parsing is all or nothing: the first faulty pin ends it with a
 * message meant for whoever wrote the scenario. Location keys are resolved while parsing, so a pin
 * carries its own name and coordinates and the later lookups need no directory. Both lookups skip
 * pins whose window does not cover the time and prefer a pin for a place over one for everywhere.
 * They return pointers into the stored list, which must outlive their use.
 */
#include "tools/weather-service/PinnedWeather.h"

#include "tools/weather-service/Places.h"

#include "Platform/Location/Gazetteer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

namespace weather {

namespace {

using nlohmann::json;

// Serves both directions, name to state when parsing and state to name when writing, and also
// fills the error messages. A new state needs a row here and a larger array size.
constexpr std::array<std::pair<PinnedState, std::string_view>, 7> stateNames { {
    { PinnedState::Clear, "clear" },
    { PinnedState::RainSoon, "rain-soon" },
    { PinnedState::Thunderstorm, "thunderstorm" },
    { PinnedState::Snow, "snow" },
    { PinnedState::Fog, "fog" },
    { PinnedState::Heat, "heat" },
    { PinnedState::Alert, "alert" },
} };

// The first string is the name a scenario uses and is matched exactly, case included. The order
// here is also the order in which error messages list the kinds.
constexpr AlertKind kinds[] = {
    { "Thunderstorm", "Severe Thunderstorm Watch", "Watch", 2,
        "Conditions are favourable for thunderstorms with heavy downpours, frequent lightning and gusty winds." },
    { "Flood", "Flood Watch", "Watch", 3, "Heavy rain may cause flooding of rivers, streams and low-lying areas." },
    { "WinterStorm", "Winter Storm Warning", "Warning", 2, "Heavy snow is expected. Travel could be very difficult." },
    { "IceStorm", "Ice Storm Warning", "Warning", 1, "Significant icing is expected. Power outages and tree damage are likely." },
    { "Wind", "High Wind Warning", "Warning", 2, "Damaging winds are expected. Secure outdoor objects." },
    { "Heat", "Excessive Heat Warning", "Warning", 2, "Dangerously hot conditions. Drink plenty of fluids and stay out of the sun." },
    { "Cold", "Extreme Cold Warning", "Warning", 2, "Dangerously cold wind chills. Frostbite can occur within minutes on exposed skin." },
    { "Rain", "Rainfall Advisory", "Advisory", 4, "Periods of heavy rain may cause ponding on roads and poor visibility." },
    { "Snow", "Winter Weather Advisory", "Advisory", 4, "Snow will make roads slippery. Allow extra time for travel." },
};

std::string listOf(auto names)
{
    std::string text;
    // The text is still empty at the first name, which is how the separator is left out there.
    for (std::string_view name : names)
        text += (text.empty() ? "" : ", ") + std::string(name);
    return text;
}

std::string stateList()
{
    std::vector<std::string_view> names;
    for (auto& [state, name] : stateNames)
        names.push_back(name);
    return listOf(names);
}

std::string kindList()
{
    std::vector<std::string_view> names;
    for (const auto& kind : kinds)
        names.push_back(kind.type);
    return listOf(names);
}

// An absent member and a faulty one both give nullopt; `error` alone tells them apart. The caller
// has to clear it beforehand and look at it afterwards. A number written with a fraction or
// exponent is refused, even when its value is whole.
std::optional<UnixTime> epochMember(const json& object, const char* name, std::string& error)
{
    if (!object.contains(name))
        return std::nullopt;
    const json& value = object[name];
    if (!value.is_number_integer()) {
        error = std::string("\"") + name + "\" is a time in whole seconds since 1970";
        return std::nullopt;
    }
    return value.get<UnixTime>();
}

// One pin object; nullopt with `error` set when it is faulty.
std::optional<Pin> parsePin(const json& object, const PlaceDirectory& places, UnixTime now, std::string& error)
{
    static const std::set<std::string> known { "location", "state", "minutes", "from", "until", "alerts", "partner" };
    if (!object.is_object()) {
        error = "A pin is an object with \"location\" and \"state\" (or \"partner\")";
        return std::nullopt;
    }
    // Checked before anything else, so a misspelt member is reported instead of silently having no
    // effect.
    for (auto& [name, value] : object.items())
        if (!known.count(name)) {
            error = "Unknown member \"" + name + "\"; a pin has location, state, minutes, from, until, alerts, partner";
            return std::nullopt;
        }

    Pin pin;
    if (!object.contains("location") || !object["location"].is_string()) {
        error = "\"location\" is a location key or \"*\" for every place";
        return std::nullopt;
    }
    std::string location = object["location"].get<std::string>();
    // "*" leaves locationKey unset, which is how the rest of the code knows a pin for everywhere.
    // Name and coordinates then keep their defaults and mean nothing.
    if (location != "*") {
        auto place = places.byKey(location);
        if (!place) {
            error = "No location for key \"" + location + "\"";
            return std::nullopt;
        }
        pin.locationKey = location;
        pin.placeName = place->place->name;
        pin.latitude = place->place->latitude;
        pin.longitude = place->place->longitude;
    }

    if (object.contains("state")) {
        const json& value = object["state"];
        // A value that is not a string matches no name, leaves the state unset, and so ends in the
        // error below.
        for (auto& [state, name] : stateNames)
            if (value.is_string() && value.get<std::string>() == name)
                pin.state = state;
        if (!pin.state) {
            error = "Unknown state " + value.dump() + "; the states are " + stateList();
            return std::nullopt;
        }
    }
    if (object.contains("partner")) {
        const json& value = object["partner"];
        // The type is tested first because get<std::string> throws on a value that is not a
        // string.
        if (!value.is_string() || value.get<std::string>().empty() || value.get<std::string>().size() > 64) {
            error = "\"partner\" is the name of the data partner (1 to 64 characters)";
            return std::nullopt;
        }
        pin.partner = value.get<std::string>();
    }
    // A pin may have both. One with a partner alone is passed over by `at` but still found by
    // `forKey`.
    if (!pin.state && !pin.partner) {
        error = "A pin needs a \"state\" (" + stateList() + ") or a \"partner\"";
        return std::nullopt;
    }

    // Cleared so that afterwards any text in it comes from the two time members. If both are
    // faulty, the message about "until" is the one that remains.
    error.clear();
    pin.from = epochMember(object, "from", error);
    pin.until = epochMember(object, "until", error);
    if (!error.empty())
        return std::nullopt;
    // Equal times are refused too, as they leave no time in between.
    if (pin.from && pin.until && *pin.until <= *pin.from) {
        error = "The window is empty: \"until\" must come after \"from\"";
        return std::nullopt;
    }

    bool rainSoon = pin.state == PinnedState::RainSoon;
    // One comparison covers both mistakes: rain-soon without "minutes", and "minutes" with another
    // state or none.
    if (object.contains("minutes") != rainSoon) {
        error = rainSoon ? "rain-soon needs \"minutes\": how long until the rain starts" : "\"minutes\" belongs to rain-soon only";
        return std::nullopt;
    }
    if (rainSoon) {
        const json& value = object["minutes"];
        // Within the two hours of the minute forecast, so it can tell the start.
        if (!value.is_number_integer() || value.get<long long>() < 1 || value.get<long long>() > 119) {
            error = "\"minutes\" is a whole number from 1 to 119";
            return std::nullopt;
        }
        // The range was checked as a long long, so narrowing to int cannot lose anything.
        pin.minutes = value.get<int>();
        // Without "from" the count starts at the current whole minute, the same rounding the
        // minute forecast uses. With now = 1000 and 20 minutes, the anchor is 960 and the rain
        // starts at 2160. The start is fixed here and does not slide as time passes.
        UnixTime anchor = pin.from ? *pin.from : now / 60 * 60;
        pin.rainStarts = anchor + pin.minutes * 60;
    }

    bool alert = pin.state == PinnedState::Alert;
    if (object.contains("alerts") != alert) {
        error = alert ? "alert needs \"alerts\": the kinds in force (" + kindList() + ")" : "\"alerts\" belongs to the alert state only";
        return std::nullopt;
    }
    if (alert) {
        const json& value = object["alerts"];
        if (!value.is_array() || value.empty()) {
            error = "\"alerts\" is a list of one or more kinds: " + kindList();
            return std::nullopt;
        }
        for (const json& kind : value) {
            // Each stored kind must be in the table, because toJSON uses the result of alertKind
            // without testing it.
            if (!kind.is_string() || !alertKind(kind.get<std::string>())) {
                error = "Unknown alert kind " + kind.dump() + "; the kinds are " + kindList();
                return std::nullopt;
            }
            // A repeated kind is dropped without an error; the first mention keeps its place in
            // the order.
            if (std::find(pin.alerts.begin(), pin.alerts.end(), kind.get<std::string>()) == pin.alerts.end())
                pin.alerts.push_back(kind.get<std::string>());
        }
    }
    return pin;
}

}

std::string_view stateName(PinnedState state)
{
    for (auto& [s, name] : stateNames)
        if (s == state)
            return name;
    // Empty for a state that has no row in the table.
    return {};
}

std::span<const AlertKind> alertKinds() { return kinds; }

// The pointer is into a constant table and stays valid for the whole run; null means the kind is
// unknown.
const AlertKind* alertKind(std::string_view type)
{
    for (const auto& kind : kinds)
        if (type == kind.type)
            return &kind;
    return nullptr;
}

// Rain-soon is dry from the start of its window until rainStarts and wet from that second on;
// thunderstorm and snow are wet for the whole window. The other states, and a pin with just a
// partner, are not wet.
bool Pin::isWet(UnixTime at) const
{
    if (!state || !covers(at))
        return false;
    switch (*state) {
    case PinnedState::RainSoon: return at >= rainStarts;
    case PinnedState::Thunderstorm:
    case PinnedState::Snow: return true;
    default: return false;
    }
}

// Writes the members a scenario has, plus the derived "place", "rainStarts" and "push". Those
// three are for reading: parsePin refuses them as unknown members.
json Pin::toJSON() const
{
    json out { { "location", locationKey ? *locationKey : "*" } };
    if (locationKey)
        out["place"] = placeName;
    if (state)
        out["state"] = stateName(*state);
    if (from)
        out["from"] = *from;
    if (until)
        out["until"] = *until;
    if (state == PinnedState::RainSoon) {
        out["minutes"] = minutes;
        out["rainStarts"] = rainStarts;
    }
    if (partner)
        out["partner"] = *partner;
    if (state == PinnedState::Alert) {
        out["alerts"] = alerts;
        // What the severe-weather push service would deliver for it: the app reads aps/alert.
        std::vector<std::string_view> titles;
        for (const auto& type : alerts)
            titles.push_back(alertKind(type)->title);
        // Flood and Wind pinned to a place give "Flood Watch, High Wind Warning for" and its name;
        // a pin for everywhere ends in "in effect".
        std::string text = listOf(titles) + (locationKey ? " for " + placeName : std::string(" in effect"));
        out["push"] = json { { "aps", json { { "alert", text }, { "badge", 1 }, { "sound", "default" } } } };
    }
    return out;
}

std::optional<std::vector<Pin>> PinnedWeather::parse(std::string_view text, const PlaceDirectory& places, UnixTime now, std::string& error)
{
    // The `false` turns exceptions off, so malformed text comes back as a discarded value to test
    // for.
    json document = json::parse(text, nullptr, false);
    if (document.is_discarded()) {
        error = "The scenario is not JSON";
        return std::nullopt;
    }
    // A single pin may stand without a list around it. Any other lone value is wrapped too, and
    // parsePin then refuses it for not being an object.
    if (!document.is_array())
        document = json::array({ document });
    if (document.empty()) {
        error = "The scenario has no pins";
        return std::nullopt;
    }
    std::vector<Pin> pins;
    for (std::size_t i = 0; i < document.size(); ++i) {
        auto pin = parsePin(document[i], places, now, error);
        if (!pin) {
            // The number, counted from 1, is added when there are several pins to tell apart.
            if (document.size() > 1)
                error = "Pin " + std::to_string(i + 1) + ": " + error;
            return std::nullopt;
        }
        pins.push_back(std::move(*pin));
    }
    return pins;
}

std::optional<PinnedWeather::Hit> PinnedWeather::at(double latitude, double longitude, UnixTime time) const
{
    // The pin with the smallest reach wins, and on a tie the earlier in the list. A pin for
    // everywhere is the fallback, again the first that covers the time.
    std::optional<Hit> nearest, everywhere;
    for (const auto& pin : m_pins) {
        if (!pin.state || !pin.covers(time))
            continue;
        if (!pin.locationKey) {
            if (!everywhere)
                everywhere = Hit { &pin, 0.0 };
            continue;
        }
        // A cheap box first: most points asked about are far from every pinned place.
        if (std::fabs(latitude - pin.latitude) * 111.32 > areaRadiusKm)
            continue;
        // Distance as a fraction of the radius: 0 at the pinned place, 0.5 halfway out, and 1 at
        // the edge, which is already outside. The box before it compares latitude alone, since a
        // degree of longitude has no fixed length, so points far to the east or west are turned
        // away here.
        double reach = plat::Gazetteer::distanceKm(latitude, longitude, pin.latitude, pin.longitude) / areaRadiusKm;
        if (reach < 1.0 && (!nearest || reach < nearest->reach))
            nearest = Hit { &pin, reach };
    }
    return nearest ? nearest : everywhere;
}

const Pin* PinnedWeather::forKey(std::string_view key, UnixTime time) const
{
    const Pin* everywhere = nullptr;
    for (const auto& pin : m_pins) {
        if (!pin.covers(time))
            continue;
        // An exact key match ends the search even if a pin for everywhere came earlier in the
        // list; an unset key equals no text. No radius applies, so a neighbouring place does not
        // inherit the pin, as it could through `at`.
        if (pin.locationKey == key)
            return &pin;
        if (!pin.locationKey && !everywhere)
            everywhere = &pin;
    }
    return everywhere;
}

}
