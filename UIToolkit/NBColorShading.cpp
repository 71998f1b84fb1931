/*
 * Colour arithmetic on sRGB components; luminance alone goes through linear light, while mixing
 * works on the stored values.
 */
#include "UIToolkit/NBColorShading.h"

#include <algorithm>
#include <cmath>

plat::Color nb_colorWithBrightnessPercentage(const plat::Color& color, double factor)
{
    auto hsb = color.hsb();
    // Brightness 0.8 with factor 1.5 would be 1.2 and is held at 1.
    return plat::Color::fromHSB(hsb.hue, hsb.saturation, std::clamp(hsb.brightness * factor, 0.0, 1.0), hsb.alpha);
}

plat::Color nb_colorWithAlpha(const plat::Color& color, double alpha)
{
    return color.withAlpha(alpha);
}

double nb_relativeLuminance(const plat::Color& color)
{
    // The weights add up to 1, so white gives 1.
    return 0.2126 * nb_linearComponent(color.red) + 0.7152 * nb_linearComponent(color.green) + 0.0722 * nb_linearComponent(color.blue);
}

double nb_linearComponent(double value)
{
    // A value of 0.5 gives about 0.214; nb_encodedComponent turns that back into 0.5.
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double nb_encodedComponent(double linear)
{
    return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

plat::Color nb_colorOver(const plat::Color& top, const plat::Color& bottom, double amount)
{
    return plat::Color::fromRGB(top.red * amount + bottom.red * (1 - amount), top.green * amount + bottom.green * (1 - amount),
        top.blue * amount + bottom.blue * (1 - amount));
}
