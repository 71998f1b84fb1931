/*
 * Extends location paging so that the detail pages of different locations show the same choice.
 * The choice is read from the page in view and applied to others as they are activated, added or
 * left behind by a removal. A stored copy serves pages made in between, and the add and remove
 * callbacks refresh it. Pages of another type pass through untouched.
 */
#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsDataSource.h"

#include "AppShell/Launch/NBFactoryProtocols.h"
#include "AppShell/Strips/NBStripViewController.h"
#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsViewController.h"

namespace {

std::shared_ptr<NBDailyDetailsViewController> detailsPage(const NBLocationManagementController::Page& page)
{
    return std::dynamic_pointer_cast<NBDailyDetailsViewController>(page);
}

}

std::shared_ptr<NBDailyDetailsDataSource> NBDailyDetailsDataSource::create()
{
    auto dataSource = std::make_shared<NBDailyDetailsDataSource>();
    // The object is its own delegate, which takes a weak pointer to an existing shared owner; the
    // constructor could not supply that.
    dataSource->setDelegate(std::weak_ptr<NBLocationListManagementControllerDelegate>(dataSource));
    return dataSource;
}

NBDailyDetailsDataSource::NBDailyDetailsDataSource() = default;
NBDailyDetailsDataSource::~NBDailyDetailsDataSource() = default;

void NBDailyDetailsDataSource::setPageFactory(std::shared_ptr<NBViewControllerHasUserLocationFactory> factory)
{
    m_pageFactory = std::move(factory);
    setViewControllerHasUserLocationFactory(m_pageFactory);
}

NBLocationManagementController::Page NBDailyDetailsDataSource::viewControllerAtIndex(NBStripViewController& strip, std::size_t index)
{
    auto page = NBLocationManagementController::viewControllerAtIndex(strip, index);
    if (auto details = detailsPage(page))
        details->applyLayoutModel(m_initialLayoutModel);
    return page;
}

void NBDailyDetailsDataSource::willActivateViewController(NBStripViewController& strip, const Page& page)
{
    NBLocationManagementController::willActivateViewController(strip, page);
    activateViewController(page);
}

void NBDailyDetailsDataSource::activateViewController(const Page& page)
{
    auto details = detailsPage(page);
    if (!details)
        return;
    // Loading may run outside code that lets go of this object, which is still used afterwards.
    auto keep = shared_from_this();
    details->loadData();
    // Read after the load, so the choice passed on is the one the shown page has by then.
    auto shown = detailsPage(pageInView());
    if (auto model = shown ? shown->currentLayoutModel() : std::nullopt)
        details->applyLayoutModel(model);
}

void NBDailyDetailsDataSource::willPresentViewController(NBLocationManagementController&, const Page& page)
{
    // The arriving page takes the shown page's background colour. The loaded check avoids creating
    // the shown page's view just to read a colour.
    auto shown = pageInView();
    if (page && shown && shown->isViewLoaded())
        page->view()->setBackgroundColor(shown->view()->backgroundColor());
}

void NBDailyDetailsDataSource::finishedNormalizingAroundViewController(NBLocationManagementController&, const Page& page)
{
    activateViewController(page);
}

void NBDailyDetailsDataSource::willAddViewControllerToStrip(NBLocationManagementController&, const Page& page)
{
    auto shown = detailsPage(pageInView());
    if (!shown)
        return;
    // Kept as well as applied, so pages made later through `viewControllerAtIndex` start with the
    // same choice.
    m_initialLayoutModel = shown->currentLayoutModel();
    if (auto details = detailsPage(page))
        details->applyLayoutModel(m_initialLayoutModel);
}

void NBDailyDetailsDataSource::willRemoveViewControllerFromStrip(NBLocationManagementController&, const Page& page)
{
    auto removed = detailsPage(page);
    // Removing a page that is not in view leaves the stored choice and the other pages alone.
    if (!removed || page != pageInView())
        return;
    m_initialLayoutModel = removed->currentLayoutModel();
    auto strip = stripViewController();
    if (!strip)
        return;
    // Goes through a copy of the list, so a change to the strip during `applyLayoutModel` cannot
    // invalidate the loop.
    for (const auto& other : std::vector(strip->viewControllersInStrip())) {
        if (other == page)
            continue;
        if (auto details = detailsPage(other))
            details->applyLayoutModel(m_initialLayoutModel);
    }
}
