// The map overlay's pictures: the legend's colour scales (the same colours the tile service
// draws into its radar and cloud tiles), the play and pause glyphs of the frame player, and the
// map pins with their shadow.

#include "tools/assets/AssetCatalog.h"

#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "tools/weather-service/TileRenderer.h"

#include <algorithm>
#include <cstdint>
#include <numbers>

using plat::BezierPath;
using plat::Color;
using plat::GraphicsContext;
using plat::Point;
using plat::Rect;

namespace assets {

namespace {

constexpr double legendWidth = 280;
constexpr double legendHeight = 12;
// The scale runs from the weakest echo the tiles show to a strong storm core, evenly in dBZ.
constexpr double legendMinimumDbz = 15;
constexpr double legendMaximumDbz = 60;

Color mapArtColor(std::uint32_t rgb, double alpha = 1)
{
    return Color::fromRGB(((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, alpha);
}

void drawRadarScale(GraphicsContext& context, bool snow)
{
    // One column per half point, coloured as the tiles colour that reflectivity, at their opacity.
    for (double x = 0; x < legendWidth; x += 0.5) {
        double dbz = legendMinimumDbz + (x + 0.25) / legendWidth * (legendMaximumDbz - legendMinimumDbz);
        context.setFillColor(mapArtColor(weather::tiles::radarColor(dbz, snow), weather::tiles::radarAlpha));
        context.fillRect({ x, 0, 0.5, legendHeight });
    }
}

void drawRainScale(GraphicsContext& context) { drawRadarScale(context, false); }
void drawSnowScale(GraphicsContext& context) { drawRadarScale(context, true); }

// Clouds from a thin veil to a thick deck over dark ground, as the cloud tiles shade them over
// the map: one smooth scale, as the tiles' clouds thicken smoothly.
void drawCloudScale(GraphicsContext& context)
{
    context.setFillColor(mapArtColor(0x5A6470));
    context.fillRect({ 0, 0, legendWidth, legendHeight });
    for (double x = 0; x < legendWidth; x += 0.5) {
        auto shade = weather::tiles::cloudShade((x + 0.25) / legendWidth);
        context.setFillColor(Color::fromRGB(shade.grey, shade.grey, shade.grey, shade.alpha));
        context.fillRect({ x, 0, 0.5, legendHeight });
    }
}

void drawPlay(GraphicsContext& context)
{
    BezierPath play;
    play.moveTo({ 6, 3 });
    play.lineTo({ 19, 11 });
    play.lineTo({ 6, 19 });
    play.close();
    context.setFillColor(Color::white());
    context.fill(play);
}

void drawPause(GraphicsContext& context)
{
    context.setFillColor(Color::white());
    context.fill(BezierPath::roundedRect({ 5, 3, 4.5, 16 }, 1));
    context.fill(BezierPath::roundedRect({ 12.5, 3, 4.5, 16 }, 1));
}

// A round-headed pin whose point is the bottom middle of the picture; the head has a hole.
BezierPath mapArtPinOutline(double width, double height)
{
    double radius = width / 2;
    BezierPath pin;
    pin.moveTo({ width / 2, height });
    pin.curveTo({ 0, radius }, { width / 2 - radius * 0.35, height - radius * 0.7 }, { 0, radius * 1.6 });
    pin.addArc({ radius, radius }, radius, std::numbers::pi, 2 * std::numbers::pi, true);
    pin.curveTo({ width / 2, height }, { width, radius * 1.6 }, { width / 2 + radius * 0.35, height - radius * 0.7 });
    pin.close();
    return pin;
}

void drawMapPointer(GraphicsContext& context)
{
    context.setFillColor(Color::white());
    context.fill(mapArtPinOutline(20, 30));
    // A hole in the head, so the map shows through the template's tint.
    context.setBlendMode(plat::BlendMode::Clear);
    context.fillEllipse({ 6, 6, 8, 8 });
}

// The location pin: a rounded bubble that carries the temperature and the weather icon, with a
// pointer at the bottom middle.
void drawMainPin(GraphicsContext& context)
{
    BezierPath bubble = BezierPath::roundedRect({ 1, 1, 70, 38 }, 9);
    BezierPath pointer;
    pointer.moveTo({ 28, 38 });
    pointer.lineTo({ 36, 49 });
    pointer.lineTo({ 44, 38 });
    pointer.close();
    context.setFillColor(Color::white());
    context.fill(bubble);
    context.fill(pointer);
}

// The folded location pin: a small dot on a stem, in the app's blue with a white rim.
void drawSmallPin(GraphicsContext& context)
{
    context.setFillColor(Color::fromRGB(0.1, 0.1, 0.1, 0.5));
    context.fillRect({ 8.25, 12, 1.5, 12 });
    context.setFillColor(Color::white());
    context.fillEllipse({ 1, 1, 16, 16 });
    context.setFillColor(mapArtColor(0x1E88E5));
    context.fillEllipse({ 3, 3, 12, 12 });
}

void drawSecondaryPin(GraphicsContext& context)
{
    context.setFillColor(Color::white());
    context.fill(mapArtPinOutline(22, 34));
}

void drawSecondaryPinShadow(GraphicsContext& context)
{
    GraphicsContext::StateSaver saver(context);
    context.setShadow({ .offset = { 0, 0 }, .blur = 2.5, .color = Color::fromRGB(0, 0, 0, 0.45) });
    context.setFillColor(Color::fromRGB(0, 0, 0, 0.6));
    context.fillEllipse({ 3, 3, 14, 4 });
}

}

std::vector<Asset> mapAssets()
{
    const plat::Size legend { legendWidth, legendHeight };
    return {
        { "mapKeyRain", legend, drawRainScale },
        { "mapKeySnow", legend, drawSnowScale },
        { "mapKeyClouds", legend, drawCloudScale },
        { "play", { 22, 22 }, drawPlay, true },
        { "pause", { 22, 22 }, drawPause, true },
        { "map_pointer", { 20, 30 }, drawMapPointer, true },
        { "mapAnnotationMainPin", { 72, 50 }, drawMainPin, true },
        { "mapAnnotationSmallPin", { 18, 24 }, drawSmallPin },
        { "mapAnnotationSecondaryPin", { 22, 34 }, drawSecondaryPin, true },
        { "mapAnnotationSecondaryPinShadow", { 20, 10 }, drawSecondaryPinShadow },
    };
}

}
