// The daily card's day-count picker: the two scroll hints at its ends, thin white chevrons that
// say more numbers lie that way.

#include "tools/assets/AssetCatalog.h"

#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/GraphicsContext.h"

namespace assets {

namespace {

constexpr plat::Size hintSize { 10, 18 };

// One path serves both hints by swapping the x of the tip and of the open ends. Pointing left, it
// runs (8, 2), (2, 9), (8, 16); pointing right, the x values 8 and 2 trade places.
void drawScrollHint(plat::GraphicsContext& context, bool pointsLeft)
{
    plat::GraphicsContext::StateSaver saver(context);
    plat::BezierPath chevron;
    double tip = pointsLeft ? 2 : hintSize.width - 2;
    double back = pointsLeft ? hintSize.width - 2 : 2;
    chevron.moveTo({ back, 2 });
    chevron.lineTo({ tip, hintSize.height / 2 });
    chevron.lineTo({ back, hintSize.height - 2 });
    context.setStrokeColor(plat::Color::white().withAlpha(0.8));
    // Half of this width, 0.75, falls outside the path, which the 2-point inset leaves room for.
    context.setLineWidth(1.5);
    context.setLineCap(plat::LineCap::Round);
    context.setLineJoin(plat::LineJoin::Round);
    // The path is left open, so no line joins the two back ends.
    context.stroke(chevron);
}

}

std::vector<Asset> dailyAssets()
{
    return {
        { "DailyPicker_ScrollHintLeft", hintSize, [](plat::GraphicsContext& c) { drawScrollHint(c, true); }, true },
        { "DailyPicker_ScrollHintRight", hintSize, [](plat::GraphicsContext& c) { drawScrollHint(c, false); }, true },
    };
}

}
