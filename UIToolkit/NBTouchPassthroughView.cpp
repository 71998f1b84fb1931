/*
 * Redirects touches that land on the container itself, leaving hits on subviews and misses as the
 * base class reports them.
 */
#include "UIToolkit/NBTouchPassthroughView.h"

std::shared_ptr<NBTouchPassthroughView> NBTouchPassthroughView::create(const plat::Rect& frame)
{
    return std::make_shared<NBTouchPassthroughView>(frame);
}

std::shared_ptr<plat::View> NBTouchPassthroughView::hitTest(plat::Point point)
{
    auto hit = View::hitTest(point);
    // The target is held weakly: once it is gone, or if none was set, the result is null.
    if (hit.get() == this)
        return targetSubview();
    return hit;
}
