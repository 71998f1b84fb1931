#pragma once

#include "AppShell/Navigation/NBHasLocationListViewControllerDelegate.h"
#include "AppShell/Navigation/NBLocationListManagementControllerDelegate.h"
#include "AppShell/Navigation/NBLocationListViewControllerDelegate.h"
#include "AppShell/Navigation/NBLocationSearchPresentation.h"
#include "AppShell/Strips/NBStripViewControllerDataSource.h"
#include "AppShell/Strips/NBStripViewControllerDelegate.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class NBAnimationViewController;
class NBLocationBarTransitionViewController;
class NBScrollListenerController;
class NBUserLocation;
class NBUserLocationsController;
class NBViewControllerHasUserLocationFactory;

/// Data source and delegate of a horizontal, paging strip that lets the user swipe through all of
/// their locations with never more than three pages: the page in view and the pages of its
/// neighbouring locations. Pages are view controllers that adopt `NBHasUserLocation`; setting a
/// page's location rebinds it, so paging reuses pages instead of making new ones.
///
/// After every swipe the strip is *normalised* around the page in view: that page moves to the
/// middle (or to an end, for the first and the last location), the other pages take the
/// neighbouring locations and the offset jumps so that nothing moves on screen. While the user
/// drags between two pages the location bar's titles and the scene's location nodes cross-fade.
/// It also answers the location list while its strip is the one on screen.
///
/// Locations come from a snapshot (`userLocations()`) of the locations controller, retaken at the
/// moments each method names; all index arithmetic uses it. "The page in view" is the first
/// presented page of the strip. The page order is the strip's `viewControllersInStrip()`.
///
/// A base class: subclasses (the main page strip's data source, the overlay pagers' data sources)
/// are their own `delegate`. Made with `create`; main thread only (strip, list and animation
/// callbacks all arrive there).
class NBLocationManagementController : public std::enable_shared_from_this<NBLocationManagementController>
    , public NBLocationListViewControllerDelegate
    , public NBHasLocationListViewControllerDelegate
    , public NBStripViewControllerDataSource
    , public NBStripViewControllerDelegate {
public:
    using Page = std::shared_ptr<plat::ViewController>;
    using UserLocationPtr = std::shared_ptr<NBUserLocation>;

    /// How long a programmatic, animated move to another location scrolls.
    static constexpr double MoveDuration = 0.3;

    static std::shared_ptr<NBLocationManagementController> create();
    NBLocationManagementController();
    ~NBLocationManagementController() override;

    // Properties.

    /// Chooses the city search's presentation: opaque or over the scene. False after creation.
    bool opaqueLocationSearchScreen() const { return m_opaqueLocationSearchScreen; }
    void setOpaqueLocationSearchScreen(bool opaque) { m_opaqueLocationSearchScreen = opaque; }
    /// True from the start of a programmatic move until its scroll has ended; scroll callbacks do
    /// not normalise meanwhile.
    bool changingLocationsThroughAnimation() const { return m_changingLocationsThroughAnimation; }

    std::shared_ptr<NBLocationListManagementControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<NBLocationListManagementControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    /// The snapshot of the locations controller's `userLocations()`.
    const std::vector<UserLocationPtr>& userLocations() const { return m_userLocations; }
    const std::shared_ptr<NBUserLocationsController>& userLocationsController() const { return m_userLocationsController; }
    /// Also takes the snapshot.
    void setUserLocationsController(std::shared_ptr<NBUserLocationsController> controller);

    /// The horizontal strip served. Setting it does not make this object its data source or
    /// delegate: whoever wires the two does that.
    const std::shared_ptr<NBStripViewController>& stripViewController() const { return m_stripViewController; }
    void setStripViewController(std::shared_ptr<NBStripViewController> strip) { m_stripViewController = std::move(strip); }
    /// The location bar and its sliding copies; filled by type. None: the bar is left alone.
    const std::shared_ptr<NBLocationBarTransitionViewController>& locationBarTransitionViewController() const { return m_locationBarTransitionViewController; }
    void setLocationBarTransitionViewController(std::shared_ptr<NBLocationBarTransitionViewController> controller)
    {
        m_locationBarTransitionViewController = std::move(controller);
    }
    /// The animated scene; none where the app has no scene, and every call to it is skipped.
    const std::shared_ptr<NBAnimationViewController>& animationViewController() const { return m_animationViewController; }
    void setAnimationViewController(std::shared_ptr<NBAnimationViewController> controller) { m_animationViewController = std::move(controller); }
    /// Makes a page for a location. Held weakly: the factory is an assembly the component factory owns.
    std::shared_ptr<NBViewControllerHasUserLocationFactory> viewControllerHasUserLocationFactory() const { return m_pageFactory.lock(); }
    void setViewControllerHasUserLocationFactory(std::weak_ptr<NBViewControllerHasUserLocationFactory> factory) { m_pageFactory = std::move(factory); }
    /// Presents the city search when an add tile of the location list is pressed; with no presenter
    /// or no search maker the tile does nothing.
    const std::shared_ptr<NBPresentationController>& presentationController() const { return m_presentationController; }
    void setPresentationController(std::shared_ptr<NBPresentationController> controller) { m_presentationController = std::move(controller); }
    void setLocationSearchMaker(NBLocationSearchPresentation::Maker maker) { m_locationSearchMaker = std::move(maker); }
    /// Hears the strip's scroll events, every normalisation as the end of a drag.
    const std::shared_ptr<NBScrollListenerController>& scrollListenerController() const { return m_scrollListenerController; }
    void setScrollListenerController(std::shared_ptr<NBScrollListenerController> controller) { m_scrollListenerController = std::move(controller); }

    // Paging.

    /// The first presented page; none while the strip presents nothing.
    Page pageInView() const;
    /// The index in the snapshot of the location of the page in view (by equality); none without
    /// a page in view or when its location is no longer in the snapshot.
    std::optional<std::size_t> activeLocationIndex() const;

    /// Brings the number of pages to min(number of locations, 3), adding pages at the right end
    /// and dropping pages other than the one in view, which stays on screen. The active location
    /// is kept.
    void checkNumberOfViewControllers();
    /// Moves `page` to the middle (or an end), rebinds the other pages to its neighbours, jumps the
    /// offset so that it shows, and makes its location the active one. A page not in the strip,
    /// or without a location, is ignored. The page is taken by value: moving pages replaces the
    /// strip's list, so a reference into it would not outlive the first move.
    void normalizeViewControllersAroundViewController(Page page);
    /// Whether the page in view already sits where normalisation would put it.
    bool isNormalizedAfterScroll() const;

    /// `moveToLocationAtIndex` with the location's index (by equality); a location not in the
    /// snapshot is ignored.
    void pageToLocation(const UserLocationPtr& userLocation, bool animated);
    /// Scrolls to the location at `index` as if it were the neighbour (a jump over several
    /// locations looks like paging by one), over `MoveDuration` when `animated`, then normalises.
    /// The location already in view only normalises; an index past the end is ignored.
    void moveToLocationAtIndex(std::size_t index, bool animated);

    // NBStripViewControllerDataSource
    /// A new page for each of the first three locations; index 0 retakes the snapshot first.
    Page viewControllerAtIndex(NBStripViewController& strip, std::size_t index) override;

    // NBStripViewControllerDelegate
    void didScrollToContentOffset(NBStripViewController& strip, plat::Point offset, NBStripScrollDirection direction) override;
    void didEndDraggingAt(NBStripViewController& strip, plat::Point offset, bool willDecelerate) override;
    /// The page's location joins the scene.
    void willActivateViewController(NBStripViewController& strip, const Page& page) override;
    /// The page's location leaves the scene.
    void didDeactivateViewController(NBStripViewController& strip, const Page& page) override;

    // NBLocationListViewControllerDelegate
    void didSelectLocationAtIndex(plat::ViewController& sender, std::size_t index, bool animated) override;
    /// Opens the city search (with its cancel button when there is a location to go back to),
    /// telling the delegate first.
    void locationListViewControllerAddLocationPressed(plat::ViewController& sender) override;
    /// Handled as an update of that index.
    void didAddLocationAtIndex(plat::ViewController& sender, std::size_t index) override;
    /// The page in view takes the location at `index`, unless that is the GPS location while the
    /// page in view shows another (a GPS fix never pulls the user away: the page in view keeps its
    /// location and only its neighbours follow the new list).
    void didUpdateLocationAtIndex(plat::ViewController& sender, std::size_t index) override;
    /// When the location in view went, the page in view takes the one now at its index (the new
    /// last one past the end); with no location left the strip has no page and there is no
    /// active location.
    void didRemoveLocationAtIndex(plat::ViewController& sender, std::size_t index) override;
    void movedLocation(plat::ViewController& sender, const UserLocationPtr& userLocation, std::size_t toIndex) override;
    /// The strip takes no touches until the change is over.
    void locationListViewControllerWillMakeSignificantChangesToLocations(plat::ViewController& sender) override;
    void locationListViewControllerDidMakeSignificantChangesToLocations(plat::ViewController& sender) override;

    // NBHasLocationListViewControllerDelegate
    /// This controller.
    std::shared_ptr<NBLocationListViewControllerDelegate> locationListViewControllerDelegate() override;
    /// Brings the number of pages up to date before the list talks to this controller again.
    void willBecomeActiveLocationListViewControllerDelegate() override;

protected:
    /// The location a page shows; none for a page that does not adopt `NBHasUserLocation`.
    static UserLocationPtr locationOf(const Page& page);
    static void setLocationOf(const Page& page, UserLocationPtr userLocation);

    void takeSnapshot();
    std::optional<std::size_t> indexOf(const UserLocationPtr& userLocation) const;
    /// Normalises around the page in view (the first page when none is presented), first giving
    /// it the snapshot's own object for its location, or another location when its own is gone.
    void normalizeAroundPageInView();
    /// Shows `page` with the strip's delegate detached, so that the jump presents and
    /// deactivates without telling anyone.
    void jumpTo(const Page& page);

private:
    void moveFinished(const Page& target);
    void locationBarShows(const UserLocationPtr& userLocation);

    bool m_opaqueLocationSearchScreen { false };
    bool m_changingLocationsThroughAnimation { false };
    std::weak_ptr<NBLocationListManagementControllerDelegate> m_delegate;
    std::vector<UserLocationPtr> m_userLocations;
    std::shared_ptr<NBUserLocationsController> m_userLocationsController;
    std::shared_ptr<NBStripViewController> m_stripViewController;
    std::shared_ptr<NBLocationBarTransitionViewController> m_locationBarTransitionViewController;
    std::shared_ptr<NBAnimationViewController> m_animationViewController;
    std::weak_ptr<NBViewControllerHasUserLocationFactory> m_pageFactory;
    std::shared_ptr<NBScrollListenerController> m_scrollListenerController;
    std::shared_ptr<NBPresentationController> m_presentationController;
    NBLocationSearchPresentation::Maker m_locationSearchMaker;
};
