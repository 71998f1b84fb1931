// The Today widgets' own glyphs: the alert flag beside the place name, and the chevron that says
// NimbrixWidget's conditions open the app.

#include "tools/assets/AssetCatalog.h"

#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/GraphicsContext.h"

namespace assets {

namespace {

constexpr plat::Size flagSize { 16, 16 };
constexpr plat::Size chevronSize { 9, 15 };

// A pennant on a pole: amber cloth with a notch at its tail, a white pole.
void drawAlertFlag(plat::GraphicsContext& context)
{
    plat::GraphicsContext::StateSaver saver(context);
    plat::BezierPath pole;
    pole.moveTo({ 3.5, 1.5 });
    pole.lineTo({ 3.5, 15 });
    context.setStrokeColor(plat::Color::white());
    context.setLineWidth(1.5);
    context.setLineCap(plat::LineCap::Round);
    context.stroke(pole);

    plat::BezierPath cloth;
    cloth.moveTo({ 4.5, 2 });
    cloth.lineTo({ 14.5, 2 });
    cloth.lineTo({ 11.5, 5.5 });
    cloth.lineTo({ 14.5, 9 });
    cloth.lineTo({ 4.5, 9 });
    cloth.close();
    context.setFillColor(plat::Color::fromHex(0xF5A623));
    context.fill(cloth);
}

void drawWidgetChevron(plat::GraphicsContext& context)
{
    plat::GraphicsContext::StateSaver saver(context);
    plat::BezierPath chevron;
    chevron.moveTo({ 1.5, 1.5 });
    chevron.lineTo({ chevronSize.width - 1.5, chevronSize.height / 2 });
    chevron.lineTo({ 1.5, chevronSize.height - 1.5 });
    context.setStrokeColor(plat::Color::white().withAlpha(0.6));
    context.setLineWidth(1.5);
    context.setLineCap(plat::LineCap::Round);
    context.setLineJoin(plat::LineJoin::Round);
    context.stroke(chevron);
}

}

std::vector<Asset> widgetAssets()
{
    return {
        { "widget_alert_flag", flagSize, drawAlertFlag, false },
        { "widget_chevron", chevronSize, drawWidgetChevron, true },
    };
}

}
