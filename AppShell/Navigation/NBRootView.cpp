/*
 * Picks the view for a touch in three steps: the partner view, then the ordinary hit test, then
 * the delegate's target if the bar itself was hit.
 */
#include "AppShell/Navigation/NBRootView.h"

std::shared_ptr<NBRootView> NBRootView::create(const plat::Rect& frame)
{
    return std::shared_ptr<NBRootView>(new NBRootView(frame));
}

std::shared_ptr<plat::View> NBRootView::hitTest(plat::Point point)
{
    if (auto partner = m_partnerBrandingView.lock()) {
        if (auto hit = partner->hitTest(convertPointTo(point, partner.get())))
            return hit;
    }
    auto hit = View::hitTest(point);
    auto bar = m_adAndBrandingView.lock();
    // A control inside the bar is returned as its own view, so it differs from the bar and keeps
    // its touch.
    if (!hit || hit != bar)
        return hit;
    auto delegate = m_delegate.lock();
    auto target = delegate ? delegate->touchRedirectTargetForRootView(*this) : nullptr;
    if (!target)
        return hit;
    if (auto redirected = target->hitTest(convertPointTo(point, target.get())))
        return redirected;
    return hit;
}
