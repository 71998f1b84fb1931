/*
 * Keeps location pages in step as the user moves between them: it loads cards into their vertical
 * strips, carries layout and scroll position from one page to the next, and reports the moves to a
 * delegate. Paging callbacks, the launch request and the end of normalising meet in
 * activateWeatherStripViewController. The state they share is m_lastActivatedLocation, which turns
 * a repeated activation for the same location into a no-op. Instances should come from create(),
 * which wires the delegate and the background observer that the constructor leaves unset.
 */
#include "AppShell/Navigation/NBPageStripViewControllerDataSource.h"

#include "AppShell/Navigation/NBLocationPage.h"
#include "AppShell/Navigation/NBPageStripViewControllerDataSourceDelegate.h"
#include "AppShell/Strips/NBStripViewController.h"
#include "Locations/NBUserLocation.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/StartupTrace.h"
#include "Platform/UI/Application.h"

#include <algorithm>

namespace {

std::shared_ptr<NBStripViewController> verticalStripOf(const std::shared_ptr<plat::ViewController>& page)
{
    // A null page or a page of another type gives a null strip, so callers check the result
    // instead of the page type.
    auto locationPage = std::dynamic_pointer_cast<NBLocationPage>(page);
    return locationPage ? locationPage->verticalStripViewController() : nullptr;
}

// Only the active page's strip scrolls to the top on a status-bar tap.
void setScrollsToTop(const std::shared_ptr<plat::ViewController>& page, bool scrollsToTop)
{
    auto strip = verticalStripOf(page);
    if (strip && strip->scrollView())
        strip->scrollView()->setScrollsToTop(scrollsToTop);
}

}

std::shared_ptr<NBPageStripViewControllerDataSource> NBPageStripViewControllerDataSource::create()
{
    auto dataSource = std::make_shared<NBPageStripViewControllerDataSource>();
    // This has to happen after construction, because a shared pointer to the object does not exist
    // inside its constructor.
    dataSource->setDelegate(std::static_pointer_cast<NBLocationListManagementControllerDelegate>(dataSource));
    // The callback holds the object weakly: a strong capture could let the registration keep alive
    // the very object that owns its token.
    std::weak_ptr weakSelf = dataSource;
    dataSource->m_backgroundObservation = plat::NotificationCenter::defaultCenter().addObserver(plat::Application::DidEnterBackgroundNotification,
        [weakSelf](const plat::Notification&) {
            if (auto self = weakSelf.lock())
                self->willEnterBackground();
        });
    return dataSource;
}

NBPageStripViewControllerDataSource::NBPageStripViewControllerDataSource() = default;
NBPageStripViewControllerDataSource::~NBPageStripViewControllerDataSource() = default;

void NBPageStripViewControllerDataSource::willEnterBackground()
{
    if (auto page = std::dynamic_pointer_cast<NBLocationPage>(pageInView()))
        page->persistSizeAndPlacementOfViewControllers();
}

NBPageStripViewControllerDataSource::Page NBPageStripViewControllerDataSource::viewControllerForLocationIdentifier(NBStripViewController& strip,
    const std::string& identifier)
{
    (void)strip;
    takeSnapshot();
    const auto& locations = userLocations();
    if (locations.empty() || !stripViewController())
        return nullptr;
    // The index stays 0 when nothing matches. With locations A, B and C, the identifier of C gives
    // 2 and an unknown one gives 0, so the page falls back to A.
    std::size_t index = 0;
    for (std::size_t i = 0; i < locations.size(); ++i) {
        if (locations[i] && locations[i]->identifier() == identifier) {
            index = i;
            break;
        }
    }
    // Before any page is in view, the first page already placed in the strip is used instead.
    auto page = pageInView();
    if (!page && !stripViewController()->viewControllersInStrip().empty())
        page = stripViewController()->viewControllersInStrip().front();
    if (!page)
        return nullptr;
    // Holds a reference for the rest of the call, so the object survives even if a step below
    // releases its last other owner.
    auto keep = shared_from_this();
    // The location is set before normalising and activating, since activation compares the page's
    // location with the last activated one.
    setLocationOf(page, locations[index]);
    normalizeViewControllersAroundViewController(page);
    activateWeatherStripViewController(page);
    return page;
}

void NBPageStripViewControllerDataSource::activateWeatherStripViewController(const Page& page)
{
    auto location = locationOf(page);
    // The comparison is by pointer, so an equal location held in a different object still
    // activates. A page without a location is skipped while none is recorded, as null equals null.
    if (!page || location == m_lastActivatedLocation)
        return;
    // Recorded before the work below, so a nested call for the same location returns at once.
    m_lastActivatedLocation = location;
    setScrollsToTop(page, true);

    auto entered = std::dynamic_pointer_cast<NBLocationPage>(page);
    // pageInView() is taken as the page being left, so this must run while the old page still
    // counts as in view for the layout to pass across.
    auto left = std::dynamic_pointer_cast<NBLocationPage>(pageInView());
    if (!left)
        return;
    // Saving comes before the entered page's update at the end, which would otherwise work from an
    // older layout.
    left->persistSizeAndPlacementOfViewControllers();
    if (!entered)
        return;
    auto leftStrip = left->verticalStripViewController();
    auto enteredStrip = entered->verticalStripViewController();
    // With the left page scrolled to y = 240, the entered page opens at 240 too.
    if (leftStrip && enteredStrip && leftStrip->scrollView() && enteredStrip->scrollView())
        enteredStrip->scrollView()->setContentOffset(leftStrip->scrollView()->contentOffset());
    entered->updateSizeAndPlacementOfViewControllers();
}

void NBPageStripViewControllerDataSource::didPlaceViewControllerInStrip(NBStripViewController& pageStrip, const Page& page)
{
    auto strip = verticalStripOf(page);
    if (!strip)
        return;
    if (strip->viewControllersInStrip().empty()) {
        // The first page to get cards is the one the strip opens on; the pages placed beside it
        // get theirs on the next turn, after the frame being drawn, or as they come into view.
        bool anotherHasCards = std::ranges::any_of(pageStrip.childViewControllers(), [&](const auto& other) {
            auto otherStrip = other == page ? nullptr : verticalStripOf(other);
            return otherStrip && !otherStrip->viewControllersInStrip().empty();
        });
        // The weak pointer lets the page go before its turn, in which case fillPage gets null and
        // does nothing. fillPage also checks again for cards, so a page filled in the meantime is
        // not reloaded.
        if (anotherHasCards)
            plat::dispatchAsyncMain([weakPage = std::weak_ptr(page)] { fillPage(weakPage.lock()); });
        else
            strip->reloadData();
    }
    plat::StartupTrace::mark("first page built");
    // Placement leaves the flag off; activation turns it on.
    setScrollsToTop(page, false);
}

void NBPageStripViewControllerDataSource::fillPage(const Page& page)
{
    auto strip = verticalStripOf(page);
    if (strip && strip->viewControllersInStrip().empty())
        strip->reloadData();
}

void NBPageStripViewControllerDataSource::willActivateViewController(NBStripViewController& strip, const Page& page)
{
    // Keeps the object alive through the base handling and the delegate call.
    auto keep = shared_from_this();
    // A page coming into view before its turn gets its cards now.
    fillPage(page);
    NBLocationManagementController::willActivateViewController(strip, page);
    activateWeatherStripViewController(page);
    if (auto delegate = m_pageStripDelegate.lock())
        delegate->isTransitioningToLocation(*this, locationOf(page));
}

void NBPageStripViewControllerDataSource::didDeactivateViewController(NBStripViewController& strip, const Page& page)
{
    auto keep = shared_from_this();
    NBLocationManagementController::didDeactivateViewController(strip, page);
    auto remaining = pageInView();
    auto leaving = locationOf(page);
    // Dragging from A towards B records B. If the drag returns to A, B is the page leaving and
    // matches the record, so A is recorded again. If it completes, A leaves, does not match B, and
    // only gives up its scroll-to-top.
    if (m_lastActivatedLocation && m_lastActivatedLocation == leaving) {
        // The user swiped back: the page still in view is the activated one again, without a
        // second activation.
        m_lastActivatedLocation = locationOf(remaining);
    } else {
        setScrollsToTop(page, false);
    }
    // Without a page in view there is no location to report as the end of the move.
    if (!remaining)
        return;
    if (auto delegate = m_pageStripDelegate.lock())
        delegate->transitionedToLocation(*this, locationOf(remaining));
}

void NBPageStripViewControllerDataSource::didAddLocationAtIndex(plat::ViewController& sender, std::size_t index)
{
    auto keep = shared_from_this();
    // The base handling runs first, so pageInView() below is asked only after the new location has
    // been dealt with.
    NBLocationManagementController::didAddLocationAtIndex(sender, index);
    auto strip = verticalStripOf(pageInView());
    if (strip && strip->scrollView())
        strip->scrollView()->setContentOffset(strip->scrollView()->minimumContentOffset());
    m_lastActivatedLocation = nullptr;
}

void NBPageStripViewControllerDataSource::willMoveToViewController(NBLocationManagementController&, const Page& page)
{
    // Safe to repeat for a page already activated, as the location check returns early.
    activateWeatherStripViewController(page);
}

void NBPageStripViewControllerDataSource::finishedNormalizingAroundViewController(NBLocationManagementController&, const Page& page)
{
    auto keep = shared_from_this();
    if (stripViewController()) {
        // Loops over a copy, so the iteration stays valid if preloading changes the strip's own
        // list.
        for (const auto& other : std::vector(stripViewController()->viewControllersInStrip())) {
            if (other == page)
                continue;
            if (auto neighbour = std::dynamic_pointer_cast<NBLocationPage>(other))
                neighbour->preloadDataOnViewControllers();
        }
    }
    // Does nothing if the page was already activated on its way in; the delegate is told of the
    // arrival either way.
    activateWeatherStripViewController(page);
    if (auto delegate = m_pageStripDelegate.lock())
        delegate->transitionedToLocation(*this, locationOf(page));
}
