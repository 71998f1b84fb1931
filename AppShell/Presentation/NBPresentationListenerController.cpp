/*
 * Asks for ads and records a screen view as overlays come and go. An arriving overlay decides the
 * ad type and is passed along as the screen; a leaving one is not consulted, since the next ad
 * belongs to the location page reached through the page strip. The presenter sends both notices
 * before it changes its stack.
 */
#include "AppShell/Presentation/NBPresentationListenerController.h"

#include "AppShell/Presentation/NBAdRequesting.h"
#include "AppShell/Presentation/NBAnalyticsReporting.h"
#include "AppShell/Presentation/NBPrecipioOverlayViewController.h"
#include "AppShell/Strips/NBStripViewController.h"
#include "AppShell/Strips/NBWeatherStripViewController.h"

void NBPresentationListenerController::presentationControllerWillOverlayViewController(NBPresentationController&,
    const std::shared_ptr<NBPresentableViewController>& overlay)
{
    if (!overlay)
        return;
    if (m_adController) {
        int type = dynamic_cast<NBPrecipioOverlayViewController*>(overlay.get()) ? NBAdRequesting::PrecipioOverlayShown
                                                                                 : NBAdRequesting::NoPrecipioCallToAction;
        m_adController->getNewAdWithPrecipioRevenueShareType(type, overlay);
    }
    if (m_googleAnalyticsController)
        m_googleAnalyticsController->captureScreenViewForViewController(*overlay);
}

void NBPresentationListenerController::presentationControllerWillDismissViewController(NBPresentationController&,
    const std::shared_ptr<NBPresentableViewController>&)
{
    auto pages = pageStripViewController();
    if (!pages || !m_adController || pages->presentedControllers().empty())
        return;
    // Only the last of the strip's presented controllers counts as the page. If it is of another
    // class or has no card strip, no ad is requested; NoPrecipioCallToAction is used only when no
    // revenue-sharing controller is set.
    auto page = std::dynamic_pointer_cast<NBWeatherStripViewController>(pages->presentedControllers().back());
    if (!page || !page->stripViewController())
        return;
    int type = m_precipioRevenueSharingController
        ? m_precipioRevenueSharingController->determinePrecipioRevenueSharingType(*page->stripViewController())
        : NBAdRequesting::NoPrecipioCallToAction;
    m_adController->getNewAdWithPrecipioRevenueShareType(type, nullptr);
}
