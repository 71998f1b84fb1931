// The weather icons, one per icon code of the weather service, in the line look
// ("weatherIconNoPadding%02d") and the coloured look ("color_%02d"). Each icon is a recipe of a few
// parts (sun or moon, how much cloud, what falls, a special sign) laid out on a 60-point square
// with no padding: the glyph reaches the edges.

#include "tools/assets/AssetCatalog.h"
#include "tools/assets/Glyphs.h"

#include "Platform/Graphics/GraphicsContext.h"

#include <cstdio>

using plat::GraphicsContext;
using plat::Point;
using plat::Rect;

namespace assets {

namespace {

constexpr double iconSide = 60;
constexpr double lineWeight = 2.5;

enum class Sky {
    None,
    Sun,
    Moon,
};

enum class Cover {
    Clear,        // the sun or moon alone
    Few,          // a small cloud in front of a large sun or moon
    Partly,       // sun or moon and a cloud of equal weight
    Intermittent, // as partly, with a second small cloud
    Mostly,       // a large cloud, the sun or moon peeking out
    Overcast,     // one large cloud
    Dreary,       // two dark clouds
};

enum class Fall {
    None,
    Showers,
    Rain,
    Thunder,
    Flurries,
    Snow,
    Ice,
    Sleet,
    FreezingRain,
    Mix,
};

enum class Sign {
    None,
    Haze,
    Fog,
    Hot,
    Cold,
    Wind,
};

struct Recipe {
    int code;
    Sky sky;
    Cover cover;
    Fall fall { Fall::None };
    Sign sign { Sign::None };
};

// Codes 9, 10, 27 and 28 are not sent by the service; they still get a plain cloud so that a
// lookup by name never comes back empty.
constexpr Recipe recipes[] = {
    { 1, Sky::Sun, Cover::Clear },
    { 2, Sky::Sun, Cover::Few },
    { 3, Sky::Sun, Cover::Partly },
    { 4, Sky::Sun, Cover::Intermittent },
    { 5, Sky::Sun, Cover::Clear, Fall::None, Sign::Haze },
    { 6, Sky::Sun, Cover::Mostly },
    { 7, Sky::None, Cover::Overcast },
    { 8, Sky::None, Cover::Dreary },
    { 9, Sky::None, Cover::Overcast },
    { 10, Sky::None, Cover::Overcast },
    { 11, Sky::None, Cover::Overcast, Fall::None, Sign::Fog },
    { 12, Sky::None, Cover::Overcast, Fall::Showers },
    { 13, Sky::Sun, Cover::Mostly, Fall::Showers },
    { 14, Sky::Sun, Cover::Partly, Fall::Showers },
    { 15, Sky::None, Cover::Overcast, Fall::Thunder },
    { 16, Sky::Sun, Cover::Mostly, Fall::Thunder },
    { 17, Sky::Sun, Cover::Partly, Fall::Thunder },
    { 18, Sky::None, Cover::Overcast, Fall::Rain },
    { 19, Sky::None, Cover::Overcast, Fall::Flurries },
    { 20, Sky::Sun, Cover::Mostly, Fall::Flurries },
    { 21, Sky::Sun, Cover::Partly, Fall::Flurries },
    { 22, Sky::None, Cover::Overcast, Fall::Snow },
    { 23, Sky::Sun, Cover::Mostly, Fall::Snow },
    { 24, Sky::None, Cover::Overcast, Fall::Ice },
    { 25, Sky::None, Cover::Overcast, Fall::Sleet },
    { 26, Sky::None, Cover::Overcast, Fall::FreezingRain },
    { 27, Sky::None, Cover::Overcast },
    { 28, Sky::None, Cover::Overcast },
    { 29, Sky::None, Cover::Overcast, Fall::Mix },
    { 30, Sky::None, Cover::Clear, Fall::None, Sign::Hot },
    { 31, Sky::None, Cover::Clear, Fall::None, Sign::Cold },
    { 32, Sky::None, Cover::Clear, Fall::None, Sign::Wind },
    { 33, Sky::Moon, Cover::Clear },
    { 34, Sky::Moon, Cover::Few },
    { 35, Sky::Moon, Cover::Partly },
    { 36, Sky::Moon, Cover::Intermittent },
    { 37, Sky::Moon, Cover::Clear, Fall::None, Sign::Haze },
    { 38, Sky::Moon, Cover::Mostly },
    { 39, Sky::Moon, Cover::Partly, Fall::Showers },
    { 40, Sky::Moon, Cover::Mostly, Fall::Showers },
    { 41, Sky::Moon, Cover::Partly, Fall::Thunder },
    { 42, Sky::Moon, Cover::Mostly, Fall::Thunder },
    { 43, Sky::Moon, Cover::Mostly, Fall::Flurries },
    { 44, Sky::Moon, Cover::Mostly, Fall::Snow },
};

// The sun or moon at a given centre and size: `radius` is the sun's disc; the moon, having no
// rays, takes the whole reach of the sun's rays.
void drawSky(GraphicsContext& context, const Pen& pen, Sky sky, Point center, double radius, double rayLength)
{
    if (sky == Sky::Sun)
        glyph::sun(context, pen, center, radius, rayLength);
    else if (sky == Sky::Moon)
        glyph::moon(context, pen, center, radius + rayLength + pen.width * 1.4 - 1);
}

bool fallsOrFog(const Recipe& recipe)
{
    return recipe.fall != Fall::None || recipe.sign == Sign::Fog;
}

// What falls from a cloud into `band` (below the cloud, the band's top just under its base).
void drawFall(GraphicsContext& context, const Pen& pen, Fall fall, const Rect& band)
{
    const double h = band.height();
    const auto across = [&](int index, int count) { return band.x() + band.width() * (index + 0.5) / count; };
    switch (fall) {
    case Fall::None:
        break;
    case Fall::Showers:
        glyph::rainStrokes(context, pen, band, 3, h * 0.6);
        break;
    case Fall::Rain:
        glyph::rainStrokes(context, pen, band, 4, h * 0.85);
        break;
    case Fall::Thunder:
        glyph::rainStrokes(context, pen, Rect(band.x(), band.y(), band.width() * 0.4, h), 2, h * 0.6);
        glyph::bolt(context, pen, Rect(band.x() + band.width() * 0.42, band.y() - h * 0.25, h * 0.85, h * 1.25));
        break;
    case Fall::Flurries:
        for (int index = 0; index < 2; ++index)
            glyph::snowflake(context, pen, { across(index, 2), band.y() + h * (index == 0 ? 0.4 : 0.6) }, h * 0.38, palette::snow);
        break;
    case Fall::Snow:
        for (int index = 0; index < 3; ++index)
            glyph::snowflake(context, pen, { across(index, 3), band.y() + h * (index % 2 == 0 ? 0.35 : 0.65) }, h * 0.34, palette::snow);
        break;
    case Fall::Ice:
        glyph::icicles(context, pen, Rect(band.x() + band.width() * 0.08, band.y(), band.width() * 0.84, h), 5);
        break;
    case Fall::Sleet:
        for (int index = 0; index < 4; ++index) {
            const Point at { across(index, 4), band.y() + h * (index % 2 == 0 ? 0.4 : 0.62) };
            if (index % 2 == 0)
                glyph::drop(context, pen, at, h * 0.17, palette::rain);
            else
                glyph::pellet(context, pen, at, h * 0.22);
        }
        break;
    case Fall::FreezingRain: {
        glyph::rainStrokes(context, pen, Rect(band.x(), band.y(), band.width(), h * 0.62), 3, h * 0.5);
        const double ground = band.maxY() - pen.width / 2;
        glyph::icicles(context, pen, Rect(band.x() + band.width() * 0.12, ground - pen.width / 2, band.width() * 0.76, pen.width * 1.6), 4);
        break;
    }
    case Fall::Mix:
        for (int index = 0; index < 3; ++index) {
            const Point at { across(index, 3), band.y() + h * (index % 2 == 0 ? 0.42 : 0.6) };
            if (index % 2 == 0)
                glyph::drop(context, pen, at, h * 0.2, palette::rain);
            else
                glyph::snowflake(context, pen, at, h * 0.34, palette::snow);
        }
        break;
    }
}

void drawSign(GraphicsContext& context, const Pen& pen, Sign sign)
{
    switch (sign) {
    case Sign::None:
    case Sign::Haze:
    case Sign::Fog:
        break;
    case Sign::Hot:
        glyph::sun(context, pen, { 43, 15 }, 6.5, 4.5);
        glyph::thermometer(context, pen, Rect(10, 2, 20, 56), 0.85, palette::hot);
        break;
    case Sign::Cold:
        glyph::snowflake(context, pen, { 44, 15 }, 12, palette::snow);
        glyph::thermometer(context, pen, Rect(10, 2, 20, 56), 0.2, palette::cold);
        break;
    case Sign::Wind:
        glyph::gusts(context, pen, Rect(0, 4, 60, 52));
        break;
    }
}

void drawIcon(GraphicsContext& context, const Recipe& recipe, Ink ink)
{
    const Pen pen { ink, lineWeight };
    const CloudTone tone = recipe.cover == Cover::Dreary || recipe.fall == Fall::Thunder ? CloudTone::Dark : CloudTone::Light;

    if (recipe.sign == Sign::Hot || recipe.sign == Sign::Cold || recipe.sign == Sign::Wind) {
        drawSign(context, pen, recipe.sign);
        return;
    }
    if (recipe.sign == Sign::Haze) {
        drawSky(context, pen, recipe.sky, { 30, 22 }, 9, 8.5);
        // The haze hides the lower edge of the sun or moon.
        context.clearRect(Rect(0, 40, 60, 20));
        glyph::mistLines(context, pen, Rect(2, 44, 56, 14), 3);
        if (recipe.sky == Sky::Moon)
            glyph::star(context, pen, { 53, 8 }, 5);
        return;
    }

    if (!fallsOrFog(recipe)) {
        switch (recipe.cover) {
        case Cover::Clear:
            drawSky(context, pen, recipe.sky, { 30, 30 }, 11, 11.5);
            if (recipe.sky == Sky::Moon) {
                glyph::star(context, pen, { 50, 9 }, 6);
                glyph::star(context, pen, { 56, 26 }, 3.5);
            }
            break;
        case Cover::Few:
            drawSky(context, pen, recipe.sky, { 25, 25 }, 10, 10);
            glyph::cloud(context, pen, Rect(26, 36, 34, 22));
            break;
        case Cover::Partly:
            drawSky(context, pen, recipe.sky, { 21, 21 }, 8.5, 8.5);
            glyph::cloud(context, pen, Rect(10, 24, 50, 32));
            break;
        case Cover::Intermittent:
            drawSky(context, pen, recipe.sky, { 21, 23 }, 8.5, 8.5);
            glyph::cloud(context, pen, Rect(34, 2, 26, 17));
            glyph::cloud(context, pen, Rect(8, 27, 50, 31));
            break;
        case Cover::Mostly:
            drawSky(context, pen, recipe.sky, { 42, 17 }, 7, 6.5);
            glyph::cloud(context, pen, Rect(0, 18, 54, 38));
            break;
        case Cover::Overcast:
            glyph::cloud(context, pen, Rect(0, 10, 60, 40), tone);
            break;
        case Cover::Dreary:
            glyph::cloud(context, pen, Rect(20, 4, 40, 27), tone);
            glyph::cloud(context, pen, Rect(0, 18, 50, 34), tone);
            break;
        }
        return;
    }

    // A raised cloud with what falls from it (or fog) in the band below.
    Rect cloudFrame(2, 4, 56, 36);
    switch (recipe.cover) {
    case Cover::Partly:
    case Cover::Intermittent:
    case Cover::Few:
        drawSky(context, pen, recipe.sky, { 19, 18 }, 7, 7);
        cloudFrame = Rect(10, 12, 50, 32);
        break;
    case Cover::Mostly:
        drawSky(context, pen, recipe.sky, { 45, 13 }, 6, 5.5);
        cloudFrame = Rect(0, 10, 52, 34);
        break;
    default:
        cloudFrame = Rect(0, 2, 60, 40);
        break;
    }
    if (recipe.sign == Sign::Fog) {
        // A smaller cloud, so the fog lines lie clear below it.
        glyph::cloud(context, pen, Rect(6, 0, 48, 33), tone);
        glyph::mistLines(context, pen, Rect(0, 38, 60, 20), 3);
        return;
    }
    glyph::cloud(context, pen, cloudFrame, tone);
    const Rect band(cloudFrame.x() + 6, cloudFrame.maxY() + 1, cloudFrame.width() - 12, iconSide - cloudFrame.maxY() - 1);
    drawFall(context, pen, recipe.fall, band);
}

std::string iconName(const char* prefix, int code)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s%02d", prefix, code);
    return buffer;
}

}

std::vector<Asset> weatherIconAssets()
{
    std::vector<Asset> assets;
    for (auto [prefix, ink] : { std::pair { "weatherIconNoPadding", Ink::Line }, std::pair { "color_", Ink::Colour } }) {
        for (const auto& recipe : recipes) {
            // Captured by an initializer: clang before 16 cannot capture a structured binding.
            assets.push_back({ iconName(prefix, recipe.code), { iconSide, iconSide },
                [recipe, ink = ink](GraphicsContext& context) { drawIcon(context, recipe, ink); }, ink == Ink::Line });
        }
    }
    return assets;
}

}
