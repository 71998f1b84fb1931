#pragma once

#include "tools/weather-service/LocalTime.h"

#include <optional>
#include <string>

namespace weather {

/// Sun and moon for one place and one local day, from libnova.
struct DayAstronomy {
    std::optional<UnixTime> sunrise;    // absent in polar night and midnight sun
    std::optional<UnixTime> sunset;
    std::optional<UnixTime> moonrise;   // absent on the days the moon does not rise (or set)
    std::optional<UnixTime> moonset;
    bool sunAlwaysUp { false };         // midnight sun (no rise or set because it never sets)
    std::string moonPhase;              // "New", "WaxingCrescent", "First", "WaxingGibbous", "Full", ...
    int moonAge { 0 };                  // whole days since the last new moon
};

/// Rise and set times, moon phase and the sun's height. Thread-safe; the coordinates of the sun
/// and moon for a date are shared by every place, so each is computed once, when an answer first
/// needs it, and kept.
namespace astronomy {

/// The local day that starts at `dayStart` (local midnight) and lasts 24 hours.
DayAstronomy forDay(double latitude, double longitude, UnixTime dayStart);

/// Height of the sun's centre above the horizon in degrees.
double solarAltitude(double latitude, double longitude, UnixTime at);

/// Daylight by the usual definition: the sun's upper limb above the horizon, with refraction.
inline bool isDaylight(double latitude, double longitude, UnixTime at)
{
    return solarAltitude(latitude, longitude, at) > -0.8333;
}

}

}
