#pragma once

#include "AppShell/Navigation/NBHasLocationListViewControllerDelegate.h"
#include "AppShell/Presentation/NBOverlayPanGestureMediator.h"
#include "UIToolkit/NBPresentationController.h"
#include "AppShell/Refresh/NBLocationPaging.h"
#include "NBKit/Refresh/NBRefreshable.h"

#include <memory>

class NBLocationManagementController;
class NBPullToRefreshGestureHandler;
class NBStripViewController;
class NBUserLocation;

/// A full-screen overlay with one page per location over a horizontal, paging strip: the user
/// swipes between all locations while it is open, as on the main screen, pulls down to refresh
/// and flicks it up to dismiss it. The alerts and looking-ahead overlays are instances of it; their
/// factories give each opening a new strip, a paging data source of its own and the shared
/// pull-to-refresh handler (set before the view loads). While it is open it answers the location
/// list, so that choosing a location pages the overlay. Main thread only.
class NBGenericPagingViewController : public NBPresentableViewController
    , public NBOverlayPanGestureMediatorDelegate
    , public NBHasLocationListViewControllerDelegate
    , public NBHasRefreshables
    , public NBLocationPagingOverlay {
public:
    /// Makes the data source the strip's data source and delegate and hands it the strip.
    static std::shared_ptr<NBGenericPagingViewController> create(std::shared_ptr<NBStripViewController> stripViewController,
        std::shared_ptr<NBUserLocation> userLocation, std::shared_ptr<NBLocationManagementController> locationManagementController);
    ~NBGenericPagingViewController() override;

    const std::shared_ptr<NBStripViewController>& stripViewController() const { return m_stripViewController; }
    const std::shared_ptr<NBLocationManagementController>& locationManagementController() const { return m_locationManagementController; }
    const std::shared_ptr<NBUserLocation>& initialUserLocation() const { return m_initialUserLocation; }
    const std::shared_ptr<NBPullToRefreshGestureHandler>& pullToRefreshGestureHandler() const { return m_pullToRefreshGestureHandler; }
    void setPullToRefreshGestureHandler(std::shared_ptr<NBPullToRefreshGestureHandler> handler) { m_pullToRefreshGestureHandler = std::move(handler); }
    /// Made when the view loads.
    const std::shared_ptr<NBOverlayPanGestureMediator>& panGestureMediator() const { return m_panGestureMediator; }

    /// The strip fills the view as a child, pages, loads its pages and shows the initial location
    /// (a location no longer in the list leaves it on its first page); then the pan is installed.
    void viewDidLoad() override;

    // NBPresentableViewController
    /// Not opaque: what lies below stays visible and running.
    std::optional<bool> isOpaque() const override { return false; }

    // NBHasRefreshables
    /// The pages of the overlay.
    NBRefreshableList childRefreshables() const override;

    // NBOverlayPanGestureMediatorDelegate
    std::shared_ptr<NBPresentationController> presentationControllerForFlickToDismiss() override { return presentationController(); }

    // NBHasLocationListViewControllerDelegate
    /// The data source: choosing a location in the list pages this overlay.
    std::shared_ptr<NBLocationListViewControllerDelegate> locationListViewControllerDelegate() override;
    void willBecomeActiveLocationListViewControllerDelegate() override;

    // NBLocationPagingOverlay
    std::shared_ptr<plat::ScrollView> locationPagingScrollView() const override;

protected:
    NBGenericPagingViewController(std::shared_ptr<NBStripViewController> stripViewController, std::shared_ptr<NBUserLocation> userLocation,
        std::shared_ptr<NBLocationManagementController> locationManagementController);

private:
    std::shared_ptr<NBStripViewController> m_stripViewController;
    std::shared_ptr<NBUserLocation> m_initialUserLocation;
    std::shared_ptr<NBLocationManagementController> m_locationManagementController;
    std::shared_ptr<NBPullToRefreshGestureHandler> m_pullToRefreshGestureHandler;
    std::shared_ptr<NBOverlayPanGestureMediator> m_panGestureMediator;
};
