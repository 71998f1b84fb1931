#include "ViewControllers/Tablet/NBNowScrimView.h"

#include "Platform/Graphics/Gradient.h"
#include "Platform/Graphics/GraphicsContext.h"

std::shared_ptr<NBNowScrimView> NBNowScrimView::create(const plat::Rect& frame, double opacity)
{
    return std::make_shared<NBNowScrimView>(frame, opacity);
}

NBNowScrimView::NBNowScrimView(const plat::Rect& frame, double opacity)
    : plat::View(frame)
    , m_opacity(opacity)
{
    setBackgroundColor(plat::Color::clear());
    setUserInteractionEnabled(false);
    // Redrawn at its new size, not stretched, when its frame changes.
    setContentMode(plat::ContentMode::Redraw);
}

void NBNowScrimView::drawRect(const plat::Rect&, plat::GraphicsContext& context)
{
    const plat::Rect b = bounds();
    if (b.width() <= 0 || b.height() <= 0)
        return;
    const double radius = b.height() / 2;
    plat::GraphicsContext::StateSaver saver(context);
    context.translate(b.midX(), b.midY());
    context.scaleBy(b.width() / b.height(), 1);
    const plat::Color black = plat::Color::black();
    plat::Gradient pool({ { 0, black.withAlpha(m_opacity) }, { 0.55, black.withAlpha(m_opacity * 0.6) }, { 1, black.withAlpha(0) } });
    context.drawRadialGradient(pool, { 0, 0 }, 0, { 0, 0 }, radius);
}
