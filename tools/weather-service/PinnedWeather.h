#pragma once

#include "tools/weather-service/LocalTime.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace weather {

class PlaceDirectory;

/// The weather states a test or a screen script can pin, named in scenarios as "clear",
/// "rain-soon", "thunderstorm", "snow", "fog", "heat" and "alert".
enum class PinnedState { Clear, RainSoon, Thunderstorm, Snow, Fog, Heat, Alert };

std::string_view stateName(PinnedState);

/// A kind of severe-weather alert the service issues: its "Type", its title and its standing.
struct AlertKind {
    const char* type;
    const char* title;
    const char* level;
    int priority;
    const char* text;
};

/// The kinds that can be pinned, also the ones the synthetic weather raises by itself (the
/// synthetic wind advisory aside).
std::span<const AlertKind> alertKinds();
const AlertKind* alertKind(std::string_view type);

/// One pinned state for one place (or every place) and a window of time.
struct Pin {
    std::optional<std::string> locationKey;     // nullopt: every place ("*")
    std::string placeName;
    double latitude { 0 };                      // of the place; unused for every place
    double longitude { 0 };
    std::optional<PinnedState> state;           // nullopt: only a partner is pinned
    std::optional<UnixTime> from;               // the window [from, until); an open end reaches forever
    std::optional<UnixTime> until;
    int minutes { 0 };                          // rain-soon: minutes from the pinning to the rain
    UnixTime rainStarts { 0 };                  // rain-soon: the minute the rain begins
    std::vector<std::string> alerts;            // alert: the kinds in force
    std::optional<std::string> partner;         // the data partner named as the place's source

    bool covers(UnixTime at) const { return (!from || at >= *from) && (!until || at < *until); }
    /// Whether precipitation falls under this pin at `at`.
    bool isWet(UnixTime at) const;
    /// The pin as the control path shows it, with the push notification an alert pin sends.
    nlohmann::json toJSON() const;
};

/// Weather states pinned over the synthetic weather, so a test or a screen script names what it
/// shows instead of hunting for a place, time and seed that happen to show it.
///
/// A place's pin rules a disc of `areaRadiusKm` around it (fully over its inner part, fading
/// into the synthetic weather over its rim, so the radar has no seam); an every-place pin rules
/// everywhere the place pins don't. Immutable once made, so answers share it across threads.
class PinnedWeather {
public:
    /// Reads a scenario: one pin object or a list of them, e.g.
    /// {"location": "347810", "state": "rain-soon", "minutes": 12, "until": 1765700000}.
    /// `now` anchors a rain-soon pin without "from". On a fault, nullopt and `error` says what.
    static std::optional<std::vector<Pin>> parse(std::string_view text, const PlaceDirectory&, UnixTime now, std::string& error);

    explicit PinnedWeather(std::vector<Pin> pins) : m_pins(std::move(pins)) { }

    static constexpr double areaRadiusKm = 75.0;

    struct Hit {
        const Pin* pin;
        double reach;   // 0 at the place (and everywhere for an every-place pin), 1 at the edge
    };
    /// The pin whose weather rules at this point and time: the nearest place's pin whose disc
    /// holds the point, else an every-place pin; the first listed among equals.
    std::optional<Hit> at(double latitude, double longitude, UnixTime) const;
    /// The pin in force for a location key at `at`: its own before an every-place pin.
    const Pin* forKey(std::string_view key, UnixTime at) const;

    const std::vector<Pin>& pins() const { return m_pins; }
    bool isEmpty() const { return m_pins.empty(); }

private:
    std::vector<Pin> m_pins;
};

}
