#pragma once

#include "Platform/Graphics/Color.h"

/// The same hue, saturation and alpha with the brightness multiplied by `factor`, kept within 0…1.
plat::Color nb_colorWithBrightnessPercentage(const plat::Color& color, double factor);
/// The same red, green and blue with another alpha.
plat::Color nb_colorWithAlpha(const plat::Color& color, double alpha);
/// How light the colour looks, 0 (black) to 1 (white): the relative luminance of its linear red,
/// green and blue, alpha left aside. Contrast ratios are reckoned from it.
double nb_relativeLuminance(const plat::Color& color);
/// The light of a colour component of sRGB value `value` (0…1), and the sRGB value of a component
/// of that light: a grey of value v has the relative luminance `nb_linearComponent(v)`.
double nb_linearComponent(double value);
double nb_encodedComponent(double linear);
/// The opaque colour `top` shows laid at `amount` over `bottom`, as compositing mixes their sRGB
/// values; alphas left aside.
plat::Color nb_colorOver(const plat::Color& top, const plat::Color& bottom, double amount);
