/*
 * Joins a data source, the page factory and the overlay's parts into a pager for one location.
 * Objects must come from `create`, since each request dereferences the page factory set there.
 */
#include "ViewControllers/ForecastCards/Alerts/NBAlertsPagingViewControllerFactory.h"

#include "AppShell/Presentation/NBGenericPagingViewController.h"
#include "ViewControllers/ForecastCards/Alerts/NBAlertsViewControllerDataSource.h"
#include "ViewControllers/ForecastCards/Alerts/NBAlertsViewControllerFactory.h"

std::shared_ptr<NBAlertsPagingViewControllerFactory> NBAlertsPagingViewControllerFactory::create(NBOverlayPagerPartsProvider parts)
{
    auto factory = std::make_shared<NBAlertsPagingViewControllerFactory>();
    factory->m_parts = std::move(parts);
    factory->m_pageFactory = NBAlertsViewControllerFactory::create();
    return factory;
}

std::shared_ptr<NBPresentableViewController> NBAlertsPagingViewControllerFactory::genericPagingViewControllerWithUserLocation(
    const std::shared_ptr<NBUserLocation>& userLocation)
{
    // The provider is asked at each request, so its answer may differ between pagers. An empty
    // provider gives default parts.
    auto parts = m_parts ? m_parts() : NBOverlayPagerParts {};
    // The kept page factory takes this request's delegate in place of the previous one.
    m_pageFactory->setRefreshDelegate(parts.refreshDelegate);
    return nb_overlayPager(userLocation, NBAlertsViewControllerDataSource::create(), m_pageFactory, parts);
}
