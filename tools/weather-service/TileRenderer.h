#pragma once

#include "tools/weather-service/LocalTime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace weather {

class WeatherModel;
struct OverlayProduct;

/// Radar and satellite tiles of the map overlays: 256 × 256 PNG images in the Web-Mercator tile
/// scheme, drawn from the same precipitation field as the forecasts.
namespace tiles {

inline constexpr int tileSize = 256;

/// The instant of a frame name ("0810", hours and minutes in UTC): the latest such time at or
/// before `now`. nullopt unless four digits of a valid time.
std::optional<UnixTime> frameTime(std::string_view name, UnixTime now);

/// PNG bytes of one tile; transparent outside the product's area. The caller checks that z, x
/// and y lie within the product's levels.
std::string render(const WeatherModel&, const OverlayProduct&, UnixTime frame, int z, int x, int y);

/// Reflectivity colours of the radar: green, yellow, red, magenta for rain; blues for snow. The
/// app's legend (tools/assets) draws its scales with the same colours.
inline std::uint32_t radarColor(double dbz, bool snow)
{
    if (snow) {
        if (dbz < 20)
            return 0x9BD3F5;
        if (dbz < 28)
            return 0x5AA9E6;
        if (dbz < 36)
            return 0x2E6FD1;
        return 0x1B3FA0;
    }
    if (dbz < 20)
        return 0x76D860;
    if (dbz < 25)
        return 0x3BA53B;
    if (dbz < 32)
        return 0x1E7A1E;
    if (dbz < 40)
        return 0xF4D33A;
    if (dbz < 47)
        return 0xF28C28;
    if (dbz < 54)
        return 0xE5332A;
    return 0xC2188F;
}

}

}
