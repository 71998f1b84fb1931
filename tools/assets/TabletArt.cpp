// The tablet's pictures: the glyphs of the button bar's circles (hourly, daily, map, add, event,
// share, settings), white on the bar's grey circles, the event screen's placeholder, a dusk
// sky over hills with an empty calendar page, the root's background of snow-laden branches under
// a winter sky, its "Alpha" badge and the early pull-out's map tab.

#include "tools/assets/AssetCatalog.h"

#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/Gradient.h"
#include "Platform/Graphics/GraphicsContext.h"

#include <cmath>
#include <numbers>

namespace assets {

namespace {

// Paints the tablet's images as vector drawings and lists them as named assets. Each painter works
// in the coordinates of one of the size constants, and the table at the end pairs a name and a
// size with the painter that assumes that size. The button glyphs start from a shared white pen
// and then stroke or fill a path or two, while the larger pictures set their own colours and paint
// from back to front. Nothing here saves or restores the graphics state, so a colour or width
// stays in force until the next call that sets it.
constexpr plat::Size tabletGlyphSize { 24, 24 };
// Shared by the event placeholder and the snowy branches, so a change resizes both. Some of their
// coordinates are fixed numbers and would not follow.
constexpr plat::Size tabletPlaceholderSize { 1024, 768 };
constexpr plat::Size tabletBadgeSize { 72, 28 };
constexpr plat::Size tabletMapTabSize { 30, 96 };

// Only sets state and draws nothing. It overwrites both colours and the line width, so a painter
// that wants another width must set it after this call.
void tabletPen(plat::GraphicsContext& context)
{
    context.setStrokeColor(plat::Color::white());
    context.setFillColor(plat::Color::white());
    context.setLineWidth(2);
    context.setLineCap(plat::LineCap::Round);
    context.setLineJoin(plat::LineJoin::Round);
}

// The ring has radius 9 around (12, 12), and with a 2-unit line its outer edge runs from 2 to 22.
// Both hands are one open path, so they meet at the centre with a round join.
void drawHourlyGlyph(plat::GraphicsContext& context)
{
    tabletPen(context);
    context.stroke(plat::BezierPath::oval({ 3, 3, 18, 18 }));
    plat::BezierPath hands;
    hands.moveTo({ 12, 7 });
    hands.lineTo({ 12, 12 });
    hands.lineTo({ 16, 14 });
    context.stroke(hands);
}

void drawDailyGlyph(plat::GraphicsContext& context)
{
    tabletPen(context);
    context.stroke(plat::BezierPath::roundedRect({ 3, 5, 18, 16 }, 2));
    plat::BezierPath top;
    // One path holds three separate strokes: the header rule and two rings that cross the page's
    // top edge at y 5.
    top.moveTo({ 3, 10 });
    top.lineTo({ 21, 10 });
    top.moveTo({ 8, 3 });
    top.lineTo({ 8, 7 });
    top.moveTo({ 16, 3 });
    top.lineTo({ 16, 7 });
    context.stroke(top);
    for (double x : { 7.5, 12.0, 16.5 })
        context.fillEllipse({ x - 1.25, 14, 2.5, 2.5 });
}

void drawMapGlyph(plat::GraphicsContext& context)
{
    tabletPen(context);
    plat::BezierPath folds;
    // The outline zigzags by 2 units while each vertical edge stays 14 long, which makes the
    // panels look folded. The two inner creases must end on the outline's own vertices at x 9 and
    // 15.
    folds.moveTo({ 3, 6 });
    folds.lineTo({ 9, 4 });
    folds.lineTo({ 15, 6 });
    folds.lineTo({ 21, 4 });
    folds.lineTo({ 21, 18 });
    folds.lineTo({ 15, 20 });
    folds.lineTo({ 9, 18 });
    folds.lineTo({ 3, 20 });
    folds.close();
    folds.moveTo({ 9, 4 });
    folds.lineTo({ 9, 18 });
    folds.moveTo({ 15, 6 });
    folds.lineTo({ 15, 20 });
    context.stroke(folds);
}

void drawAddGlyph(plat::GraphicsContext& context)
{
    tabletPen(context);
    // Must follow tabletPen, which sets the width to 2.
    context.setLineWidth(2.5);
    plat::BezierPath plus;
    plus.moveTo({ 12, 4 });
    plus.lineTo({ 12, 20 });
    plus.moveTo({ 4, 12 });
    plus.lineTo({ 20, 12 });
    context.stroke(plus);
}

void drawEventGlyph(plat::GraphicsContext& context)
{
    tabletPen(context);
    plat::BezierPath star;
    // Ten corners, 36 degrees apart, alternate between radius 9.5 and 4. Corner 0 points straight
    // up to (12, 3), while the lowest tips reach only about y 20.2, so the centre sits at 12.5
    // rather than 12.
    for (int i = 0; i < 10; ++i) {
        double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        double radius = i % 2 == 0 ? 9.5 : 4;
        plat::Point point { 12 + radius * std::cos(angle), 12.5 + radius * std::sin(angle) };
        if (i == 0)
            star.moveTo(point);
        else
            star.lineTo(point);
    }
    star.close();
    context.fill(star);
}

void drawShareGlyph(plat::GraphicsContext& context)
{
    tabletPen(context);
    plat::BezierPath box;
    // The box is left open at the top between x 8 and 16, so the arrow's shaft can pass through
    // without touching an edge.
    box.moveTo({ 8, 10 });
    box.lineTo({ 5, 10 });
    box.lineTo({ 5, 21 });
    box.lineTo({ 19, 21 });
    box.lineTo({ 19, 10 });
    box.lineTo({ 16, 10 });
    box.moveTo({ 12, 15 });
    box.lineTo({ 12, 3 });
    box.moveTo({ 8, 7 });
    box.lineTo({ 12, 3 });
    box.lineTo({ 16, 7 });
    context.stroke(box);
}

void drawSettingsGlyph(plat::GraphicsContext& context)
{
    tabletPen(context);
    plat::BezierPath teeth;
    for (int i = 0; i < 8; ++i) {
        double angle = i * std::numbers::pi / 4;
        // Eight teeth, 45 degrees apart, start at radius 6.5, the centre line of the ring stroked
        // below, so no gap shows. With a width of 3 the round caps reach radius 11, still inside
        // the 24-unit square.
        teeth.moveTo({ 12 + 6.5 * std::cos(angle), 12 + 6.5 * std::sin(angle) });
        teeth.lineTo({ 12 + 9.5 * std::cos(angle), 12 + 9.5 * std::sin(angle) });
    }
    context.setLineWidth(3);
    context.stroke(teeth);
    context.setLineWidth(2);
    context.stroke(plat::BezierPath::oval({ 5.5, 5.5, 13, 13 }));
    context.stroke(plat::BezierPath::oval({ 9.5, 9.5, 5, 5 }));
}

void drawEventPlaceholder(plat::GraphicsContext& context)
{
    const double w = tabletPlaceholderSize.width, h = tabletPlaceholderSize.height;
    context.drawLinearGradient(plat::Gradient(std::vector<plat::Color> { plat::Color::fromHex(0x1B2A4A), plat::Color::fromHex(0x6A4C7C),
                                   plat::Color::fromHex(0xE08E6D) },
                                   { 0, 0.6, 1 }),
        { 0, 0 }, { 0, h });
    // Two ranges of hills, the nearer darker.
    auto hills = [&](double base, double height, double phase, plat::Color colour) {
        plat::BezierPath ridge;
        // The outline starts and ends on the bottom edge so that it fills as solid ground. The 65
        // ridge points are 16 units apart at a width of 1024.
        ridge.moveTo({ 0, h });
        for (int x = 0; x <= 64; ++x) {
            double px = w * x / 64;
            // The first factor runs from 0 to 1 and the second from 0.2 to 1, so the ridge stays
            // between base - height and base. The phase shifts both waves, which keeps the two
            // ranges from running parallel.
            ridge.lineTo({ px, base - height * (0.5 + 0.5 * std::sin(px / 140 + phase)) * (0.6 + 0.4 * std::sin(px / 53 + 2 * phase)) });
        }
        ridge.lineTo({ w, h });
        ridge.close();
        context.setFillColor(colour);
        context.fill(ridge);
    };
    // The far range comes first, so the near one covers its foot. Its ridge lies between about y
    // 509 and 599 and the near one between 621 and 691, so the far ridge is never hidden.
    hills(h * 0.78, 90, 0.3, plat::Color::fromHex(0x3B3557));
    hills(h * 0.9, 70, 1.7, plat::Color::fromHex(0x221F36));
    // An empty calendar page: the event still to come.
    const plat::Rect page { w / 2 - 110, h / 2 - 150, 220, 200 };
    // The page spans x 402 to 622 and y 234 to 434, clear of the hills. The faint fill lets the
    // sky show through, and the stronger border carries the shape.
    context.setFillColor(plat::Color::white().withAlpha(0.14));
    context.fill(plat::BezierPath::roundedRect(page, 18));
    context.setStrokeColor(plat::Color::white().withAlpha(0.75));
    context.setLineWidth(4);
    context.stroke(plat::BezierPath::roundedRect(page, 18));
    plat::BezierPath binding;
    binding.moveTo({ page.minX(), page.minY() + 52 });
    binding.lineTo({ page.maxX(), page.minY() + 52 });
    for (double x : { page.minX() + 60, page.maxX() - 60 }) {
        binding.moveTo({ x, page.minY() - 16 });
        binding.lineTo({ x, page.minY() + 18 });
    }
    context.setLineCap(plat::LineCap::Round);
    // Uses the border's colour and width, which are still set; only the cap has changed.
    context.stroke(binding);
    context.setFillColor(plat::Color::white().withAlpha(0.55));
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column)
            context.fillEllipse({ page.minX() + 36 + column * 48, page.minY() + 78 + row * 38, 12, 12 });
    }
}

// A small deterministic scatter, so the picture is the same on every build.
double tabletScatter(unsigned& state)
{
    // A linear congruential step that relies on unsigned wraparound. The low 8 bits, the least
    // random ones, are dropped, and with a 32-bit unsigned the result lies in [0, 1). From state 0
    // the state becomes 1013904223 and the result is about 0.236.
    state = state * 1664525u + 1013904223u;
    return (state >> 8) / double(1u << 24);
}

void drawSnowOnBranches(plat::GraphicsContext& context)
{
    const double w = tabletPlaceholderSize.width, h = tabletPlaceholderSize.height;
    context.drawLinearGradient(plat::Gradient(std::vector<plat::Color> { plat::Color::fromHex(0x5D7690), plat::Color::fromHex(0x9FB4C8),
                                   plat::Color::fromHex(0xDCE5EE) },
                                   { 0, 0.55, 1 }),
        { 0, 0 }, { 0, h });
    // Branches reach in from the edges: a dark limb, twigs off it, snow resting on the upper side.
    struct Limb {
        plat::Point from, control, to;
        double width;
    };
    // Each limb starts 20 units outside the picture, more than half the thickest width, so its
    // round end cap stays out of sight.
    const Limb limbs[] = {
        { { -20, 120 }, { 260, 60 }, { 560, 210 }, 22 },
        { { -20, 470 }, { 200, 420 }, { 380, 520 }, 16 },
        { { w + 20, 60 }, { 820, 150 }, { 640, 330 }, 20 },
        { { w + 20, 560 }, { 860, 500 }, { 720, 640 }, 14 },
    };
    // One state feeds twigs, snow and flakes in turn, so an added or removed draw changes
    // everything painted after it.
    unsigned seed = 20141215;
    const plat::Color bark = plat::Color::fromHex(0x2E2620);
    for (const Limb& limb : limbs) {
        // Evaluates the same quadratic curve that is stroked below, so twigs and snow sit on the
        // limb's centre line. For the first limb, t = 0.5 gives (265, 112.5).
        auto at = [&](double t) {
            const double u = 1 - t;
            return plat::Point { u * u * limb.from.x + 2 * u * t * limb.control.x + t * t * limb.to.x,
                u * u * limb.from.y + 2 * u * t * limb.control.y + t * t * limb.to.y };
        };
        plat::BezierPath path;
        path.moveTo(limb.from);
        // The end point comes first and the control point second, the reverse of their order in
        // Limb.
        path.quadCurveTo(limb.to, limb.control);
        context.setStrokeColor(bark);
        context.setLineCap(plat::LineCap::Round);
        context.setLineWidth(limb.width);
        context.stroke(path);
        // Twigs, alternately up and down, thinning toward the tip.
        for (int i = 1; i <= 6; ++i) {
            // Dividing by 7 keeps the six twigs off both ends of the limb.
            const double t = i / 7.0;
            const plat::Point base = at(t);
            const double side = i % 2 ? -1 : 1;
            const double length = 60 + 50 * tabletScatter(seed);
            plat::BezierPath twig;
            twig.moveTo(base);
            // The twig leans toward the limb's tip, whichever edge the limb comes from. The
            // factors 0.8 and 0.6 form a unit vector, so the twig is exactly `length` long, from
            // 60 to just under 110.
            twig.lineTo({ base.x + (limb.to.x > limb.from.x ? 1 : -1) * length * 0.8, base.y + side * length * 0.6 });
            // On the 22-wide limb this falls from about 11.4 at the first twig to 3.6 at the last;
            // the added 2 keeps thin twigs visible.
            context.setLineWidth(limb.width * (1 - t) * 0.5 + 2);
            context.stroke(twig);
        }
        // Snow along the top of the limb.
        context.setFillColor(plat::Color::fromHex(0xF7FAFD));
        for (int i = 0; i <= 24; ++i) {
            const plat::Point p = at(i / 24.0);
            const double r = limb.width * (0.45 + 0.35 * tabletScatter(seed));
            // Overlapping flat ellipses merge into one uneven bank. At width 22 and the smallest
            // r, 9.9, an ellipse runs from 22 to about 8 above the centre line, so it overlaps the
            // limb's upper edge at 11.
            context.fillEllipse({ p.x - r * 1.6, p.y - limb.width * 0.55 - r, r * 3.2, r * 1.4 });
        }
    }
    // Falling flakes, larger near the viewer.
    for (int i = 0; i < 260; ++i) {
        const double x = w * tabletScatter(seed);
        const double y = h * tabletScatter(seed);
        // Multiplying two draws favours small values: radii range from 1 to 4.5 but average about
        // 1.9, so large flakes are rare.
        const double r = 1 + 3.5 * tabletScatter(seed) * tabletScatter(seed);
        context.setFillColor(plat::Color::white().withAlpha(0.5 + 0.4 * tabletScatter(seed)));
        context.fillEllipse({ x - r, y - r, 2 * r, 2 * r });
    }
}

// The badge of an early build: a white tag with an alpha sign.
void drawAlphaBadge(plat::GraphicsContext& context)
{
    const double w = tabletBadgeSize.width, h = tabletBadgeSize.height;
    context.setFillColor(plat::Color::white().withAlpha(0.85));
    plat::BezierPath tag;
    tag.moveTo({ 0, 0 });
    tag.lineTo({ w - 10, 0 });
    tag.lineTo({ w, h / 2 });
    tag.lineTo({ w - 10, h });
    tag.lineTo({ 0, h });
    tag.close();
    context.fill(tag);
    context.setStrokeColor(plat::Color::fromHex(0x1B2A4A));
    context.setLineWidth(2.5);
    context.setLineCap(plat::LineCap::Round);
    context.setLineJoin(plat::LineJoin::Round);
    // α: a loop open to the right with a tail.
    plat::BezierPath alpha;
    // Each curveTo takes its end point first, then the two control points. The stroke starts at
    // the upper right, rounds the loop on the left and crosses itself on the way to the tail.
    alpha.moveTo({ 36, 8 });
    alpha.curveTo({ 24, 20 }, { 32, 16 }, { 28, 20 });
    alpha.curveTo({ 20, 14 }, { 20, 20 }, { 18, 17 });
    alpha.curveTo({ 30, 10 }, { 22, 8 }, { 28, 8 });
    alpha.curveTo({ 40, 20 }, { 34, 14 }, { 36, 20 });
    context.stroke(alpha);
    context.fillEllipse({ 46, 11, 6, 6 });
    context.fillEllipse({ 55, 11, 6, 6 });
}

// The pull-out's tab: a rounded handle on its left side with a folded-map mark and grip lines.
void drawMapTab(plat::GraphicsContext& context)
{
    const double w = tabletMapTabSize.width, h = tabletMapTabSize.height;
    // The handle is 12 units wider than the image, equal to its corner radius, so the right
    // corners fall outside and the visible right edge is straight.
    plat::BezierPath handle = plat::BezierPath::roundedRect({ 0, 0, w + 12, h }, 12);
    context.setFillColor(plat::Color::fromHex(0x186F88).withAlpha(0.92));
    context.fill(handle);
    // Called only after the handle is filled, because it turns the fill colour white.
    tabletPen(context);
    plat::BezierPath folds;
    folds.moveTo({ 6, 24 });
    folds.lineTo({ 12, 20 });
    folds.lineTo({ 18, 24 });
    folds.lineTo({ 24, 20 });
    folds.lineTo({ 24, 34 });
    folds.lineTo({ 18, 38 });
    folds.lineTo({ 12, 34 });
    folds.lineTo({ 6, 38 });
    folds.close();
    context.stroke(folds);
    for (double y : { 56.0, 64.0, 72.0 }) {
        plat::BezierPath grip;
        grip.moveTo({ 9, y });
        grip.lineTo({ 21, y });
        context.stroke(grip);
    }
}

}

// Each size must be the one its painter's coordinates assume. The trailing flag is set for the
// seven button glyphs only; the other pictures leave it at its default.
std::vector<Asset> tabletAssets()
{
    return {
        { "Tablet_HourlyButton", tabletGlyphSize, drawHourlyGlyph, true },
        { "Tablet_DailyButton", tabletGlyphSize, drawDailyGlyph, true },
        { "Tablet_MapButton", tabletGlyphSize, drawMapGlyph, true },
        { "Tablet_AddButton", tabletGlyphSize, drawAddGlyph, true },
        { "Tablet_EventButton", tabletGlyphSize, drawEventGlyph, true },
        { "Tablet_ShareButton", tabletGlyphSize, drawShareGlyph, true },
        { "Tablet_SettingsButton", tabletGlyphSize, drawSettingsGlyph, true },
        { "Tablet_EventPlaceholder", tabletPlaceholderSize, drawEventPlaceholder },
        { "SnowOnBranches", tabletPlaceholderSize, drawSnowOnBranches },
        { "Alpha", tabletBadgeSize, drawAlphaBadge },
        { "MapTab", tabletMapTabSize, drawMapTab },
    };
}

}
