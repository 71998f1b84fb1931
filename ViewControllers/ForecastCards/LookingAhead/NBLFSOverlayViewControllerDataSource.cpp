/*
 * Hands a looking-ahead page over to view: the page loads its data, then is scrolled to match the
 * page already showing. Both callbacks, activation by the strip and the end of normalizing, lead
 * to the same step, so it may run more than once for one page. The scroll position is read from
 * the live page each time and not stored here.
 */
#include "ViewControllers/ForecastCards/LookingAhead/NBLFSOverlayViewControllerDataSource.h"

#include "AppShell/Strips/NBStripViewController.h"
#include "ViewControllers/ForecastCards/LookingAhead/NBLFSOverlayViewController.h"

std::shared_ptr<NBLFSOverlayViewControllerDataSource> NBLFSOverlayViewControllerDataSource::create()
{
    auto dataSource = std::make_shared<NBLFSOverlayViewControllerDataSource>();
    // The delegate is the object itself, so it can only be wired once a shared pointer owns it.
    dataSource->setDelegate(std::static_pointer_cast<NBLocationListManagementControllerDelegate>(dataSource));
    dataSource->setOpaqueLocationSearchScreen(true);
    return dataSource;
}

void NBLFSOverlayViewControllerDataSource::activateViewController(const Page& page)
{
    auto target = std::dynamic_pointer_cast<NBLFSOverlayViewController>(page);
    if (!target)
        return;
    // Loading comes before the strip checks, so a page gets its data even when there is no other
    // page to take a position from.
    target->loadData();
    auto strip = stripViewController();
    if (!strip || strip->presentedControllers().empty())
        return;
    // The front presented controller counts as the page in view; when that is the target itself,
    // there is nothing to carry over.
    auto shown = std::dynamic_pointer_cast<NBLFSOverlayViewController>(strip->presentedControllers().front());
    if (shown && shown != target)
        carryContentOffset(*shown, *target);
}

void NBLFSOverlayViewControllerDataSource::carryContentOffset(NBLFSOverlayViewController& shown, NBLFSOverlayViewController& target)
{
    if (!shown.collectionView() || !target.collectionView())
        return;
    auto& view = *target.collectionView();
    // The content size is read after layout, as a stale one could make a tall page look as if it
    // fitted.
    view.layoutIfNeeded();
    auto size = view.contentSize();
    auto bounds = view.bounds().size;
    // A page whose content fits keeps its own place; a taller one shows the same part, as far as
    // its own content reaches.
    if (size.height <= bounds.height)
        return;
    view.setContentOffset(NBLFSOverlayViewController::clampedContentOffset(shown.collectionView()->contentOffset(), size, bounds, view.contentInset()));
}

void NBLFSOverlayViewControllerDataSource::willActivateViewController(NBStripViewController& strip, const Page& page)
{
    NBLocationManagementController::willActivateViewController(strip, page);
    activateViewController(page);
}

void NBLFSOverlayViewControllerDataSource::finishedNormalizingAroundViewController(NBLocationManagementController&, const Page& page)
{
    activateViewController(page);
}
