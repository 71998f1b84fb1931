// The tablet's pictures: the glyphs of the button bar's circles (hourly, daily, map, add, event,
// share, settings), white on the bar's grey circles, and the event screen's placeholder, a dusk
// sky over hills with an empty calendar page.

#include "tools/assets/AssetCatalog.h"

#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/Gradient.h"
#include "Platform/Graphics/GraphicsContext.h"

#include <cmath>
#include <numbers>

namespace assets {

namespace {

constexpr plat::Size tabletGlyphSize { 24, 24 };
constexpr plat::Size tabletPlaceholderSize { 1024, 768 };

void tabletPen(plat::GraphicsContext& context)
{
    context.setStrokeColor(plat::Color::white());
    context.setFillColor(plat::Color::white());
    context.setLineWidth(2);
    context.setLineCap(plat::LineCap::Round);
    context.setLineJoin(plat::LineJoin::Round);
}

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
        ridge.moveTo({ 0, h });
        for (int x = 0; x <= 64; ++x) {
            double px = w * x / 64;
            ridge.lineTo({ px, base - height * (0.5 + 0.5 * std::sin(px / 140 + phase)) * (0.6 + 0.4 * std::sin(px / 53 + 2 * phase)) });
        }
        ridge.lineTo({ w, h });
        ridge.close();
        context.setFillColor(colour);
        context.fill(ridge);
    };
    hills(h * 0.78, 90, 0.3, plat::Color::fromHex(0x3B3557));
    hills(h * 0.9, 70, 1.7, plat::Color::fromHex(0x221F36));
    // An empty calendar page: the event still to come.
    const plat::Rect page { w / 2 - 110, h / 2 - 150, 220, 200 };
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
    context.stroke(binding);
    context.setFillColor(plat::Color::white().withAlpha(0.55));
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column)
            context.fillEllipse({ page.minX() + 36 + column * 48, page.minY() + 78 + row * 38, 12, 12 });
    }
}

}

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
    };
}

}
