// The landing card's glyphs: the precipitation button's drop, the today button's sun and moon,
// and the landing circle's alert sign. White on transparent, shown beside the buttons' titles.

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

// A drop over a short arc of the minute ring.
void drawPrecipio(GraphicsContext& context)
{
    BezierPath drop;
    drop.moveTo({ 8, 1.5 });
    drop.curveTo({ 12.5, 10 }, { 11, 6 }, { 12.5, 8 });
    drop.curveTo({ 8, 14.5 }, { 12.5, 12.6 }, { 10.5, 14.5 });
    drop.curveTo({ 3.5, 10 }, { 5.5, 14.5 }, { 3.5, 12.6 });
    drop.curveTo({ 8, 1.5 }, { 3.5, 8 }, { 5, 6 });
    drop.close();
    GraphicsContext::StateSaver saver(context);
    context.setFillColor(plat::Color::white());
    context.fill(drop);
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
        { "landing_today_glyph", { glyphSide, glyphSide }, drawToday, true },
        { "landing_tonight_glyph", { glyphSide, glyphSide }, drawTonight, true },
        { "landing_alert_icon", { alertSide, alertSide }, drawLandingAlert, true },
    };
}

}
