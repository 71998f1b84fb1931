#include "UIToolkit/NBSkyTextHalo.h"

#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/View.h"

#include <algorithm>
#include <cmath>

namespace {

// The halo's shape reaches `spread` points past the glyphs and then fades over `radius` points:
// dense within a point or two of every stroke, where the eye tells the letters from what is
// behind them, and gone a few points further out, so the sky still shows between the lines. A
// light halo has to be denser: the tint is a dark colour, and on the night sky only a nearly
// white ring round it reads.
// `atGround` is how dense the halo still is one to two points out, where the eye reads the ground
// round the letters: the dark halo's wider blur has thinned it there.
struct Halo {
    plat::Color color;
    double opacity;
    double radius;
    double spread;
    double atGround;
};
constexpr Halo darkHalo { plat::Color::black(), 0.7, 2, 1.5, 0.6 };
constexpr Halo lightHalo { plat::Color::white(), 1.0, 1.5, 2, 1.0 };

double relativeLuminance(const plat::Color& c)
{
    auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
}

double contrast(const plat::Color& a, const plat::Color& b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `top` at `amount` over `bottom`, as compositing would show it.
plat::Color mix(const plat::Color& top, const plat::Color& bottom, double amount)
{
    return plat::Color::fromRGB(top.red * amount + bottom.red * (1 - amount), top.green * amount + bottom.green * (1 - amount),
        top.blue * amount + bottom.blue * (1 - amount));
}

// A faded text keeps this much against its halo's ground: above the 3:1 bar, for the sky that
// still shows through the halo.
constexpr double FadedTextContrast = 3.5;

}

namespace NBSkyTextHalo {

bool isLightText(plat::Color textColor)
{
    // Above this a colour stands out better against black than against white.
    return relativeLuminance(textColor) > std::sqrt(1.05 * 0.05) - 0.05;
}

plat::Color fadedColor(plat::Color textColor, double fade)
{
    const bool light = isLightText(textColor);
    const Halo& halo = light ? darkHalo : lightHalo;
    // The ground right round the letters where the sky is hardest: the halo at its density over
    // the sky of the text's own lightness (white cloud behind light text, the night behind dark).
    const plat::Color ground = mix(halo.color, light ? plat::Color::white() : plat::Color::black(), halo.atGround);
    const plat::Color opaque = textColor.withAlpha(1);
    double amount = std::clamp(fade, 0.0, 1.0);
    while (amount < 1 && contrast(mix(opaque, halo.color, amount), ground) < FadedTextContrast)
        amount = std::min(1.0, amount + 0.01);
    return mix(opaque, halo.color, amount).withAlpha(textColor.alpha);
}

void apply(plat::View& textView, plat::Color textColor)
{
    if (textColor.alpha <= 0) {
        remove(textView);
        return;
    }
    const Halo& halo = isLightText(textColor) ? darkHalo : lightHalo;
    auto& layer = *textView.layer();
    layer.setShadowColor(halo.color);
    layer.setShadowOpacity(halo.opacity);
    layer.setShadowRadius(halo.radius);
    layer.setShadowSpread(halo.spread);
    layer.setShadowOffset({ 0, 0 });
}

void remove(plat::View& textView)
{
    textView.layer()->setShadowOpacity(0);
}

plat::Shadow shadowFor(plat::Color textColor)
{
    const Halo& halo = isLightText(textColor) ? darkHalo : lightHalo;
    return { .offset = { 0, 0 }, .blur = halo.radius, .color = halo.color.withAlpha(halo.opacity), .spread = halo.spread };
}

plat::TextShadow textShadowFor(plat::Color textColor)
{
    const Halo& halo = isLightText(textColor) ? darkHalo : lightHalo;
    return { .offset = { 0, 0 }, .blur = halo.radius, .color = halo.color.withAlpha(halo.opacity), .spread = halo.spread };
}

}
