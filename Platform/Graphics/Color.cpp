/*
 * Converts colours between RGB and hue, saturation and brightness, blends them and packs them into
 * 32-bit pixels. Hue is a fraction of a full turn in both directions, so feeding the result of
 * hsb() to fromHSB() gives an in-range colour back, up to rounding. Out-of-range components pass
 * through hsb() and interpolated() unclamped.
 */
#include "Platform/Graphics/Color.h"

#include <algorithm>
#include <cmath>

namespace plat {

Color Color::fromHSB(double hue, double saturation, double brightness, double alpha)
{
    double h = hue - std::floor(hue);
    double s = std::clamp(saturation, 0.0, 1.0);
    double v = std::clamp(brightness, 0.0, 1.0);
    if (s == 0)
        return { v, v, v, alpha };
    double sector = h * 6;
    // A tiny negative hue can round to h = 1 and so to sector 6; the modulo takes it back to red.
    int i = static_cast<int>(std::floor(sector)) % 6;
    double f = sector - std::floor(sector);
    double p = v * (1 - s);
    double q = v * (1 - s * f);
    double t = v * (1 - s * (1 - f));
    switch (i) {
    case 0: return { v, t, p, alpha };
    case 1: return { q, v, p, alpha };
    case 2: return { p, v, t, alpha };
    case 3: return { p, q, v, alpha };
    case 4: return { t, p, v, alpha };
    default: return { v, p, q, alpha };
    }
}

Color::HSB Color::hsb() const
{
    double maxC = std::max({ red, green, blue });
    double minC = std::min({ red, green, blue });
    double delta = maxC - minC;
    HSB out;
    out.alpha = alpha;
    out.brightness = maxC;
    out.saturation = maxC > 0 ? delta / maxC : 0;
    if (delta > 0) {
        double h;
        if (maxC == red)
            h = (green - blue) / delta;
        else if (maxC == green)
            h = 2 + (blue - red) / delta;
        else
            h = 4 + (red - green) / delta;
        h /= 6;
        // Reds that lean to blue come out negative: (1, 0, 0.5) gives -0.5 / 6, wrapped to about
        // 0.917.
        if (h < 0)
            h += 1;
        out.hue = h;
    }
    return out;
}

Color Color::interpolated(const Color& to, double t) const
{
    return {
        red + (to.red - red) * t,
        green + (to.green - green) * t,
        blue + (to.blue - blue) * t,
        alpha + (to.alpha - alpha) * t,
    };
}

std::uint32_t Color::argb32() const
{
    // Clamping first keeps a component from spilling into its neighbour's byte; 0.5 becomes 128.
    auto byte = [](double v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return byte(alpha) << 24 | byte(red) << 16 | byte(green) << 8 | byte(blue);
}

}
