#pragma once

#include <cstdint>

namespace plat {

/// A colour as straight (not premultiplied) RGBA doubles in 0…1, in sRGB. A value: equality
/// compares the four components exactly, because records holding colours compare field by field.
struct Color {
    double red { 0 };
    double green { 0 };
    double blue { 0 };
    double alpha { 0 };

    /// Components in 0…1; values outside are clamped when drawn, not here.
    static constexpr Color fromRGB(double r, double g, double b, double a = 1) { return { r, g, b, a }; }
    /// 0xRRGGBB, each byte divided by 255.
    static constexpr Color fromHex(std::uint32_t rgb, double alpha = 1)
    {
        return { ((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, alpha };
    }
    /// A grey of the given white level.
    static constexpr Color fromWhite(double white, double alpha = 1) { return { white, white, white, alpha }; }
    /// Hue, saturation and brightness in 0…1 (hue 1 wraps to 0, red).
    static Color fromHSB(double hue, double saturation, double brightness, double alpha = 1);

    static constexpr Color white() { return { 1, 1, 1, 1 }; }
    static constexpr Color black() { return { 0, 0, 0, 1 }; }
    static constexpr Color clear() { return { 0, 0, 0, 0 }; }
    static constexpr Color lightGray() { return { 2.0 / 3, 2.0 / 3, 2.0 / 3, 1 }; }
    static constexpr Color gray() { return { 0.5, 0.5, 0.5, 1 }; }
    static constexpr Color darkGray() { return { 1.0 / 3, 1.0 / 3, 1.0 / 3, 1 }; }

    struct HSB {
        double hue { 0 };
        double saturation { 0 };
        double brightness { 0 };
        double alpha { 0 };
    };
    HSB hsb() const;

    constexpr Color withAlpha(double a) const { return { red, green, blue, a }; }
    /// The straight interpolation from this colour (t = 0) to `to` (t = 1), alpha included.
    Color interpolated(const Color& to, double t) const;
    /// Each component scaled to a byte, rounded and clamped to 0…255.
    std::uint32_t argb32() const;

    constexpr bool operator==(const Color&) const = default;
};

}
