#include "UIToolkit/NBSkyTextHalo.h"

#include "UIToolkit/NBColor.h"
#include "UIToolkit/NBColorShading.h"

#include "Platform/Graphics/AttributedString.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/View.h"

#include <algorithm>
#include <cmath>

namespace {

// The halo is a soft shadow round the glyphs: it reaches `spread` points past them and then fades
// over `radius` points, dense within a point or two of every stroke, where the eye tells the
// letters from what lies behind them, and gone a few points further out. Light text lies on a
// black one: white needs it only over white cloud and snow, and no denser than brings it to 4.5:1
// there; a lifted tint, darker than white, needs it denser. Over the night sky either is as dark
// as the sky round it. Dark text on a busy ground that is not the sky (a map's credit) takes a
// white one.
struct Halo {
    plat::Color color;
    double opacity;
    double radius;
    double spread;
};
constexpr Halo whiteTextHalo { plat::Color::black(), 0.7, 2, 1.5 };
constexpr Halo tintTextHalo { plat::Color::black(), 1.0, 2, 1.5 };
constexpr Halo darkTextHalo { plat::Color::white(), 1.0, 1.5, 2 };

// Text this light (white, a pale grey) takes the fainter halo.
constexpr double WhiteTextLuminance = 0.5;

// A tint lifted for the night sky reads on it by itself with room to spare, at 5.5:1 where body
// text needs 4.5: a lighter text needs a fainter halo, so one that stays a soft shadow still lays
// a ground dark enough for it over grey cloud.
constexpr double NightSkyTextContrast = 5.5;
// By day the tint at half its brightness (as the side menu shows its chosen unit over the day sky)
// reads at 5:1 on the day sky, and better on cloud and sun: no halo.
constexpr double DaySkyTextBrightness = 0.5;

double contrast(const plat::Color& a, const plat::Color& b)
{
    const double la = nb_relativeLuminance(a), lb = nb_relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `top` at `amount` over `bottom`, as compositing would show it.
plat::Color mix(const plat::Color& top, const plat::Color& bottom, double amount)
{
    return plat::Color::fromRGB(top.red * amount + bottom.red * (1 - amount), top.green * amount + bottom.green * (1 - amount),
        top.blue * amount + bottom.blue * (1 - amount));
}

const Halo& haloFor(const plat::Color& textColor)
{
    if (nb_relativeLuminance(textColor) >= WhiteTextLuminance)
        return whiteTextHalo;
    return NBSkyTextHalo::isLightText(textColor) ? tintTextHalo : darkTextHalo;
}

plat::TextShadow textShadowOf(const Halo& halo)
{
    return { .offset = { 0, 0 }, .blur = halo.radius, .color = halo.color.withAlpha(halo.opacity), .spread = halo.spread };
}

}

namespace NBSkyTextHalo {

bool isLightText(plat::Color textColor)
{
    // Above this a colour stands out better against black than against white.
    return nb_relativeLuminance(textColor) > std::sqrt(1.05 * 0.05) - 0.05;
}

plat::Color colorReadingOn(plat::Color textColor, plat::Color ground, double ratio)
{
    const plat::Color opaque = textColor.withAlpha(1);
    if (contrast(opaque, ground) >= ratio)
        return textColor;
    // Mixed with white or black, a colour keeps its hue: only its lightness and colourfulness go.
    const plat::Color toward = nb_relativeLuminance(ground) < nb_relativeLuminance(opaque) || nb_relativeLuminance(ground) < 0.18
        ? plat::Color::white()
        : plat::Color::black();
    double amount = 0;
    plat::Color shown = opaque;
    while (amount < 1 && contrast(shown, ground) < ratio) {
        amount = std::min(1.0, amount + 0.01);
        shown = mix(toward, opaque, amount);
    }
    return shown.withAlpha(textColor.alpha);
}

plat::Color colorOnSky(plat::Color textColor, NBSky sky)
{
    if (nb_relativeLuminance(textColor) >= WhiteTextLuminance)
        return textColor;
    if (sky == NBSky::Day)
        return nb_colorWithBrightnessPercentage(textColor, DaySkyTextBrightness);
    return colorReadingOn(textColor, NBColor::nightSkyColor(), NightSkyTextContrast);
}

plat::Color fadedColor(plat::Color textColor, double fade)
{
    fade = std::clamp(fade, 0.0, 1.0);
    if (!isLightText(textColor))
        return textColor.withAlpha(textColor.alpha * fade);
    // The faded letters as they show over the halo: the colour goes the halo's way.
    return mix(textColor.withAlpha(1), haloFor(textColor).color, fade).withAlpha(textColor.alpha);
}

void apply(plat::View& textView, plat::Color textColor)
{
    if (textColor.alpha <= 0) {
        remove(textView);
        return;
    }
    const Halo& halo = haloFor(textColor);
    auto& layer = *textView.layer();
    layer.setShadowColor(halo.color);
    layer.setShadowOpacity(halo.opacity);
    layer.setShadowRadius(halo.radius);
    layer.setShadowSpread(halo.spread);
    layer.setShadowOffset({ 0, 0 });
}

void applyOnSky(plat::View& textView, plat::Color shownColor)
{
    if (isLightText(shownColor))
        apply(textView, shownColor);
    else
        remove(textView);
}

void remove(plat::View& textView)
{
    textView.layer()->setShadowOpacity(0);
}

plat::TextShadow textShadowFor(plat::Color textColor)
{
    return textShadowOf(haloFor(textColor));
}

std::optional<plat::TextShadow> textShadowOnSky(plat::Color shownColor)
{
    if (!isLightText(shownColor))
        return std::nullopt;
    return textShadowFor(shownColor);
}

}
