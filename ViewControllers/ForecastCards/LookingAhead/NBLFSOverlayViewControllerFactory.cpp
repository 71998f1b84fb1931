/*
 * Builds a page bound to the requested location and passes on the refresh delegate and presenter,
 * which are held weakly and so must be set before the request and kept alive elsewhere.
 */
#include "ViewControllers/ForecastCards/LookingAhead/NBLFSOverlayViewControllerFactory.h"

#include "UIToolkit/NBPresentationController.h"
#include "ViewControllers/ForecastCards/LookingAhead/NBLFSOverlayViewController.h"

std::shared_ptr<NBLFSOverlayViewControllerFactory> NBLFSOverlayViewControllerFactory::create()
{
    return std::make_shared<NBLFSOverlayViewControllerFactory>();
}

std::shared_ptr<plat::ViewController> NBLFSOverlayViewControllerFactory::viewControllerWithUserLocation(const std::shared_ptr<NBUserLocation>& userLocation)
{
    auto page = NBLFSOverlayViewController::lfsOverlayViewControllerWithUserLocation(userLocation);
    page->setRefreshDelegate(m_refreshDelegate);
    // An unset or expired presenter locks to null, and the page is given that null.
    page->setPresentationController(m_presentationController.lock());
    return page;
}
