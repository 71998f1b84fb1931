/*
 * Turns the end of a strip drag into a delayed ad request. The end of the drag stores the
 * revenue-share type and the card on display and starts a single-shot timer; when that fires, both
 * go to the ad controller. Further drag movement cancels the timer and clears the stored values,
 * so a request describes the place where scrolling stopped. The timer and the background observer
 * hold this object weakly and don't keep it alive.
 */
#include "NecessaryEvils/Ads/NBAdScrollListenerDelegate.h"

#include "AppShell/Presentation/NBAdRequesting.h"
#include "AppShell/Strips/NBStripViewController.h"
#include "AppShell/Strips/NBWeatherStripViewController.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/ScrollView.h"
#include "UIToolkit/NBScrollViewAdditions.h"

std::shared_ptr<NBAdScrollListenerDelegate> NBAdScrollListenerDelegate::create(int secondsToWaitBeforeAdCall)
{
    auto listener = std::shared_ptr<NBAdScrollListenerDelegate>(new NBAdScrollListenerDelegate(secondsToWaitBeforeAdCall));
    // Registered here rather than in the constructor, because a weak pointer to the listener
    // exists only once a shared pointer owns it.
    listener->m_backgroundObservation = plat::NotificationCenter::defaultCenter().addObserver(plat::Application::DidEnterBackgroundNotification,
        [weak = std::weak_ptr(listener)](const plat::Notification&) {
            if (auto self = weak.lock())
                self->applicationWillEnterBackground();
        });
    return listener;
}

bool NBAdScrollListenerDelegate::isRequestPending() const
{
    return m_timer && m_timer->isValid();
}

std::shared_ptr<plat::ViewController> NBAdScrollListenerDelegate::onScreenViewControllerInStripViewController(NBStripViewController& strip)
{
    auto scrollView = strip.scrollView();
    if (!scrollView)
        return nullptr;
    for (const auto& card : strip.presentedControllers()) {
        // The loaded test comes first, so only cards that already have a view are measured.
        if (card && card->isViewLoaded() && nb_isViewOnScreenForTracking(*scrollView, *card->view()))
            return card;
    }
    return nullptr;
}

void NBAdScrollListenerDelegate::heardStripViewControllerDragTo(NBScrollListenerController&, NBStripViewController&, plat::Point)
{
    invalidateTimer();
    m_onScreenViewController.reset();
    m_precipioRevenueShareType = NBAdRequesting::NoPrecipioCallToAction;
}

void NBAdScrollListenerDelegate::heardStripViewControllerEndDraggingAt(NBScrollListenerController&, NBStripViewController& strip, plat::Point)
{
    NBStripViewController* cards = &strip;
    // A horizontal strip holds pages, and the cards are one level down in the page's own strip. If
    // the last page is of another kind, `cards` stays null and the values reset by the drag are
    // kept, but the timer still starts.
    if (strip.layoutDirectionType() == NBStripViewController::LayoutDirectionHorizontal) {
        cards = nullptr;
        if (!strip.presentedControllers().empty()) {
            // The last page the strip presents is the one the drag came to rest on.
            if (auto page = std::dynamic_pointer_cast<NBWeatherStripViewController>(strip.presentedControllers().back()))
                cards = page->stripViewController().get();
        }
    }
    if (cards) {
        m_precipioRevenueShareType = m_revenueSharing ? m_revenueSharing->determinePrecipioRevenueSharingType(*cards)
                                                      : NBAdRequesting::NoPrecipioCallToAction;
        m_onScreenViewController = onScreenViewControllerInStripViewController(*cards);
    }
    // At most one request is pending: a second end of drag restarts the wait instead of adding a
    // timer.
    invalidateTimer();
    m_timer = plat::Timer::createSingleShot(m_secondsToWaitBeforeAdCall, [weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->requestNewAd();
    });
}

void NBAdScrollListenerDelegate::requestNewAd()
{
    // Dropped before the call, so `isRequestPending()` is already false while the ad controller
    // runs.
    m_timer.reset();
    if (m_adController)
        m_adController->getNewAdWithPrecipioRevenueShareType(m_precipioRevenueShareType, m_onScreenViewController.lock());
}

void NBAdScrollListenerDelegate::invalidateTimer()
{
    if (m_timer)
        m_timer->invalidate();
    m_timer.reset();
}
