#pragma once

#include "Platform/Graphics/Color.h"

/// The same hue, saturation and alpha with the brightness multiplied by `factor`, kept within 0…1.
plat::Color nb_colorWithBrightnessPercentage(const plat::Color& color, double factor);
/// The same red, green and blue with another alpha.
plat::Color nb_colorWithAlpha(const plat::Color& color, double alpha);
/// How light the colour looks, 0 (black) to 1 (white): the relative luminance of its linear red,
/// green and blue, alpha left aside. Contrast ratios are reckoned from it.
double nb_relativeLuminance(const plat::Color& color);
