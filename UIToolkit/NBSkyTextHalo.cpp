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

// By day light text lies on a shade rather than a halo: it spreads a few points past the strokes
// and fades over several more, so it darkens the ground of a word as a whole, softly, where the
// halo's dense rim would draw an outline round every letter. It is the deep blue of the night sky
// rather than black, so that over the day sky it shows as a deeper sky, and over cloud as a
// cloud's shadow, not as soot. `DayShadeCoverage` is how much of its opacity the shade lays one to
// two points out from the strokes, where the ground a text is read against lies: less round the
// thin strokes of small or large light text than round body text, and reckoned for them.
constexpr plat::Color DayShadeColor = plat::Color::fromRGB(10 / 255.0, 32 / 255.0, 52 / 255.0);
constexpr double DayShadeRadius = 4;
constexpr double DayShadeSpread = 3;
constexpr double DayShadeCoverage = 0.75;
// The contrast the shade brings light text to over the sky's brightest ground: 4.5:1 and a little
// room; 3:1 for a text faded on purpose, below this alpha.
constexpr double DayShadeContrast = 4.6;
constexpr double FadedShadeContrast = 3.1;
constexpr double FadedTextAlpha = 0.85;

// Text this light (white, a pale grey) takes the fainter halo.
constexpr double WhiteTextLuminance = 0.5;

// A tint lifted for the night sky reads on it by itself with room to spare, at 5.5:1 where body
// text needs 4.5: a lighter text needs a fainter halo, so one that stays a soft shadow still lays
// a ground dark enough for it over grey cloud.
constexpr double NightSkyTextContrast = 5.5;
// By day the tint at half its brightness (as the side menu shows its chosen unit over the day sky)
// reads at 5:1 on the clear day sky, and better on cloud and sun; over a hazier sky it darkens
// until it reads on the sky's darkest ground by itself, as long as it keeps half that brightness:
// darker still, it would show as black, not as the tint.
constexpr double DaySkyTextBrightness = 0.5;
constexpr double DaySkyTextContrast = 4.5;
constexpr double DaySkyTextMostDarkening = 0.5;
// On a grey day sky the tint is lifted until a shade of this density over the sky's brightest
// ground carries it, but kept to at most this much white, so it still shows the tint.
constexpr double GreySkyShade = 0.45;
constexpr double GreySkyTextMostLifting = 0.7;

double contrast(const plat::Color& a, const plat::Color& b)
{
    const double la = nb_relativeLuminance(a), lb = nb_relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The opaque `color` mixed with `toward` (white or black: it keeps its hue, only its lightness and
// colourfulness go) from `least` on, a hundredth at a time, until it reads on `ground` at `ratio`;
// none where `most` of it does not.
std::optional<plat::Color> mixedUntilItReads(const plat::Color& color, const plat::Color& toward, const plat::Color& ground, double ratio,
    double least = 0, double most = 1)
{
    for (double amount = least; amount <= most + 1e-9; amount += 0.01) {
        const plat::Color shown = nb_colorOver(toward, color, std::min(amount, 1.0));
        if (contrast(shown, ground) >= ratio)
            return shown;
    }
    return std::nullopt;
}

// The sRGB value of the grey of relative luminance `luminance`: a shade darkens the sky in sRGB
// values, as compositing does.
double greyValue(double luminance)
{
    return nb_encodedComponent(std::clamp(luminance, 0.0, 1.0));
}

plat::Color grey(double luminance)
{
    return plat::Color::fromWhite(greyValue(luminance));
}

const Halo& haloFor(const plat::Color& textColor)
{
    if (nb_relativeLuminance(textColor) >= WhiteTextLuminance)
        return whiteTextHalo;
    return NBSkyTextHalo::isLightText(textColor) ? tintTextHalo : darkTextHalo;
}

// The sRGB value of the darkest ground under light text of `shownColor`, shown at `fade` (its
// view's alpha) over it, that the text needs round its letters: faded text mixes with its ground
// and needs less, as its floor is lower.
double groundNeededBy(const plat::Color& shownColor, double fade)
{
    const double target = fade < FadedTextAlpha ? FadedShadeContrast : DayShadeContrast;
    const double luminance = nb_relativeLuminance(shownColor.withAlpha(1));
    if (fade >= 1)
        return greyValue((luminance + 0.05) / target - 0.05);
    const double text = greyValue(luminance);
    auto reads = [&](double ground) {
        const double letters = fade * text + (1 - fade) * ground;
        return (nb_linearComponent(letters) + 0.05) / (nb_linearComponent(ground) + 0.05) >= target;
    };
    if (reads(1))
        return 1;
    // The darker the ground, the better the text reads on it: the lightest that does, halved in on.
    double dark = 0, light = 1;
    for (int step = 0; step < 16; ++step) {
        const double middle = (dark + light) / 2;
        (reads(middle) ? dark : light) = middle;
    }
    return dark;
}

// The soft shade light text of `shownColor`, shown at `fade`, needs over the brightest ground of a
// day sky: as dense as brings that ground dark enough for it, none where it is already. A text
// faded with its view fades its shade too: the shade is made denser for it.
std::optional<Halo> dayShadeFor(const plat::Color& shownColor, const NBSky& sky, double fade)
{
    const double ground = greyValue(sky.brightest()), wanted = groundNeededBy(shownColor, fade);
    if (ground <= wanted)
        return std::nullopt;
    // The shade at `density` over the ground, in sRGB values, is the ground mixed with its colour.
    const double own = greyValue(nb_relativeLuminance(DayShadeColor));
    const double density = (ground - wanted) / (ground - own);
    return Halo { DayShadeColor, std::min(1.0, density / (DayShadeCoverage * std::max(fade, 0.1))), DayShadeRadius, DayShadeSpread };
}

std::optional<Halo> haloOnSky(const plat::Color& shownColor, const NBSky& sky, double fade = 1)
{
    if (shownColor.alpha <= 0 || !NBSkyTextHalo::isLightText(shownColor))
        return std::nullopt;
    if (sky.isNight())
        return haloFor(shownColor);
    return dayShadeFor(shownColor, sky, fade);
}

void setHalo(plat::View& textView, const Halo& halo)
{
    auto& layer = *textView.layer();
    layer.setShadowColor(halo.color);
    layer.setShadowOpacity(halo.opacity);
    layer.setShadowRadius(halo.radius);
    layer.setShadowSpread(halo.spread);
    layer.setShadowOffset({ 0, 0 });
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
    const plat::Color toward = nb_relativeLuminance(ground) < nb_relativeLuminance(opaque) || nb_relativeLuminance(ground) < 0.18
        ? plat::Color::white()
        : plat::Color::black();
    return mixedUntilItReads(opaque, toward, ground, ratio).value_or(toward).withAlpha(textColor.alpha);
}

plat::Color colorOnSky(plat::Color textColor, const NBSky& sky)
{
    if (nb_relativeLuminance(textColor) >= WhiteTextLuminance)
        return textColor;
    const plat::Color opaque = textColor.withAlpha(1);
    const plat::Color night = colorReadingOn(opaque, NBColor::nightSkyColor(), NightSkyTextContrast);
    if (sky.isNight())
        return night.withAlpha(textColor.alpha);
    const plat::Color half = nb_colorWithBrightnessPercentage(opaque, DaySkyTextBrightness);
    if (auto dark = mixedUntilItReads(half, plat::Color::black(), grey(sky.darkest()), DaySkyTextContrast, 0, DaySkyTextMostDarkening))
        return dark->withAlpha(textColor.alpha);
    // Too grey a sky for a dark colour: a light one, on as soft a shade as it can take.
    const plat::Color shaded = plat::Color::fromWhite(greyValue(sky.brightest()) * (1 - GreySkyShade));
    plat::Color lifted = mixedUntilItReads(opaque, plat::Color::white(), shaded, DayShadeContrast, 0, GreySkyTextMostLifting)
                             .value_or(nb_colorOver(plat::Color::white(), opaque, GreySkyTextMostLifting));
    if (nb_relativeLuminance(lifted) < nb_relativeLuminance(night))
        lifted = night;
    return lifted.withAlpha(textColor.alpha);
}

plat::Color fadedColor(plat::Color textColor, double fade, const std::optional<NBSky>& sky)
{
    fade = std::clamp(fade, 0.0, 1.0);
    if (!isLightText(textColor))
        return textColor.withAlpha(textColor.alpha * fade);
    // The faded letters as they show over the halo, the colour going the halo's way: by night the
    // dense dark halo, by day the sky's brightest ground as the shade leaves it.
    const plat::Color under = sky && !sky->isNight()
        ? plat::Color::fromWhite(std::min(greyValue(sky->brightest()), groundNeededBy(textColor, 1)))
        : haloFor(textColor).color;
    return nb_colorOver(textColor.withAlpha(1), under, fade).withAlpha(textColor.alpha);
}

void apply(plat::View& textView, plat::Color textColor)
{
    if (textColor.alpha <= 0)
        remove(textView);
    else
        setHalo(textView, haloFor(textColor));
}

void applyOnSky(plat::View& textView, plat::Color shownColor, const NBSky& sky)
{
    if (auto halo = haloOnSky(shownColor, sky, textView.alpha()))
        setHalo(textView, *halo);
    else
        remove(textView);
}

void applyWhereItLies(plat::View& textView, plat::Color textColor, const std::optional<NBSky>& sky)
{
    if (sky)
        applyOnSky(textView, textColor, *sky);
    else
        apply(textView, textColor);
}

void remove(plat::View& textView)
{
    textView.layer()->setShadowOpacity(0);
}

plat::TextShadow textShadowFor(plat::Color textColor)
{
    return textShadowOf(haloFor(textColor));
}

std::optional<plat::TextShadow> textShadowOnSky(plat::Color shownColor, const NBSky& sky)
{
    auto halo = haloOnSky(shownColor, sky);
    return halo ? std::optional(textShadowOf(*halo)) : std::nullopt;
}

}
