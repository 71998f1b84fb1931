/*
 * Assembles the looking-ahead pager from the parts its provider returns, a new data source and one
 * page factory reused by every request.
 */
#include "ViewControllers/ForecastCards/LookingAhead/NBLFSPagingViewConrollerFactory.h"

#include "AppShell/Presentation/NBGenericPagingViewController.h"
#include "ViewControllers/ForecastCards/LookingAhead/NBLFSOverlayViewControllerDataSource.h"
#include "ViewControllers/ForecastCards/LookingAhead/NBLFSOverlayViewControllerFactory.h"

std::shared_ptr<NBLFSPagingViewConrollerFactory> NBLFSPagingViewConrollerFactory::create(NBOverlayPagerPartsProvider parts)
{
    auto factory = std::make_shared<NBLFSPagingViewConrollerFactory>();
    factory->m_parts = std::move(parts);
    // Needed before any request, which dereferences the page factory unchecked.
    factory->m_pageFactory = NBLFSOverlayViewControllerFactory::create();
    return factory;
}

std::shared_ptr<NBPresentableViewController> NBLFSPagingViewConrollerFactory::genericPagingViewControllerWithUserLocation(
    const std::shared_ptr<NBUserLocation>& userLocation)
{
    // Parts are fetched per request, and the page factory gets them before the pager is built,
    // since a page takes whatever delegates are set when it is made.
    auto parts = m_parts ? m_parts() : NBOverlayPagerParts {};
    m_pageFactory->setRefreshDelegate(parts.refreshDelegate);
    m_pageFactory->setPresentationController(parts.presentationController);
    return nb_overlayPager(userLocation, NBLFSOverlayViewControllerDataSource::create(), m_pageFactory, parts);
}
