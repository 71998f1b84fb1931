/*
 * Loads a page's alerts at two moments, just before the strip activates the page and once the
 * controller has finished normalizing around it. Both paths meet in activateViewController().
 */
#include "ViewControllers/ForecastCards/Alerts/NBAlertsViewControllerDataSource.h"

#include "AppShell/Strips/NBStripViewCellViewController.h"

std::shared_ptr<NBAlertsViewControllerDataSource> NBAlertsViewControllerDataSource::create()
{
    auto dataSource = std::make_shared<NBAlertsViewControllerDataSource>();
    // Set after construction, because a shared pointer to the object exists only once make_shared
    // has returned.
    dataSource->setDelegate(std::static_pointer_cast<NBLocationListManagementControllerDelegate>(dataSource));
    dataSource->setOpaqueLocationSearchScreen(true);
    return dataSource;
}

void NBAlertsViewControllerDataSource::activateViewController(const Page& page)
{
    // A null page or one of another type is skipped.
    if (auto card = std::dynamic_pointer_cast<NBStripViewCellViewController>(page))
        card->loadData();
}

void NBAlertsViewControllerDataSource::willActivateViewController(NBStripViewController& strip, const Page& page)
{
    NBLocationManagementController::willActivateViewController(strip, page);
    activateViewController(page);
}

void NBAlertsViewControllerDataSource::finishedNormalizingAroundViewController(NBLocationManagementController&, const Page& page)
{
    activateViewController(page);
}
