#include "ViewControllers/Tablet/NBNowScrimView.h"

#include "Platform/Graphics/Gradient.h"
#include "Platform/Graphics/GraphicsContext.h"

#include <algorithm>
#include <vector>

namespace {

// Enough stops that the eased fade shows no steps.
constexpr int nowShadeStops = 48;

// 0 at 0, 1 at 1, flat at both ends: the fade starts and ends with no crease.
double nowShadeEase(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

}

std::shared_ptr<NBNowScrimView> NBNowScrimView::create(const plat::Rect& frame)
{
    return std::make_shared<NBNowScrimView>(frame);
}

NBNowScrimView::NBNowScrimView(const plat::Rect& frame)
    : plat::View(frame)
{
    setBackgroundColor(plat::Color::clear());
    setUserInteractionEnabled(false);
    // Redrawn at its new size, not stretched, when its frame changes.
    setContentMode(plat::ContentMode::Redraw);
}

double NBNowScrimView::sideShareAt(double x) const
{
    const double width = bounds().width();
    const double fromSide = std::min(x, width - x);
    return 1 - (1 - CentreShare) * nowShadeEase((fromSide - EdgeReach) / Fade);
}

double NBNowScrimView::opacityAt(plat::Point point) const
{
    const plat::Rect b = bounds();
    if (b.width() <= 0 || b.height() <= 0)
        return 0;
    const double down = std::clamp(point.y / b.height(), 0.0, 1.0);
    return sideShareAt(point.x) * (TopOpacity + (BottomOpacity - TopOpacity) * down);
}

void NBNowScrimView::drawRect(const plat::Rect&, plat::GraphicsContext& context)
{
    const plat::Rect b = bounds();
    if (b.width() <= 0 || b.height() <= 0)
        return;
    const plat::Color black = plat::Color::black();
    std::vector<plat::Gradient::Stop> across;
    for (int i = 0; i <= nowShadeStops; ++i) {
        const double at = double(i) / nowShadeStops;
        across.push_back({ at, black.withAlpha(sideShareAt(at * b.width())) });
    }
    plat::GraphicsContext::StateSaver saver(context);
    context.beginTransparencyLayer(b);
    context.drawLinearGradient(plat::Gradient(across), { b.minX(), 0 }, { b.maxX(), 0 });
    // Kept as deep as the height asks: the sides' shade times the top-to-bottom darkness.
    context.setBlendMode(plat::BlendMode::DestinationIn);
    context.drawLinearGradient(plat::Gradient({ black.withAlpha(TopOpacity), black.withAlpha(BottomOpacity) }), { 0, b.minY() }, { 0, b.maxY() });
    context.setBlendMode(plat::BlendMode::Normal);
    context.endTransparencyLayer();
}
