/*
 * Small views that each override one piece of base behaviour, and a motion effect that turns a
 * tilt into an offset. The separator guards its colour twice, by refusing other backgrounds and by
 * painting over them when drawn.
 */
#include "UIToolkit/NBSmallViews.h"

#include "Platform/Graphics/GraphicsContext.h"

std::shared_ptr<NBCellSeparatorView> NBCellSeparatorView::create(const plat::Rect& frame)
{
    return std::make_shared<NBCellSeparatorView>(frame);
}

void NBCellSeparatorView::setSeparatorColor(std::optional<plat::Color> color)
{
    m_separatorColor = std::move(color);
    View::setBackgroundColor(m_separatorColor);
    setNeedsDisplay();
}

void NBCellSeparatorView::setBackgroundColor(std::optional<plat::Color>)
{
    // Puts the stored colour back instead of just returning, so a call here also undoes a
    // background set through the base class.
    View::setBackgroundColor(m_separatorColor);
}

void NBCellSeparatorView::drawRect(const plat::Rect& rect, plat::GraphicsContext& context)
{
    // Drawn over whatever background a cell gave this view through the base class.
    if (!m_separatorColor)
        return;
    context.setFillColor(*m_separatorColor);
    context.fillRect(rect);
}

std::shared_ptr<NBTintedBackgroundView> NBTintedBackgroundView::create(const plat::Rect& frame)
{
    return std::make_shared<NBTintedBackgroundView>(frame);
}

void NBTintedBackgroundView::tintColorDidChange()
{
    setBackgroundColor(tintColor());
}

std::shared_ptr<NBTouchPassthroughView> NBTouchPassthroughView::create(const plat::Rect& frame)
{
    return std::make_shared<NBTouchPassthroughView>(frame);
}

std::shared_ptr<plat::View> NBTouchPassthroughView::hitTest(plat::Point point)
{
    auto hit = View::hitTest(point);
    // Hits on subviews pass unchanged. The target is returned without a hit test of its own, and
    // is null once it is gone, as it is held weakly.
    if (hit.get() == this)
        return targetSubview();
    return hit;
}

std::map<std::string, plat::Point> NBParallaxMotionEffect::keyPathsAndRelativeValuesForViewerOffset(plat::Point viewerOffset) const
{
    // At the default intensity of 10, an offset of (1, -1) gives (10, -15).
    return { { "center", { viewerOffset.x * m_parallaxIntensity, viewerOffset.y * m_parallaxIntensity * 1.5 } } };
}
