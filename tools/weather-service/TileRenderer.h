#pragma once

#include "tools/weather-service/LocalTime.h"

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

/// Reflectivity colours of the radar: green, yellow, red, magenta for rain; blues for snow.
std::uint32_t radarColor(double dbz, bool snow);

}

}
