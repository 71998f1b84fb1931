#pragma once

#include "tools/weather-service/LocalTime.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace weather {

class WeatherModel;
struct OverlayProduct;

/// Radar and satellite tiles of the map overlays: 256 × 256 PNG images in the Web-Mercator tile
/// scheme, drawn from the same precipitation field as the forecasts: an echo wherever the model
/// says it rains or snows (and only there), clouds by its cloud cover, with the fine structure of
/// `TileTexture` drawn into both. Every pixel is worked out from samples taken at the same world
/// points by neighbouring tiles, so nothing changes at a tile's edge.
namespace tiles {

inline constexpr int tileSize = 256;

/// The instant of a frame name ("0810", hours and minutes in UTC): the latest such time at or
/// before `now`. nullopt unless four digits of a valid time.
std::optional<UnixTime> frameTime(std::string_view name, UnixTime now);

/// How far beyond its area a product's echoes and clouds fade out, in km: a radar's range runs
/// out gradually, not along a meridian.
inline constexpr double coverageFadeKm = 120;

/// PNG bytes of one tile; transparent outside the product's area and the fading rim around it.
/// The caller checks that z, x and y lie within the product's levels.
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

/// The opacity of the radar's colours, on the tiles and in the app's legend.
inline constexpr double radarAlpha = 0.8;

/// A cloud of `density` (0 none, 1 a thick deck) as the satellite tiles draw it: a grey that
/// brightens to white as the cloud thickens and an alpha (0..1) that grows with it, so thin
/// and lumpy parts show their shade over the map. The app's legend draws the same scale.
struct CloudShade {
    double grey;
    double alpha;
};
inline CloudShade cloudShade(double density)
{
    double d = density < 0 ? 0 : (density > 1 ? 1 : density);
    double t = d <= 0.05 ? 0 : (d >= 0.7 ? 1 : (d - 0.05) / 0.65);
    return { 0.5 + 0.5 * d * std::sqrt(d), 0.92 * t * t * (3 - 2 * t) };
}

}

}
