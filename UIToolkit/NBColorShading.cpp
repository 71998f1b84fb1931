#include "UIToolkit/NBColorShading.h"

#include <algorithm>
#include <cmath>

plat::Color nb_colorWithBrightnessPercentage(const plat::Color& color, double factor)
{
    auto hsb = color.hsb();
    return plat::Color::fromHSB(hsb.hue, hsb.saturation, std::clamp(hsb.brightness * factor, 0.0, 1.0), hsb.alpha);
}

plat::Color nb_colorWithAlpha(const plat::Color& color, double alpha)
{
    return color.withAlpha(alpha);
}

double nb_relativeLuminance(const plat::Color& color)
{
    auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(color.red) + 0.7152 * linear(color.green) + 0.0722 * linear(color.blue);
}
