// The landing card's glyphs: the precipitation button's drop (and its flake, pellet and mix for
// what falls other than rain), the today button's sun and moon, and the landing circle's alert
// sign. White on transparent, shown beside the buttons' titles.

#include "tools/assets/AssetCatalog.h"

#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/GraphicsContext.h"

#include <cmath>
#include <numbers>

using plat::BezierPath;
using plat::GraphicsContext;
using plat::Point;

namespace assets {

namespace {

// The glyphs sit beside 16-point titles.
constexpr double glyphSide = 16;
constexpr double alertSide = 24;

void strokeWhite(GraphicsContext& context, const BezierPath& path, double width)
{
    GraphicsContext::StateSaver saver(context);
    context.setStrokeColor(plat::Color::white());
    context.setLineWidth(width);
    context.setLineCap(plat::LineCap::Round);
    context.setLineJoin(plat::LineJoin::Round);
    context.stroke(path);
}

// A drop, 9 wide and 13 high, its tip at (x, top).
void fillDrop(GraphicsContext& context, double x, double top, double scale)
{
    auto at = [&](double dx, double dy) { return Point { x + dx * scale, top + dy * scale }; };
    BezierPath drop;
    drop.moveTo(at(0, 0));
    drop.curveTo(at(4.5, 8.5), at(3, 4.5), at(4.5, 6.5));
    drop.curveTo(at(0, 13), at(4.5, 11.1), at(2.5, 13));
    drop.curveTo(at(-4.5, 8.5), at(-2.5, 13), at(-4.5, 11.1));
    drop.curveTo(at(0, 0), at(-4.5, 6.5), at(-3, 4.5));
    drop.close();
    GraphicsContext::StateSaver saver(context);
    context.setFillColor(plat::Color::white());
    context.fill(drop);
}

// A six-armed flake with a small fork on each arm.
void strokeFlake(GraphicsContext& context, Point center, double radius, double width)
{
    BezierPath flake;
    for (int i = 0; i < 6; ++i) {
        const double angle = i * std::numbers::pi / 3 - std::numbers::pi / 2;
        const Point tip { center.x + radius * std::cos(angle), center.y + radius * std::sin(angle) };
        flake.moveTo(center);
        flake.lineTo(tip);
        const Point fork { center.x + radius * 0.6 * std::cos(angle), center.y + radius * 0.6 * std::sin(angle) };
        for (double side : { -1.0, 1.0 }) {
            const double branch = angle + side * std::numbers::pi / 4;
            flake.moveTo(fork);
            flake.lineTo({ fork.x + radius * 0.35 * std::cos(branch), fork.y + radius * 0.35 * std::sin(branch) });
        }
    }
    strokeWhite(context, flake, width);
}

// A drop: rain, and the minute forecast's own mark.
void drawPrecipio(GraphicsContext& context) { fillDrop(context, 8, 1.5, 1); }

void drawPrecipioSnow(GraphicsContext& context) { strokeFlake(context, { 8, 8 }, 6.5, 1.4); }

// Ice pellets: three small beads.
void drawPrecipioIce(GraphicsContext& context)
{
    GraphicsContext::StateSaver saver(context);
    context.setFillColor(plat::Color::white());
    context.fillEllipse({ 5, 2, 6, 6 });
    context.fillEllipse({ 1.5, 8.5, 6, 6 });
    context.fillEllipse({ 8.5, 8.5, 6, 6 });
}

// A wintry mix: a small drop beside a small flake.
void drawPrecipioMix(GraphicsContext& context)
{
    fillDrop(context, 4.5, 3, 0.75);
    strokeFlake(context, { 11.5, 9 }, 4, 1.1);
}

// A sun: a disc and eight short rays.
void drawToday(GraphicsContext& context)
{
    GraphicsContext::StateSaver saver(context);
    context.setFillColor(plat::Color::white());
    context.fillEllipse({ 5, 5, 6, 6 });
    BezierPath rays;
    for (int i = 0; i < 8; ++i) {
        double angle = i * std::numbers::pi / 4;
        rays.moveTo({ 8 + 4.8 * std::cos(angle), 8 + 4.8 * std::sin(angle) });
        rays.lineTo({ 8 + 6.8 * std::cos(angle), 8 + 6.8 * std::sin(angle) });
    }
    strokeWhite(context, rays, 1.5);
}

// A crescent: a disc with a smaller one taken out of its upper right.
void drawTonight(GraphicsContext& context)
{
    BezierPath crescent = BezierPath::oval({ 2, 2, 12, 12 });
    crescent.append(BezierPath::oval({ 6, 0, 10, 10 }));
    GraphicsContext::StateSaver saver(context);
    context.setFillColor(plat::Color::white());
    context.fill(crescent, plat::FillRule::EvenOdd);
}

// A warning triangle with an exclamation mark.
void drawLandingAlert(GraphicsContext& context)
{
    BezierPath triangle;
    triangle.moveTo({ 12, 3 });
    triangle.lineTo({ 22, 21 });
    triangle.lineTo({ 2, 21 });
    triangle.close();
    strokeWhite(context, triangle, 2);
    BezierPath mark;
    mark.moveTo({ 12, 9.5 });
    mark.lineTo({ 12, 14.5 });
    strokeWhite(context, mark, 2);
    GraphicsContext::StateSaver saver(context);
    context.setFillColor(plat::Color::white());
    context.fillEllipse({ 11, 17, 2, 2 });
}

}

std::vector<Asset> landingAssets()
{
    return {
        { "landing_precipio_glyph", { glyphSide, glyphSide }, drawPrecipio, true },
        { "landing_precipio_snow_glyph", { glyphSide, glyphSide }, drawPrecipioSnow, true },
        { "landing_precipio_ice_glyph", { glyphSide, glyphSide }, drawPrecipioIce, true },
        { "landing_precipio_mix_glyph", { glyphSide, glyphSide }, drawPrecipioMix, true },
        { "landing_today_glyph", { glyphSide, glyphSide }, drawToday, true },
        { "landing_tonight_glyph", { glyphSide, glyphSide }, drawTonight, true },
        { "landing_alert_icon", { alertSide, alertSide }, drawLandingAlert, true },
    };
}

}
