/*
 * Presents a list of user locations of any length through a strip of at most three pages, which
 * are moved round and given new locations instead of being made for each location. Indexes are
 * read against a snapshot of the list, retaken before pages are counted and at each scroll step. A
 * swipe cross-fades the location bar and the animation's nodes between two pages. Once a scroll, a
 * programmatic move or a list change settles, normalisation puts the page in view at its proper
 * place, binds its neighbours to the adjacent locations and makes its location the active one.
 * List changes that may alter the count must adjust the number of pages before normalising.
 */
#include "AppShell/Navigation/NBLocationManagementController.h"

#include "AppShell/Launch/NBFactoryProtocols.h"
#include "AppShell/Navigation/NBAnimationViewController.h"
#include "AppShell/Navigation/NBLocationBarTransitionViewController.h"
#include "AppShell/Navigation/NBLocationBarViewController.h"
#include "AppShell/Strips/NBScrollListenerController.h"
#include "AppShell/Strips/NBStripCategories.h"
#include "AppShell/Strips/NBStripViewController.h"
#include "Locations/NBHasUserLocation.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"

#include <algorithm>
#include <cmath>

namespace {

// The page in view and one neighbour on each side, which is enough to swipe either way; a longer
// list reuses these same pages.
constexpr std::size_t MaximumPages = 3;

// Compares by identifier, not by object. Two nulls count as the same, a null and a location do
// not.
bool sameIdentifier(const std::shared_ptr<NBUserLocation>& a, const std::shared_ptr<NBUserLocation>& b)
{
    if (!a || !b)
        return !a && !b;
    return a->identifier() == b->identifier();
}

}

std::shared_ptr<NBLocationManagementController> NBLocationManagementController::create()
{
    // The controller has to be owned by a shared_ptr, since many methods call shared_from_this,
    // which throws for an object that is not.
    return std::make_shared<NBLocationManagementController>();
}

NBLocationManagementController::NBLocationManagementController() = default;
NBLocationManagementController::~NBLocationManagementController() = default;

void NBLocationManagementController::setUserLocationsController(std::shared_ptr<NBUserLocationsController> controller)
{
    m_userLocationsController = std::move(controller);
    // Only the snapshot follows here; the strip's pages are left alone until
    // checkNumberOfViewControllers runs.
    takeSnapshot();
}

// Between two snapshots the indexes keep their meaning even if the controller's list changes.
// Without a controller the list is empty.
void NBLocationManagementController::takeSnapshot()
{
    if (m_userLocationsController)
        m_userLocations = m_userLocationsController->userLocations();
    else
        m_userLocations.clear();
}

// MARK: - Pages and locations

NBLocationManagementController::UserLocationPtr NBLocationManagementController::locationOf(const Page& page)
{
    // A null page, or one that carries no location, gives null, so callers may pass pageInView()
    // unchecked.
    auto hasLocation = std::dynamic_pointer_cast<NBHasUserLocation>(page);
    return hasLocation ? hasLocation->userLocation() : nullptr;
}

void NBLocationManagementController::setLocationOf(const Page& page, UserLocationPtr userLocation)
{
    if (auto hasLocation = std::dynamic_pointer_cast<NBHasUserLocation>(page))
        hasLocation->setUserLocation(std::move(userLocation));
}

std::optional<std::size_t> NBLocationManagementController::indexOf(const UserLocationPtr& userLocation) const
{
    if (!userLocation)
        return std::nullopt;
    // Matches by value, so a page holding an equal copy is still found; the first match wins.
    // Normalisation, by contrast, recognises the two ends of the list by pointer.
    for (std::size_t i = 0; i < m_userLocations.size(); ++i) {
        if (m_userLocations[i] && *m_userLocations[i] == *userLocation)
            return i;
    }
    return std::nullopt;
}

NBLocationManagementController::Page NBLocationManagementController::pageInView() const
{
    // While two pages are partly visible this is the first of those the strip presents, which need
    // not be the one the swipe will end on.
    if (!m_stripViewController || m_stripViewController->presentedControllers().empty())
        return nullptr;
    return m_stripViewController->presentedControllers().front();
}

std::optional<std::size_t> NBLocationManagementController::activeLocationIndex() const
{
    return indexOf(locationOf(pageInView()));
}

NBLocationManagementController::Page NBLocationManagementController::viewControllerAtIndex(NBStripViewController&, std::size_t index)
{
    // A fill that starts from index 0 takes a fresh list, and the indexes after it are answered
    // from that same snapshot.
    if (index == 0)
        takeSnapshot();
    // Null past the third page or the end of the list; it also ends the filling loop in
    // checkNumberOfViewControllers.
    if (index >= MaximumPages || index >= m_userLocations.size())
        return nullptr;
    auto factory = m_pageFactory.lock();
    return factory ? factory->viewControllerWithUserLocation(m_userLocations[index]) : nullptr;
}

void NBLocationManagementController::checkNumberOfViewControllers()
{
    // Brings the strip to the smaller of the number of locations and three: five locations give
    // three pages, two give two, none gives none. Pages that stay are not rebound here, so callers
    // normalise afterwards.
    takeSnapshot();
    if (!m_stripViewController)
        return;
    // Delegate and strip callbacks below may drop the last outside owner; this reference keeps the
    // controller alive to the end of the method.
    auto keep = shared_from_this();
    auto& strip = *m_stripViewController;
    // Remembered because presenting or scrolling pages below can make another location active; it
    // is put back at the end.
    UserLocationPtr active = m_userLocationsController ? m_userLocationsController->activeUserLocation() : nullptr;
    std::size_t target = std::min(m_userLocations.size(), MaximumPages);

    bool added = false;
    // The current page count is the next index to ask for, so a strip with one page and a target
    // of three asks for 1, then 2, and each new page starts with the location of its own position.
    while (strip.viewControllersInStrip().size() < target) {
        auto page = viewControllerAtIndex(strip, strip.viewControllersInStrip().size());
        // A factory that gives no page would otherwise keep us asking forever.
        if (!page)
            break;
        if (auto delegate = m_delegate.lock())
            delegate->willAddViewControllerToStrip(*this, page);
        strip.addViewControllerToStrip(page);
        added = true;
    }
    if (added) {
        // A strip that had no page presents its first one now, with the usual activation.
        strip.manageViewControllersInStrip();
    }

    if (strip.viewControllersInStrip().size() > target) {
        // The page in view stays, so that the caller can rebind it; the others go from the right.
        auto inView = pageInView();
        // With pages A, B, C and C in view, a target of one removes B, then A, and leaves C. Only
        // a target of zero takes the page in view too, once it is the last one left.
        while (strip.viewControllersInStrip().size() > target) {
            const auto& pages = strip.viewControllersInStrip();
            // A copy of the pointer, so the page outlives its removal from the strip's own list.
            auto victim = pages.back();
            if (victim == inView && pages.size() > 1)
                victim = pages[pages.size() - 2];
            if (auto delegate = m_delegate.lock())
                delegate->willRemoveViewControllerFromStrip(*this, victim);
            strip.removeViewControllerFromStrip(victim, false);
        }
        // The remaining pages need their new frames before jumpTo, which scrolls to the frame of
        // the page.
        strip.layoutViewControllers(false);
        if (inView && std::find(strip.viewControllersInStrip().begin(), strip.viewControllersInStrip().end(), inView) != strip.viewControllersInStrip().end())
            jumpTo(inView);
        strip.manageViewControllersInStrip();
    }

    // Compared first, so the active location is not set again when nothing changed it.
    if (m_userLocationsController && m_userLocationsController->activeUserLocation() != active)
        m_userLocationsController->setActiveUserLocation(active);
}

void NBLocationManagementController::jumpTo(const Page& page)
{
    // The strip is used unchecked, so callers must have made sure there is one.
    auto& strip = *m_stripViewController;
    auto scrollView = strip.scrollView();
    if (!scrollView || !page)
        return;
    auto delegate = strip.delegate();
    // With the delegate taken off, the jump is not reported as a user's scroll, which would start
    // fades or another normalisation. It must be put back on the way out.
    strip.setDelegate({});
    scrollView->scrollRectToVisible(page->view()->frame(), false);
    // When the offset already shows the page's new place no scroll happens, and the pages the
    // strip presents would still be the ones that sat there before the pages moved.
    strip.manageViewControllersInStrip();
    strip.setDelegate(delegate);
}

// MARK: - Normalisation

void NBLocationManagementController::normalizeViewControllersAroundViewController(Page page)
{
    // Arranges the strip around `page`. With locations A to E, a page on C ends up in the middle
    // of B, C, D; a page on A comes first of A, B, C; a page on E comes last of C, D, E. Only
    // `page` is sure to keep its location; the others are rebound as needed.
    if (!m_stripViewController || !page)
        return;
    auto& strip = *m_stripViewController;
    // A page may have left the strip since the caller got hold of it, for instance while an
    // animated move was running.
    if (std::find(strip.viewControllersInStrip().begin(), strip.viewControllersInStrip().end(), page) == strip.viewControllersInStrip().end())
        return;
    UserLocationPtr location = locationOf(page);
    if (!location || m_userLocations.empty())
        return;
    auto keep = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->willNormalizeAroundViewController(*this, page);

    const std::size_t n = m_userLocations.size();
    // Returns a copy of the strip's list, so `order` does not follow later moves and has to be
    // read again after each one.
    auto pages = [&] { return strip.viewControllersInStrip(); };
    // The last location is tested first, so a list of one goes this way. With two locations the
    // loop also reaches `page` itself, but only gives it the location it already has.
    if (location == m_userLocations.back()) {
        strip.moveViewController(page, pages().size() - 1);
        std::size_t first = n > MaximumPages ? n - MaximumPages : 0;
        auto order = pages();
        for (std::size_t i = 0; i < std::min<std::size_t>(n, 2) && i < order.size(); ++i)
            setLocationOf(order[i], m_userLocations[first + i]);
    } else if (location == m_userLocations.front()) {
        // The page goes to the left end and up to two pages after it take the second and third
        // locations; with two locations only one is bound.
        strip.moveViewController(page, 0);
        auto order = pages();
        for (std::size_t i = 0; i < std::min<std::size_t>(n - 1, 2) && i + 1 < order.size(); ++i)
            setLocationOf(order[i + 1], m_userLocations[1 + i]);
    } else {
        // Between the ends the page must have a neighbour on both sides, so the page at the far
        // end is carried across: X, Y, page becomes Y, page, X, and page, X, Y becomes Y, page, X.
        auto order = pages();
        if (order.size() > 1) {
            if (order.back() == page)
                strip.moveViewController(order.front(), order.size() - 1);
            else if (order.front() == page)
                strip.moveViewController(order.back(), 0);
        }
        order = pages();
        // No index means the location has left the snapshot; the neighbours then keep what they
        // show.
        auto index = indexOf(location);
        // With fewer than three pages the page itself may sit at an end; it keeps its location.
        if (index && *index > 0 && order.front() != page)
            setLocationOf(order.front(), m_userLocations[*index - 1]);
        if (index && *index + 1 < n && order.back() != page)
            setLocationOf(order.back(), m_userLocations[*index + 1]);
    }

    // Moving pages changed what lies at the current offset, so the strip has to be scrolled to the
    // page's new place.
    jumpTo(page);
    // The jump went unreported, so the scroll listener is told here where the strip now rests.
    if (m_scrollListenerController && strip.scrollView())
        m_scrollListenerController->didEndDraggingAt(strip, strip.scrollView()->contentOffset(), false);
    locationBarShows(location);
    if (m_locationBarTransitionViewController)
        m_locationBarTransitionViewController->transitionToNextLocationBar();
    if (m_userLocationsController)
        m_userLocationsController->setActiveUserLocation(location);
    // A rebound page no longer names its earlier location, so didDeactivateViewController could
    // not remove that location's node; leftovers are cleared here.
    if (m_animationViewController)
        m_animationViewController->removeAllLocationNodesExceptForLocation(location);
    if (auto delegate = m_delegate.lock())
        delegate->finishedNormalizingAroundViewController(*this, page);
}

void NBLocationManagementController::normalizeAroundPageInView()
{
    if (!m_stripViewController)
        return;
    auto page = pageInView();
    // When nothing is presented yet, the strip's first page stands in.
    if (!page && !m_stripViewController->viewControllersInStrip().empty())
        page = m_stripViewController->viewControllersInStrip().front();
    if (!page || m_userLocations.empty())
        return;
    // The ends are recognised by object: a page holding an equal copy takes the snapshot's own.
    auto location = locationOf(page);
    // The page's own location is preferred, then the active one, then the first in the list. A
    // page whose location was deleted thus moves to the active location if that is still listed.
    std::optional<std::size_t> index = indexOf(location);
    if (!index && m_userLocationsController)
        index = indexOf(m_userLocationsController->activeUserLocation());
    auto wanted = m_userLocations[index.value_or(0)];
    if (wanted != location)
        setLocationOf(page, wanted);
    normalizeViewControllersAroundViewController(page);
}

bool NBLocationManagementController::isNormalizedAfterScroll() const
{
    // With fewer than three locations each can have a page of its own, so a scroll leaves nothing
    // to rebind.
    if (m_userLocations.size() < MaximumPages)
        return true;
    auto page = pageInView();
    if (!page || !m_stripViewController)
        return false;
    const auto& order = m_stripViewController->viewControllersInStrip();
    auto location = locationOf(page);
    bool first = location == m_userLocations.front();
    bool last = location == m_userLocations.back();
    // A location between the ends needs its page in the middle. With pages on B, C, D out of A to
    // E, a swipe to D leaves its page last, so this is false and the pages are arranged again as
    // C, D, E.
    if (!first && !last)
        return order.size() > 1 && order[1] == page;
    if (first && order.front() == page)
        return true;
    return last && order.back() == page;
}

// MARK: - Programmatic moves

void NBLocationManagementController::pageToLocation(const UserLocationPtr& userLocation, bool animated)
{
    // A location that is not in the snapshot is ignored.
    if (auto index = indexOf(userLocation))
        moveToLocationAtIndex(*index, animated);
}

void NBLocationManagementController::moveToLocationAtIndex(std::size_t index, bool animated)
{
    // Reaches any location without a page for each one between: the end page on its side is bound
    // to it and scrolled into view. From A to E with pages A, B, C, the third page takes E, and
    // normalising then gives C, D, E.
    if (index >= m_userLocations.size() || !m_stripViewController)
        return;
    auto inView = pageInView();
    if (!inView)
        return;
    auto active = activeLocationIndex();
    // An empty `active` never equals an index, so a missing location falls through to the next
    // case.
    if (active == index) {
        normalizeViewControllersAroundViewController(inView);
        return;
    }
    if (!active) {
        // The location in view is gone from the snapshot: show the chosen one in its place.
        setLocationOf(inView, m_userLocations[index]);
        normalizeViewControllersAroundViewController(inView);
        return;
    }
    auto keep = shared_from_this();
    const auto& order = m_stripViewController->viewControllersInStrip();
    // Relies on the strip being normalised: the page in view then sits at an end only when its
    // location is at that end of the list, so the target is a different page.
    Page target = *active < index ? order.back() : order.front();
    setLocationOf(target, m_userLocations[index]);
    if (auto delegate = m_delegate.lock())
        delegate->willMoveToViewController(*this, target);

    // While set, didScrollToContentOffset does not normalise, which would move pages under the
    // running scroll.
    m_changingLocationsThroughAnimation = true;
    auto scrollView = m_stripViewController->scrollView();
    plat::Point offset = scrollView->contentOffset();
    offset.x = target->view()->frame().x();
    auto weakSelf = weak_from_this();
    // A move without animation takes the same path with a duration of zero. The completion may run
    // after this method has returned, so it holds the target by value and the controller weakly.
    plat::View::animate(animated ? MoveDuration : 0, [&] { scrollView->setContentOffset(offset); },
        [weakSelf, target](bool) {
            if (auto self = weakSelf.lock())
                self->moveFinished(target);
        });
}

void NBLocationManagementController::moveFinished(const Page& target)
{
    // The delegate hears of the arrival before normalisation moves the target to another place in
    // the strip.
    if (auto delegate = m_delegate.lock())
        delegate->didMoveToViewController(*this, target);
    m_changingLocationsThroughAnimation = false;
    normalizeViewControllersAroundViewController(target);
}

// MARK: - Scrolling

void NBLocationManagementController::locationBarShows(const UserLocationPtr& userLocation)
{
    if (!m_locationBarTransitionViewController)
        return;
    if (auto bar = m_locationBarTransitionViewController->locationBarViewController())
        bar->setUserLocation(userLocation);
}

void NBLocationManagementController::didScrollToContentOffset(NBStripViewController& strip, plat::Point offset, NBStripScrollDirection direction)
{
    auto keep = shared_from_this();
    if (m_scrollListenerController)
        m_scrollListenerController->didScrollToContentOffset(strip, offset, direction);
    // The list may have changed since the last step, and the left and right pages are worked out
    // from it.
    takeSnapshot();
    auto scrollView = strip.scrollView();
    // Before the first layout the strip has no width: no fraction of a page, nothing to settle.
    double width = scrollView ? scrollView->frame().width() : 0;
    // The remainder below needs a whole, non-zero divisor; a width under 1 would truncate to zero.
    long wholeWidth = long(std::trunc(width));
    if (wholeWidth <= 0)
        return;

    const auto presented = strip.presentedControllers();
    // Two presented pages mean a swipe is under way between them.
    if (presented.size() == 2) {
        auto a = presented[0];
        auto b = presented[1];
        auto indexA = indexOf(locationOf(a));
        auto indexB = indexOf(locationOf(b));
        // Unknown locations sort last, as the strip would show them.
        bool aIsLeft = indexA && (!indexB || *indexA <= *indexB);
        // Sides come from the order of the locations, not from the order in which the strip
        // presents the pages.
        Page left = aIsLeft ? a : b;
        Page right = aIsLeft ? b : a;
        bool forward = direction == NBStripScrollDirection::Forward;
        Page incoming = forward ? right : left;
        Page outgoing = forward ? left : right;
        auto incomingLocation = locationOf(incoming);
        auto outgoingLocation = locationOf(outgoing);

        auto& transition = m_locationBarTransitionViewController;
        auto bar = transition ? transition->locationBarViewController() : nullptr;
        // This runs at each scroll step; the check avoids setting up the next bar again once the
        // bar shows the incoming location.
        if (transition && bar && incomingLocation && !sameIdentifier(bar->userLocation(), incomingLocation))
            transition->mimickCurrentBarAndSetNextLocation(incomingLocation, forward);

        // At width 320 an offset of 400 leaves 80, a fraction of 0.25. Going forward the incoming
        // page gets alpha 0.25 and the outgoing 0.75; going back they get 0.75 and 0.25. An offset
        // left of the first page gives no positive remainder, so nothing fades.
        long remainder = long(std::trunc(offset.x)) % wholeWidth;
        if (remainder > 0) {
            double fraction = double(remainder) / width;
            double incomingAlpha = forward ? fraction : 1 - fraction;
            double outgoingAlpha = 1 - incomingAlpha;
            if (m_animationViewController) {
                if (incomingLocation)
                    m_animationViewController->fadeNodeToAlpha(incomingAlpha, incomingLocation);
                if (outgoingLocation)
                    m_animationViewController->fadeNodeToAlpha(outgoingAlpha, outgoingLocation);
            }
            if (transition) {
                transition->fadeLocation(incomingLocation, incomingAlpha);
                transition->fadeLocation(outgoingLocation, outgoingAlpha);
            }
        }
        // The bar travels against the offset, by -80 in that example, and returns to 0 when a page
        // lines up exactly.
        if (transition)
            transition->moveTo(-double(remainder));
        return;
    }

    auto page = pageInView();
    if (!page)
        return;
    auto location = locationOf(page);
    locationBarShows(location);
    // The last step of a swipe may have left the node slightly transparent.
    if (m_animationViewController && location)
        m_animationViewController->fadeNodeToAlpha(1, location);
    if (m_userLocationsController && location)
        m_userLocationsController->setActiveUserLocation(location);
    // Only a scroll that ended on a page out of place needs rearranging; during a programmatic
    // move moveFinished does it.
    if (!m_changingLocationsThroughAnimation && !isNormalizedAfterScroll())
        normalizeViewControllersAroundViewController(page);
}

void NBLocationManagementController::didEndDraggingAt(NBStripViewController& strip, plat::Point offset, bool willDecelerate)
{
    auto keep = shared_from_this();
    if (m_scrollListenerController)
        m_scrollListenerController->didEndDraggingAt(strip, offset, willDecelerate);
    // The strip is still moving, so the bar only announces the last presented page; later scroll
    // steps do the rest.
    if (willDecelerate) {
        if (!strip.presentedControllers().empty())
            locationBarShows(locationOf(strip.presentedControllers().back()));
        return;
    }
    auto page = pageInView();
    if (!page)
        return;
    auto location = locationOf(page);
    auto bar = m_locationBarTransitionViewController ? m_locationBarTransitionViewController->locationBarViewController() : nullptr;
    if (bar && !sameIdentifier(bar->userLocation(), location))
        bar->setUserLocation(location);
    if (m_animationViewController && location)
        m_animationViewController->fadeNodeToAlpha(1, location);
    if (m_locationBarTransitionViewController)
        m_locationBarTransitionViewController->transitionToNextLocationBar();
}

void NBLocationManagementController::willActivateViewController(NBStripViewController&, const Page& page)
{
    // Nodes follow page activation, so the animation holds those of the pages the strip has
    // activated. A page without a location has none.
    auto location = locationOf(page);
    if (m_animationViewController && location)
        m_animationViewController->addLocation(location);
}

void NBLocationManagementController::didDeactivateViewController(NBStripViewController&, const Page& page)
{
    // Reads the location the page holds now, which is not the one it was activated with if it was
    // rebound in between.
    auto location = locationOf(page);
    if (m_animationViewController && location)
        m_animationViewController->removeLocation(location);
}

// MARK: - Location list

void NBLocationManagementController::didSelectLocationAtIndex(plat::ViewController&, std::size_t index, bool animated)
{
    moveToLocationAtIndex(index, animated);
}

void NBLocationManagementController::locationListViewControllerAddLocationPressed(plat::ViewController&)
{
    if (!m_presentationController || !m_locationSearchMaker)
        return;
    auto keep = shared_from_this();
    // Asks the controller itself, not the snapshot, so the search screen is made for the list as
    // it is now.
    bool hasLocations = m_userLocationsController && !m_userLocationsController->userLocations().empty();
    auto search = m_locationSearchMaker(hasLocations);
    if (!search)
        return;
    if (auto delegate = m_delegate.lock())
        delegate->willPresentViewController(*this, search);
    m_presentationController->overlayViewController(search, NBLocationSearchPresentation::PresentationType,
        m_opaqueLocationSearchScreen ? NBLocationSearchPresentation::OpaqueOptions : NBLocationSearchPresentation::Options);
}

void NBLocationManagementController::didAddLocationAtIndex(plat::ViewController& sender, std::size_t index)
{
    // An added location is shown just as an updated one is. The qualified name calls this class's
    // version even where a subclass overrides it.
    NBLocationManagementController::didUpdateLocationAtIndex(sender, index);
}

void NBLocationManagementController::didUpdateLocationAtIndex(plat::ViewController&, std::size_t index)
{
    auto keep = shared_from_this();
    // The count comes first: it refreshes the snapshot that `index` is checked against, and a
    // first location gets its page here.
    checkNumberOfViewControllers();
    auto page = pageInView();
    if (index >= m_userLocations.size() || !page) {
        // A call for an index that no longer exists leaves the page in view on its location.
        normalizeAroundPageInView();
        return;
    }
    auto location = m_userLocations[index];
    auto shown = locationOf(page);
    if (location->isGeoLocation() && !(shown && shown->isGeoLocation())) {
        // A GPS fix never pulls the user away from another location; the neighbours still follow
        // the new list.
        normalizeAroundPageInView();
        return;
    }
    // The page in view itself takes the location, with no scroll, and its neighbours are then
    // bound around it.
    setLocationOf(page, location);
    normalizeViewControllersAroundViewController(page);
}

void NBLocationManagementController::didRemoveLocationAtIndex(plat::ViewController&, std::size_t index)
{
    auto keep = shared_from_this();
    // Has to be read before the snapshot is retaken, while the removed location can still be found
    // in it.
    auto active = activeLocationIndex();
    checkNumberOfViewControllers();
    takeSnapshot();
    if (m_userLocations.empty()) {
        // Nothing left to show: no page (the check dropped them all) and no active location.
        if (m_userLocationsController)
            m_userLocationsController->setActiveUserLocation(nullptr);
        return;
    }
    if (active == index) {
        // The location that moved into the gap is shown, or the new last one. Removing B from A,
        // B, C shows C (index 1); removing C gives min(2, 1) = 1, which is B.
        std::size_t shown = std::min(index, m_userLocations.size() - 1);
        auto page = pageInView();
        if (!page && !m_stripViewController->viewControllersInStrip().empty())
            page = m_stripViewController->viewControllersInStrip().front();
        setLocationOf(page, m_userLocations[shown]);
    }
    // When another location was removed, the page in view keeps its own and only the neighbours
    // change.
    normalizeAroundPageInView();
}

void NBLocationManagementController::movedLocation(plat::ViewController&, const UserLocationPtr&, std::size_t)
{
    // A move changes the order but not the count, so no pages are added or removed; the page in
    // view stays on its location.
    takeSnapshot();
    normalizeAroundPageInView();
}

void NBLocationManagementController::locationListViewControllerWillMakeSignificantChangesToLocations(plat::ViewController&)
{
    // Keeps the user from swiping while pages and list may disagree. The matching "did make" call
    // turns touches on again, so the two have to come in pairs.
    if (m_stripViewController)
        m_stripViewController->view()->setUserInteractionEnabled(false);
}

void NBLocationManagementController::locationListViewControllerDidMakeSignificantChangesToLocations(plat::ViewController&)
{
    auto keep = shared_from_this();
    // A batch may change the number of locations, which the pages must follow.
    checkNumberOfViewControllers();
    // Touches come back only after the pages match the new list.
    normalizeAroundPageInView();
    if (m_stripViewController)
        m_stripViewController->view()->setUserInteractionEnabled(true);
}

std::shared_ptr<NBLocationListViewControllerDelegate> NBLocationManagementController::locationListViewControllerDelegate()
{
    // The caller gets a share in this controller's ownership, not a plain reference.
    return shared_from_this();
}

void NBLocationManagementController::willBecomeActiveLocationListViewControllerDelegate()
{
    // Brings the snapshot and pages up to date before the list's calls arrive;
    // moveToLocationAtIndex, for one, reads its index against the snapshot without retaking it.
    checkNumberOfViewControllers();
}
