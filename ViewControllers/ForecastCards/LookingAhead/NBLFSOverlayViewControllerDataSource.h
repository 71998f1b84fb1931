#pragma once

#include "AppShell/Navigation/NBLocationManagementController.h"

#include <memory>

class NBLFSOverlayViewController;

/// The looking-ahead pager's data source: one page per location, as the main screen's pages are;
/// each page loads its data when it becomes the active page or the strip has settled around it,
/// and takes the vertical scroll position of the page in view when its own content is tall
/// enough to scroll, held within its own reach. It is its own location-management delegate.
/// Main thread only.
class NBLFSOverlayViewControllerDataSource : public NBLocationManagementController
    , public NBLocationListManagementControllerDelegate {
public:
    using Page = NBLocationManagementController::Page;

    static std::shared_ptr<NBLFSOverlayViewControllerDataSource> create();

    /// The page loads its data and takes the shown page's scroll position.
    void activateViewController(const Page& page);
    /// `target` shows the part of its content that `shown` shows, when its own content is taller
    /// than its bounds, held within its own reach; otherwise it keeps its place.
    static void carryContentOffset(NBLFSOverlayViewController& shown, NBLFSOverlayViewController& target);

    // NBStripViewControllerDelegate
    void willActivateViewController(NBStripViewController& strip, const Page& page) override;
    // NBLocationListManagementControllerDelegate
    void finishedNormalizingAroundViewController(NBLocationManagementController&, const Page& page) override;
};
