#pragma once

#include "AppShell/Navigation/NBLocationManagementController.h"

#include <memory>

/// The alerts pager's data source: one alerts page per location, as the main screen's pages are,
/// and each page loads its alerts (stored ones at once, then a fetch when due) when it becomes the
/// active page or the strip has settled around it. It is its own location-management delegate.
/// Main thread only.
class NBAlertsViewControllerDataSource : public NBLocationManagementController
    , public NBLocationListManagementControllerDelegate {
public:
    using Page = NBLocationManagementController::Page;

    static std::shared_ptr<NBAlertsViewControllerDataSource> create();

    /// The page loads its data.
    void activateViewController(const Page& page);

    // NBStripViewControllerDelegate
    void willActivateViewController(NBStripViewController& strip, const Page& page) override;
    // NBLocationListManagementControllerDelegate
    void finishedNormalizingAroundViewController(NBLocationManagementController&, const Page& page) override;
};
