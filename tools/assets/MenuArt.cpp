// The side menu's row icons: thin white line glyphs in a 22-point square, shown as templates that
// turn to the tint colour while their row is touched.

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

// The glyph coordinates below are written out for a square of this side. Changing it resizes the
// pictures but not the drawings inside them.
constexpr double menuIconSide = 22;
constexpr double menuIconWeight = 1.5;

void strokeMenuGlyph(GraphicsContext& context, const BezierPath& path)
{
    // The saver puts the context's state back on return, so the white stroke, width and round caps
    // do not reach whatever the caller draws next. Callers that also fill set their own fill
    // colour.
    GraphicsContext::StateSaver saver(context);
    context.setStrokeColor(plat::Color::white());
    context.setLineWidth(menuIconWeight);
    context.setLineCap(plat::LineCap::Round);
    context.setLineJoin(plat::LineJoin::Round);
    context.stroke(path);
}

// A thermometer: the units toggle.
void drawMenuUnits(GraphicsContext& context)
{
    BezierPath tube = BezierPath::roundedRect({ 8.5, 2.5, 5, 12 }, 2.5);
    // Tube and bulb are both centred on x = 11. The tube ends at y = 14.5 and the bulb starts at
    // 12.5, so the outlines overlap and read as one shape.
    BezierPath bulb = BezierPath::oval({ 6.5, 12.5, 9, 8 });
    strokeMenuGlyph(context, tube);
    strokeMenuGlyph(context, bulb);
    GraphicsContext::StateSaver saver(context);
    context.setFillColor(plat::Color::white());
    context.fill(BezierPath::oval({ 8.5, 14.5, 5, 4 }));
    // The column ends at y = 15, half a point below the top of the filled oval at 14.5, so no gap
    // shows between them.
    context.fillRect({ 10.25, 7, 1.5, 8 });
}

// Three sliders: the further settings.
void drawMenuSettings(GraphicsContext& context)
{
    BezierPath lines;
    for (double y : { 5.5, 11.0, 16.5 }) {
        lines.moveTo({ 3, y });
        lines.lineTo({ 19, y });
    }
    strokeMenuGlyph(context, lines);
    GraphicsContext::StateSaver saver(context);
    context.setFillColor(plat::Color::white());
    // Each knob is 5 points across and starts 2.5 above its line: 3, 8.5 and 14 give centres at
    // 5.5, 11 and 16.5. Move a line and its knob must move too.
    context.fill(BezierPath::oval({ 12, 3, 5, 5 }));
    context.fill(BezierPath::oval({ 5, 8.5, 5, 5 }));
    context.fill(BezierPath::oval({ 14, 14, 5, 5 }));
}

// A play mark in a circle: the tour.
void drawMenuTour(GraphicsContext& context)
{
    strokeMenuGlyph(context, BezierPath::oval({ 2, 2, 18, 18 }));
    BezierPath play;
    // The corners average to (11, 11), the circle's centre. Centring the triangle by its bounds
    // instead would make it look shifted to the left.
    play.moveTo({ 9, 7 });
    play.lineTo({ 15, 11 });
    play.lineTo({ 9, 15 });
    play.close();
    GraphicsContext::StateSaver saver(context);
    context.setFillColor(plat::Color::white());
    context.fill(play);
}

// A box with an arrow leaving it: sharing.
void drawMenuShare(GraphicsContext& context)
{
    BezierPath box;
    // The path is left open between x = 8 and x = 14, so the arrow's shaft at x = 11 passes
    // through the gap.
    box.moveTo({ 8, 8.5 });
    box.lineTo({ 4.5, 8.5 });
    box.lineTo({ 4.5, 20 });
    box.lineTo({ 17.5, 20 });
    box.lineTo({ 17.5, 8.5 });
    box.lineTo({ 14, 8.5 });
    BezierPath arrow;
    arrow.moveTo({ 11, 14 });
    arrow.lineTo({ 11, 2 });
    arrow.moveTo({ 7.5, 5.5 });
    arrow.lineTo({ 11, 2 });
    arrow.lineTo({ 14.5, 5.5 });
    strokeMenuGlyph(context, box);
    strokeMenuGlyph(context, arrow);
}

// A five-pointed star: rating the app.
void drawMenuRate(GraphicsContext& context)
{
    BezierPath star;
    const Point center { 11, 11.8 };
    // Ten corners, 36 degrees apart, alternate between the outer radius 9.5 and the inner 4.
    // Corner 0 is at -90 degrees, which is straight up because y grows downwards: (11, 2.3). The
    // lower tips reach about y = 19.5, so the centre at 11.8 keeps the star roughly in the middle
    // of the square.
    for (int point = 0; point < 10; ++point) {
        const double radius = point % 2 == 0 ? 9.5 : 4;
        const double angle = -std::numbers::pi / 2 + point * std::numbers::pi / 5;
        const Point corner { center.x + radius * std::cos(angle), center.y + radius * std::sin(angle) };
        if (point == 0)
            star.moveTo(corner);
        else
            star.lineTo(corner);
    }
    star.close();
    strokeMenuGlyph(context, star);
}

// An envelope: writing to support.
void drawMenuContact(GraphicsContext& context)
{
    strokeMenuGlyph(context, BezierPath::roundedRect({ 2.5, 5, 17, 12 }, 1.5));
    BezierPath flap;
    flap.moveTo({ 3, 5.5 });
    flap.lineTo({ 11, 12 });
    flap.lineTo({ 19, 5.5 });
    strokeMenuGlyph(context, flap);
}

}

std::vector<Asset> menuAssets()
{
    const plat::Size size { menuIconSide, menuIconSide };
    return {
        { "menu_units", size, drawMenuUnits, true },
        { "menu_settings", size, drawMenuSettings, true },
        { "menu_tour", size, drawMenuTour, true },
        { "menu_share", size, drawMenuShare, true },
        { "menu_rate", size, drawMenuRate, true },
        { "menu_contact", size, drawMenuContact, true },
    };
}

}
