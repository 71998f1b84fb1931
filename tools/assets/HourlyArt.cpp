// The hourly card: its two mode buttons' glyphs (a small bar chart for the graph, lines of text
// for the details), the slider's thumb on devices where it only shows the position, and the
// details' arrows, drawn white to be tinted.

#include "tools/assets/AssetCatalog.h"

#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/GraphicsContext.h"

namespace assets {

namespace {

constexpr plat::Size glyphSize { 15, 15 };
constexpr plat::Size dotSize { 12, 12 };
constexpr plat::Size detailsArrowSize { 12, 18 };

void drawBars(plat::GraphicsContext& context)
{
    plat::GraphicsContext::StateSaver saver(context);
    context.setFillColor(plat::Color::white());
    const double heights[] = { 6, 11, 8, 14 };
    for (int i = 0; i < 4; ++i) {
        // Bars stand on the bottom edge, so y is the height left above them: 11 high starts at 4.
        // They begin at 0.5, 4.25, 8 and 11.75, and the last ends at 14.25.
        double h = heights[i];
        context.fill(plat::BezierPath::roundedRect({ 0.5 + i * 3.75, glyphSize.height - h, 2.5, h }, 1.25));
    }
}

void drawLines(plat::GraphicsContext& context)
{
    plat::GraphicsContext::StateSaver saver(context);
    context.setFillColor(plat::Color::white());
    for (int i = 0; i < 4; ++i) {
        // The widths come out as 15, 11, 14 and 11, giving the ragged right edge of text.
        double width = i == 0 ? glyphSize.width : glyphSize.width - (i % 2 ? 4 : 1);
        context.fill(plat::BezierPath::roundedRect({ 0, 1.5 + i * 3.8, width, 1.8 }, 0.9));
    }
}

void drawDot(plat::GraphicsContext& context)
{
    plat::GraphicsContext::StateSaver saver(context);
    context.setFillColor(plat::Color::white());
    context.fillEllipse({ 1, 1, dotSize.width - 2, dotSize.height - 2 });
}

void drawDetailsArrow(plat::GraphicsContext& context, bool pointsLeft)
{
    plat::GraphicsContext::StateSaver saver(context);
    plat::BezierPath arrow;
    // The two directions mirror each other in the 12-point width: tip 2 and back 9 for left, tip
    // 10 and back 3 for right. The margins leave room for the round caps, one point beyond the
    // path.
    double tip = pointsLeft ? 2 : detailsArrowSize.width - 2;
    double back = pointsLeft ? detailsArrowSize.width - 3 : 3;
    arrow.moveTo({ back, 2 });
    arrow.lineTo({ tip, detailsArrowSize.height / 2 });
    arrow.lineTo({ back, detailsArrowSize.height - 2 });
    context.setStrokeColor(plat::Color::white());
    context.setLineWidth(2);
    context.setLineCap(plat::LineCap::Round);
    context.setLineJoin(plat::LineJoin::Round);
    context.stroke(arrow);
}

}

std::vector<Asset> hourlyAssets()
{
    // The arrows share one drawer that needs a direction, so lambdas fix it and take just the
    // context, like the other drawers here.
    return {
        { "graph_view", glyphSize, drawBars, true },
        { "details_view", glyphSize, drawLines, true },
        { "HourlyGraph_NonInteractiveDot", dotSize, drawDot, true },
        { "HourlyDetails_ArrowLeft", detailsArrowSize, [](plat::GraphicsContext& c) { drawDetailsArrow(c, true); }, true },
        { "HourlyDetails_ArrowRight", detailsArrowSize, [](plat::GraphicsContext& c) { drawDetailsArrow(c, false); }, true },
    };
}

}
