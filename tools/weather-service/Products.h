#pragma once

#include <string_view>

namespace weather {

/// A map-overlay product: radar or satellite, the area it covers and its deepest zoom level.
struct OverlayProduct {
    std::string_view code;
    bool isRadar;
    double latMin, latMax, lonMin, lonMax;
    int maxLevels;

    bool covers(double latitude, double longitude) const
    {
        return latitude >= latMin && latitude <= latMax && longitude >= lonMin && longitude <= lonMax;
    }
};

/// The nine products ("l2radar", "canrad", "worldsat", ...); nullptr for another code.
const OverlayProduct* overlayProduct(std::string_view code);

/// Frames are ten minutes apart; a product lists the last `frameCount` of them.
inline constexpr int frameSpacingSeconds = 600;
inline constexpr int frameCount = 8;

}
