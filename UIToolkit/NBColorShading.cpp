#include "UIToolkit/NBColorShading.h"

#include <algorithm>

plat::Color nb_colorWithBrightnessPercentage(const plat::Color& color, double factor)
{
    auto hsb = color.hsb();
    return plat::Color::fromHSB(hsb.hue, hsb.saturation, std::clamp(hsb.brightness * factor, 0.0, 1.0), hsb.alpha);
}

plat::Color nb_colorWithAlpha(const plat::Color& color, double alpha)
{
    return color.withAlpha(alpha);
}
