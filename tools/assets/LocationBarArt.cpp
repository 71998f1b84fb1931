// The location bar's glyphs: the menu, add and close buttons and the GPS arrow beside the name;
// and the search screen's: the magnifying glass in its field and its GPS button (the close button
// is the bar's). White on transparent like the family's line look; both screens show them as
// templates in their tint.
// Beside them the location list's alert marker, in its own warning colours.

#include "tools/assets/AssetCatalog.h"

#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/GraphicsContext.h"

#include <cmath>

using plat::BezierPath;
using plat::GraphicsContext;
using plat::Point;

namespace assets {

namespace {

// The buttons' glyphs share one weight and one 22-point square, so they match the 22-point title
// between them. Straight strokes lie on half points: at scale 2 their edges fall on whole pixels.
constexpr double buttonSide = 22;
constexpr double buttonWeight = 2;
constexpr double gpsSide = 14;

void strokeLines(GraphicsContext& context, const BezierPath& path)
{
    GraphicsContext::StateSaver saver(context);
    context.setStrokeColor(plat::Color::white());
    context.setLineWidth(buttonWeight);
    context.setLineCap(plat::LineCap::Round);
    context.setLineJoin(plat::LineJoin::Round);
    context.stroke(path);
}

void drawMenu(GraphicsContext& context)
{
    BezierPath lines;
    for (double y : { 6.0, 11.0, 16.0 }) {
        lines.moveTo({ 3.5, y });
        lines.lineTo({ 18.5, y });
    }
    strokeLines(context, lines);
}

void drawAdd(GraphicsContext& context)
{
    BezierPath plus;
    plus.moveTo({ 11, 4 });
    plus.lineTo({ 11, 18 });
    plus.moveTo({ 4, 11 });
    plus.lineTo({ 18, 11 });
    strokeLines(context, plus);
}

void drawClose(GraphicsContext& context)
{
    // A little smaller than the plus: a diagonal cross looks bigger than an upright one.
    BezierPath cross;
    cross.moveTo({ 5.5, 5.5 });
    cross.lineTo({ 16.5, 16.5 });
    cross.moveTo({ 16.5, 5.5 });
    cross.lineTo({ 5.5, 16.5 });
    strokeLines(context, cross);
}

// The location arrow: a filled kite pointing up and to the right, its corners slightly rounded.
void drawGps(GraphicsContext& context)
{
    BezierPath arrow;
    arrow.moveTo({ 12.5, 1.5 });
    arrow.lineTo({ 1.5, 6.3 });
    arrow.lineTo({ 7.0, 7.0 });
    arrow.lineTo({ 7.7, 12.5 });
    arrow.close();
    GraphicsContext::StateSaver saver(context);
    context.setFillColor(plat::Color::white());
    context.setStrokeColor(plat::Color::white());
    context.setLineWidth(1);
    context.setLineJoin(plat::LineJoin::Round);
    context.fill(arrow);
    context.stroke(arrow);
}

// The search field's magnifying glass: a ring and its handle, lighter than the buttons so it sits
// back beside the typed text.
constexpr double glassSide = 16;

void drawMagnifyingGlass(GraphicsContext& context)
{
    BezierPath ring;
    ring.addArc({ 6.5, 6.5 }, 5, 0, 2 * M_PI, true);
    BezierPath handle;
    handle.moveTo({ 10.2, 10.2 });
    handle.lineTo({ 14.5, 14.5 });
    GraphicsContext::StateSaver saver(context);
    context.setStrokeColor(plat::Color::white());
    context.setLineCap(plat::LineCap::Round);
    context.setLineWidth(1.5);
    context.stroke(ring);
    context.setLineWidth(2);
    context.stroke(handle);
}

// The search screen's GPS button: the location arrow as an outline in the buttons' square, so it
// reads as a button beside the filled arrow of the bar's title.
void drawGpsButton(GraphicsContext& context)
{
    BezierPath arrow;
    arrow.moveTo({ 18.5, 3.5 });
    arrow.lineTo({ 3.5, 10 });
    arrow.lineTo({ 11, 11 });
    arrow.lineTo({ 12, 18.5 });
    arrow.close();
    GraphicsContext::StateSaver saver(context);
    context.setStrokeColor(plat::Color::white());
    context.setLineWidth(buttonWeight);
    context.setLineJoin(plat::LineJoin::Round);
    context.stroke(arrow);
}

// The alert marker of a location tile: an amber warning triangle with a white exclamation mark.
void drawLocationBarAlert(GraphicsContext& context)
{
    BezierPath triangle;
    triangle.moveTo({ 9, 1.5 });
    triangle.lineTo({ 16.5, 15.5 });
    triangle.lineTo({ 1.5, 15.5 });
    triangle.close();
    GraphicsContext::StateSaver saver(context);
    context.setFillColor(plat::Color::fromRGB(0.95, 0.55, 0.1));
    context.setStrokeColor(plat::Color::fromRGB(0.95, 0.55, 0.1));
    context.setLineWidth(1.5);
    context.setLineJoin(plat::LineJoin::Round);
    context.fill(triangle);
    context.stroke(triangle);
    BezierPath mark;
    mark.moveTo({ 9, 6 });
    mark.lineTo({ 9, 10.5 });
    mark.moveTo({ 9, 13 });
    mark.lineTo({ 9, 13.2 });
    context.setStrokeColor(plat::Color::white());
    context.setLineWidth(1.8);
    context.setLineCap(plat::LineCap::Round);
    context.stroke(mark);
}

}

std::vector<Asset> locationBarAssets()
{
    return {
        { "menu_icon", { buttonSide, buttonSide }, drawMenu, true },
        { "add_icon", { buttonSide, buttonSide }, drawAdd, true },
        { "close_icon", { buttonSide, buttonSide }, drawClose, true },
        { "gps_icon", { gpsSide, gpsSide }, drawGps, true },
        { "FLE_MagnifyingGlass", { glassSide, glassSide }, drawMagnifyingGlass, true },
        { "search_gps_icon", { buttonSide, buttonSide }, drawGpsButton, true },
        { "alert_icon", { 18, 18 }, drawLocationBarAlert, false },
    };
}

}
