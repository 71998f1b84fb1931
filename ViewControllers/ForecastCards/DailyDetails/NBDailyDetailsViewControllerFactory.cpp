/*
 * Builds a page for a location and hands it the refresh delegate and analytics shared by the pages
 * from this factory.
 */
#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsViewControllerFactory.h"

#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsAnalytics.h"
#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsViewController.h"

NBDailyDetailsViewControllerFactory::NBDailyDetailsViewControllerFactory(std::weak_ptr<NBRefreshDelegate> refreshController,
    std::shared_ptr<NBDailyDetailsAnalytics> analytics)
    : m_refreshController(std::move(refreshController))
    , m_analytics(std::move(analytics))
{
}

NBDailyDetailsViewControllerFactory::~NBDailyDetailsViewControllerFactory() = default;

std::shared_ptr<plat::ViewController> NBDailyDetailsViewControllerFactory::viewControllerWithUserLocation(const std::shared_ptr<NBUserLocation>& userLocation)
{
    // The delegate is passed on as a weak pointer, so neither factory nor page keeps it alive,
    // whereas the analytics object is shared and lives as long as they do.
    auto page = NBDailyDetailsViewController::create(userLocation, m_refreshController);
    page->setAnalytics(m_analytics);
    return page;
}
