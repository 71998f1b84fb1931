/*
 * Wires up one overlay pager. The data source is filled from the parts first and only then handed,
 * with a fresh horizontal strip and the opening location, to the new pager, so the pager is never
 * built over a half-filled source.
 */
#include "ViewControllers/ForecastCards/NBOverlayPagerParts.h"

#include "AppShell/Launch/NBFactoryProtocols.h"
#include "AppShell/Navigation/NBLocationManagementController.h"
#include "AppShell/Presentation/NBGenericPagingViewController.h"
#include "AppShell/Refresh/NBPullToRefreshGestureHandler.h"
#include "AppShell/Strips/NBScrollListenerController.h"
#include "AppShell/Strips/NBStripViewController.h"
#include "Locations/NBUserLocationsController.h"

std::shared_ptr<NBGenericPagingViewController> nb_overlayPager(const std::shared_ptr<NBUserLocation>& userLocation,
    const std::shared_ptr<NBLocationManagementController>& dataSource, const std::shared_ptr<NBViewControllerHasUserLocationFactory>& pageFactory,
    const NBOverlayPagerParts& parts)
{
    // The data source holds the factory only weakly, so the caller must keep pageFactory alive
    // while pages are still to be made. Of the parts, refreshDelegate alone is not applied here.
    dataSource->setViewControllerHasUserLocationFactory(pageFactory);
    dataSource->setScrollListenerController(parts.scrollListenerController);
    dataSource->setUserLocationsController(parts.userLocationsController);
    dataSource->setAnimationViewController(parts.animationViewController);
    dataSource->setPresentationController(parts.presentationController);
    dataSource->setLocationSearchMaker(parts.locationSearchMaker);
    auto strip = NBStripViewController::create();
    strip->setLayoutDirectionType(NBStripViewController::LayoutDirectionHorizontal);
    auto pager = NBGenericPagingViewController::create(strip, userLocation, dataSource);
    pager->setPullToRefreshGestureHandler(parts.pullToRefreshGestureHandler);
    return pager;
}
