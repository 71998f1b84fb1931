/*
 * Builds the app's colours from 0 to 255 components, while alpha is already a fraction.
 */
#include "UIToolkit/NBColor.h"

namespace {
constexpr plat::Color rgb(int r, int g, int b, double alpha = 1)
{
    return plat::Color::fromRGB(r / 255.0, g / 255.0, b / 255.0, alpha);
}
}

const plat::Color& NBColor::appTintColor()
{
    static const plat::Color tint = rgb(24, 111, 136);
    return tint;
}

plat::Color NBColor::appTintColorWithAlpha(double alpha)
{
    return rgb(24, 111, 136, alpha);
}

plat::Color NBColor::daySkyColor() { return rgb(67, 177, 227); }
plat::Color NBColor::nightSkyColor() { return rgb(19, 20, 50); }

plat::Color NBColor::colorWithHexValue(std::uint32_t value)
{
    // 0x186F88FF splits into 24, 111, 136 and alpha 255 / 255 = 1, the opaque app tint.
    return rgb((value >> 24) & 0xff, (value >> 16) & 0xff, (value >> 8) & 0xff, (value & 0xff) / 255.0);
}
