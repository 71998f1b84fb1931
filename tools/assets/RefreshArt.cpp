// The pull-to-refresh control's frames. White on transparent like the rest of the line art; the
// control shows them as templates in its tint.
//
// Frames 1 to 17 follow the pull: a raindrop outline that fills from the bottom as the control
// comes down, full at 17. Frame 18 is the full drop alone (never shown). Frames 19 to 34 loop
// while updating: the full drop with a quarter ring turning round it, a sixteenth of a turn per
// frame, so the ring goes round once per loop.

#include "tools/assets/AssetCatalog.h"

#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/GraphicsContext.h"

#include <cmath>
#include <cstdio>
#include <numbers>

using plat::BezierPath;
using plat::GraphicsContext;
using plat::Point;

namespace assets {

namespace {

constexpr double side = 32;
constexpr double weight = 2;
constexpr int pullFrames = 17;
constexpr int loopFrames = 16;
constexpr double ringRadius = 14;
// The drop: a point at the top, a round belly; it spans y 6.5 … 25.5 around the centre line.
constexpr double dropTop = 6.5;
constexpr double dropBottom = 25.5;

BezierPath dropPath()
{
    constexpr double cx = side / 2;
    constexpr double bellyRadius = 6.5;
    constexpr double bellyY = dropBottom - bellyRadius;
    BezierPath drop;
    drop.moveTo({ cx, dropTop });
    drop.curveTo({ cx + bellyRadius, bellyY }, { cx + 1.5, dropTop + 4 }, { cx + bellyRadius, bellyY - 4 });
    drop.addArc({ cx, bellyY }, bellyRadius, 0, std::numbers::pi, true);
    drop.curveTo({ cx, dropTop }, { cx - bellyRadius, bellyY - 4 }, { cx - 1.5, dropTop + 4 });
    drop.close();
    return drop;
}

void drawDrop(GraphicsContext& context, double fillLevel)
{
    auto drop = dropPath();
    GraphicsContext::StateSaver saver(context);
    context.setStrokeColor(plat::Color::white());
    context.setFillColor(plat::Color::white());
    context.setLineWidth(weight);
    context.setLineJoin(plat::LineJoin::Round);
    if (fillLevel > 0) {
        GraphicsContext::StateSaver fillSaver(context);
        double top = dropBottom - fillLevel * (dropBottom - dropTop);
        context.clipToRect({ 0, top, side, side - top });
        context.fill(drop);
    }
    context.stroke(drop);
}

void drawPullFrame(GraphicsContext& context, int frame)
{
    drawDrop(context, double(frame) / pullFrames);
}

void drawLoopFrame(GraphicsContext& context, int step)
{
    drawDrop(context, 1);
    double start = -std::numbers::pi / 2 + step * 2 * std::numbers::pi / loopFrames;
    auto ring = BezierPath::arc({ side / 2, side / 2 }, ringRadius, start, start + std::numbers::pi / 2, true);
    GraphicsContext::StateSaver saver(context);
    context.setStrokeColor(plat::Color::white());
    context.setLineWidth(weight);
    context.setLineCap(plat::LineCap::Round);
    context.stroke(ring);
}

std::string frameName(int frame)
{
    char name[16];
    std::snprintf(name, sizeof name, "Refresh_%.2d", frame);
    return name;
}

}

std::vector<Asset> refreshAssets()
{
    std::vector<Asset> assets;
    for (int frame = 1; frame <= pullFrames; ++frame)
        assets.push_back({ frameName(frame), { side, side }, [frame](GraphicsContext& context) { drawPullFrame(context, frame); }, true });
    assets.push_back({ frameName(pullFrames + 1), { side, side }, [](GraphicsContext& context) { drawDrop(context, 1); }, true });
    for (int step = 0; step < loopFrames; ++step) {
        int frame = pullFrames + 2 + step;
        assets.push_back({ frameName(frame), { side, side }, [step](GraphicsContext& context) { drawLoopFrame(context, step); }, true });
    }
    return assets;
}

}
