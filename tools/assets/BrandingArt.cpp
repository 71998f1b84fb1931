// The data partner's logo beside its name in the ad-and-branding bar: a round orange mark with a
// white horizon and a rising sun, on transparent, readable on the bar's black.

#include "tools/assets/AssetCatalog.h"

#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/GraphicsContext.h"

#include <numbers>

using plat::BezierPath;
using plat::GraphicsContext;

namespace assets {

namespace {

void drawOrvelleLogo(GraphicsContext& context)
{
    GraphicsContext::StateSaver saver(context);
    context.setFillColor(plat::Color::fromHex(0xF28C28));
    context.fillEllipse({ 1, 1, 16, 16 });
    BezierPath sun;
    sun.addArc({ 9, 11 }, 4, std::numbers::pi, 0, false);
    sun.close();
    context.setFillColor(plat::Color::white());
    context.fill(sun);
    BezierPath horizon;
    horizon.moveTo({ 3, 12.5 });
    horizon.lineTo({ 15, 12.5 });
    context.setStrokeColor(plat::Color::fromHex(0xF28C28));
    context.setLineWidth(1.5);
    context.stroke(horizon);
}

}

std::vector<Asset> brandingAssets()
{
    return {
        { "OrvelleLogo", { 18, 18 }, drawOrvelleLogo, false },
    };
}

}
