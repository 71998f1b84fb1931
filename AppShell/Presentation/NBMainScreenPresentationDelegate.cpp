/*
 * Follows the presenter's overlays on the main screen: it fades the page strip, lends the location
 * list's delegate role to overlays that page through locations, and has the scrolling of the pages
 * decided again. The "will overlay" call pushes one entry on the delegate stack and the "will
 * dismiss" call pops one, so the two must come in pairs, last in, first out. Strip, list and
 * paging are held weakly, and the steps that use them are skipped once they are gone.
 */
#include "AppShell/Presentation/NBMainScreenPresentationDelegate.h"

#include "AppShell/Refresh/NBLocationPaging.h"

#include "AppShell/Navigation/NBHasLocationListViewControllerDelegate.h"
#include "AppShell/Navigation/NBLocationListViewControllerDelegate.h"
#include "Locations/LocationList/NBLocationListing.h"
#include "UIToolkit/NBPresentationController.h"
#include "AppShell/Strips/NBStripViewController.h"
#include "Locations/NBUserLocationsController.h"
#include "Platform/UI/ScrollView.h"
#include "UIToolkit/NBViewAdditions.h"

std::shared_ptr<NBMainScreenPresentationDelegate> NBMainScreenPresentationDelegate::create()
{
    return std::shared_ptr<NBMainScreenPresentationDelegate>(new NBMainScreenPresentationDelegate());
}

std::shared_ptr<plat::ViewController> NBMainScreenPresentationDelegate::presentationControllerViewControllerToPresentWithin(NBPresentationController&)
{
    return pageStripViewController();
}

std::shared_ptr<plat::ViewController> NBMainScreenPresentationDelegate::presentationControllerViewControllerToPresentWithinForHiddenLocationBar(
    NBPresentationController&)
{
    auto strip = pageStripViewController();
    return strip ? strip->parentViewController() : nullptr;
}

void NBMainScreenPresentationDelegate::presentationControllerWillOverlayViewController(NBPresentationController& presenter,
    const std::shared_ptr<NBPresentableViewController>& overlay)
{
    NBPresentationListenerController::presentationControllerWillOverlayViewController(presenter, overlay);
    auto strip = pageStripViewController();
    // The new overlay is not expected on the stack yet, so an empty stack means that this is the
    // first one and the pages are still visible.
    if (presenter.presentedStack().empty() && strip && strip->scrollView())
        nb_fadeFromAlpha(*strip->scrollView(), 1, 0);

    auto list = locationListViewController();
    auto pagesLocations = std::dynamic_pointer_cast<NBHasLocationListViewControllerDelegate>(overlay);
    if (!list || !pagesLocations) {
        // The placeholder keeps the stack in step with the overlays. It differs from a saved null
        // pointer, which means that the list had no delegate and is to get none back.
        m_locationListViewControllerDelegateStack.push_back(std::nullopt);
        return;
    }
    // The old delegate is read before it is replaced. The entry holds it strongly, so it lives at
    // least until the overlay goes.
    m_locationListViewControllerDelegateStack.push_back(list->delegate());
    pagesLocations->willBecomeActiveLocationListViewControllerDelegate();
    list->setDelegate(pagesLocations->locationListViewControllerDelegate());
}

void NBMainScreenPresentationDelegate::presentationControllerDidOverlayViewController(NBPresentationController& presenter,
    const std::shared_ptr<NBPresentableViewController>& overlay)
{
    NBPresentationListenerController::presentationControllerDidOverlayViewController(presenter, overlay);
    // Whether the pages scroll has one owner, the refresh user interface's rule.
    if (auto paging = m_locationPaging.lock())
        paging->updateLocationPaging();
}

void NBMainScreenPresentationDelegate::presentationControllerWillDismissViewController(NBPresentationController& presenter,
    const std::shared_ptr<NBPresentableViewController>& overlay)
{
    NBPresentationListenerController::presentationControllerWillDismissViewController(presenter, overlay);
    auto strip = pageStripViewController();
    // The leaving overlay still counts here, so a size of 1 means that the last one is going and
    // the pages come back.
    if (presenter.presentedStack().size() == 1 && strip && strip->scrollView()) {
        auto scrollView = strip->scrollView();
        plat::View::animate(PagesFadeInDuration, [scrollView] { scrollView->setAlpha(1); });
    }

    auto list = locationListViewController();
    if (!m_locationListViewControllerDelegateStack.empty()) {
        // With a paging overlay A under a plain overlay B, the stack holds the main screen's
        // delegate and then a placeholder. Dismissing B pops the placeholder and leaves the list
        // with A; dismissing A gives the role back to the main screen's delegate.
        SavedDelegate saved = m_locationListViewControllerDelegateStack.back();
        m_locationListViewControllerDelegateStack.pop_back();
        if (saved && list) {
            // A saved null fails the cast below and is set on the list as it is.
            std::shared_ptr<NBLocationListViewControllerDelegate> restored = *saved;
            // A pager gives its own delegate object (a location-management data source answers itself).
            if (auto pagesLocations = std::dynamic_pointer_cast<NBHasLocationListViewControllerDelegate>(restored)) {
                pagesLocations->willBecomeActiveLocationListViewControllerDelegate();
                restored = pagesLocations->locationListViewControllerDelegate();
            }
            list->setDelegate(restored);
        }
    }
    // This stands outside the stack check, so the selection is refreshed even after an overlay
    // that took no part in the list.
    if (list && m_userLocationsController)
        list->selectUserLocation(m_userLocationsController->activeUserLocation(), false);
}

void NBMainScreenPresentationDelegate::presentationControllerDidDismissViewController(NBPresentationController& presenter,
    const std::shared_ptr<NBPresentableViewController>& overlay)
{
    NBPresentationListenerController::presentationControllerDidDismissViewController(presenter, overlay);
    // Whether the pages scroll has one owner, the refresh user interface's rule.
    if (auto paging = m_locationPaging.lock())
        paging->updateLocationPaging();
}
