/*
 * Turns a user location into an alerts page that gets the factory's current refresh delegate.
 * create() sets that delegate before returning the factory; one set later is used for the pages
 * made after it.
 */
#include "ViewControllers/ForecastCards/Alerts/NBAlertsViewControllerFactory.h"

#include "ViewControllers/ForecastCards/Alerts/NBAlertsViewController.h"

std::shared_ptr<NBAlertsViewControllerFactory> NBAlertsViewControllerFactory::create(std::weak_ptr<NBRefreshDelegate> refreshDelegate)
{
    auto factory = std::make_shared<NBAlertsViewControllerFactory>();
    factory->setRefreshDelegate(std::move(refreshDelegate));
    return factory;
}

std::shared_ptr<plat::ViewController> NBAlertsViewControllerFactory::viewControllerWithUserLocation(const std::shared_ptr<NBUserLocation>& userLocation)
{
    return NBStripViewCellViewController::create<NBAlertsViewController>(nullptr, nullptr, m_refreshDelegate, userLocation);
}
