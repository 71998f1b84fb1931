#include "UIToolkit/NBSkyTextHalo.h"

#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/View.h"

#include <cmath>

namespace {

// The halo's shape reaches `spread` points past the glyphs and then fades over `radius` points:
// dense within a point or two of every stroke, where the eye tells the letters from what is
// behind them, and gone a few points further out, so the sky still shows between the lines. A
// light halo has to be denser: the tint is a dark colour, and on the night sky only a nearly
// white ring round it reads.
struct Halo {
    plat::Color color;
    double opacity;
    double radius;
    double spread;
};
constexpr Halo darkHalo { plat::Color::black(), 0.7, 2, 1.5 };
constexpr Halo lightHalo { plat::Color::white(), 1.0, 1.5, 2 };

double relativeLuminance(const plat::Color& c)
{
    auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
}

}

namespace NBSkyTextHalo {

bool isLightText(plat::Color textColor)
{
    // Above this a colour stands out better against black than against white.
    return relativeLuminance(textColor) > std::sqrt(1.05 * 0.05) - 0.05;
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

}
