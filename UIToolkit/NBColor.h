#pragma once

#include "Platform/Graphics/Color.h"

#include <cstdint>

/// The app's colours.
class NBColor {
public:
    /// RGB 24, 111, 136: the tint of the window and of every tinted control.
    static const plat::Color& appTintColor();
    static plat::Color appTintColorWithAlpha(double alpha);
    static const plat::Color& dayTintColor() { return appTintColor(); }
    static const plat::Color& nightTintColor() { return appTintColor(); }
    /// RGB 67, 177, 227.
    static plat::Color daySkyColor();
    /// RGB 19, 20, 50.
    static plat::Color nightSkyColor();
    /// 0xRRGGBBAA: red, green, blue and alpha bytes from the most significant down.
    static plat::Color colorWithHexValue(std::uint32_t value);
};
