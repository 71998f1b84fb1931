/*
 * Turns taps on the main screen's location bar into actions and lays out the location list against
 * the page strip. Whether the list is open is held in the shared user preferences, not in a field
 * here: a toggle writes the preference, and the layout step reads it back to compute both frames.
 * The menu and search actions go through the screen's root controller and the presentation
 * controller instead. Each tap handler first checks the refresh state and returns early while a
 * refresh is showing.
 */
#include "AppShell/Navigation/NBMainScreenLocationBarDelegate.h"

#include "AppShell/Presentation/NBAnalyticsReporting.h"

#include "AppShell/Navigation/NBLocationBarViewController.h"
#include "Locations/LocationList/NBLocationListing.h"
#include "AppShell/Navigation/NBNavigationViewController.h"
#include "AppShell/Navigation/NBRootViewController.h"
#include "UIToolkit/NBPresentationController.h"
#include "AppShell/Strips/NBStripViewController.h"
#include "Locations/NBUserLocationsController.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewController.h"

std::shared_ptr<NBMainScreenLocationBarDelegate> NBMainScreenLocationBarDelegate::create()
{
    // The constructor is private, so `std::make_shared` could not call it; plain `new` inside the
    // class can.
    return std::shared_ptr<NBMainScreenLocationBarDelegate>(new NBMainScreenLocationBarDelegate());
}

bool NBMainScreenLocationBarDelegate::isLocationListShowing() const
{
    return NBUserPreferences::sharedUserPreferences()->isLocationListShowing();
}

void NBMainScreenLocationBarDelegate::centerActiveLocationInList()
{
    // The active location is asked for at each call, so the list follows whatever the locations
    // controller holds at that moment.
    if (m_locationListViewController && m_userLocationsController)
        m_locationListViewController->focusOnUserLocation(m_userLocationsController->activeUserLocation(), false);
}

void NBMainScreenLocationBarDelegate::toggleLocationListPosition(bool animated)
{
    // Without a list there is nothing to open: the stored state stays true to the screen.
    if (!m_locationListViewController)
        return;
    // The new state must be stored before the layout call below, because that call takes no state
    // argument and reads the preference itself.
    bool showing = !isLocationListShowing();
    NBUserPreferences::sharedUserPreferences()->setLocationListShowing(showing);
    if (showing)
        centerActiveLocationInList();
    // Runs after the centring, so an opening list slides in already scrolled to the active
    // location.
    positionViewControllersAnimated(animated);
    if (m_analyticsController)
        m_analyticsController->locationListVisibilityChanged();
}

void NBMainScreenLocationBarDelegate::positionViewControllersAnimated(bool animated)
{
    // `NBLocationListing` does not give access to a view here, so the list is cast across to its
    // view controller side. The result is null both for no list and for a list that is no view
    // controller; the check below covers both.
    auto list = std::dynamic_pointer_cast<plat::ViewController>(m_locationListViewController);
    auto screen = appNavigationViewController();
    if (!list || !m_pageStripViewController || !screen)
        return;
    auto listView = list->view();
    auto stripView = m_pageStripViewController->view();
    auto screenView = screen->view();
    plat::Rect listFrame = listView->frame();
    plat::Rect stripFrame = stripView->frame();
    const double height = screenView->bounds().height();
    // Frames follow from the stored state, not from the current positions, so repeated calls
    // settle on the same layout. With a screen height of 800 and a list height of 200, open gives
    // list y 0, strip y 200 and strip height 600; closed gives list y -200, strip y 0 and strip
    // height 800.
    if (isLocationListShowing()) {
        listFrame.origin.y = 0;
        stripFrame.origin.y = listFrame.height();
        stripFrame.size.height = height - listFrame.height();
    } else {
        listFrame.origin.y = -listFrame.height();
        stripFrame.origin.y = 0;
        stripFrame.size.height = height;
    }
    // Captures copies of the target frames, so the animated and the immediate path apply identical
    // values.
    auto apply = [listView, stripView, screenView, listFrame, stripFrame] {
        listView->setFrame(listFrame);
        stripView->setFrame(stripFrame);
        // The screen places the alert banner below the list: moving the list alone does not ask
        // the screen to lay out again, so ask here, within the animation, and the banner moves
        // along with the list and the pages.
        screenView->setNeedsLayout();
        screenView->layoutIfNeeded();
    };
    if (animated)
        plat::View::animate(ListAnimationDuration, apply);
    else
        apply();
}

std::shared_ptr<NBPresentableViewController> NBMainScreenLocationBarDelegate::presentLocationSearch()
{
    if (!m_locationSearchMaker || !m_presentationController)
        return nullptr;
    // A missing locations controller counts as having no locations, so the search then gets no
    // cancel button.
    bool hasLocations = m_userLocationsController && !m_userLocationsController->userLocations().empty();
    auto search = m_locationSearchMaker(hasLocations);
    if (!search)
        return nullptr;
    // Stopping the scene's animations means something only under a search that lets it show.
    bool translucent = search->isOpaque() == false;
    // The two option sets differ only in `StopAnimations`: 77 for a translucent search, 69 for an
    // opaque one.
    m_presentationController->overlayViewController(search, NBLocationSearchPresentation::PresentationType,
        translucent ? NBLocationSearchPresentation::Options : NBLocationSearchPresentation::OpaqueOptions);
    return search;
}

void NBMainScreenLocationBarDelegate::menuButtonTapped(NBLocationBarViewController&, plat::Button&)
{
    if (isShowingRefreshAnimation())
        return;
    auto screen = appNavigationViewController();
    // The screen is held weakly and may be gone; the tap then does nothing.
    if (auto root = screen ? screen->rootViewController() : nullptr)
        root->toggleMenuAnimated(true);
}

void NBMainScreenLocationBarDelegate::locationNameButtonTapped(NBLocationBarViewController&, plat::Button&)
{
    if (isShowingRefreshAnimation())
        return;
    toggleLocationListPosition(true);
}

void NBMainScreenLocationBarDelegate::plusButtonTapped(NBLocationBarViewController& bar, plat::Button&)
{
    if (isShowingRefreshAnimation())
        return;
    // One button serves two purposes, so the bar's type at the moment of the tap decides; other
    // types are ignored.
    switch (bar.rightButtonType()) {
    case NBLocationBarRightButtonType::Close:
        if (m_presentationController)
            m_presentationController->dismissViewController();
        break;
    case NBLocationBarRightButtonType::Add:
        presentLocationSearch();
        break;
    default:
        break;
    }
}
