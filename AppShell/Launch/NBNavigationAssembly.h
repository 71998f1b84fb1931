#pragma once

#include "AppShell/Launch/NBAssembly.h"

#include <memory>

class NBRefreshController;
class NBStripViewController;

/// The main screen and what hangs off it: the page strip and its data source, the location bar, the
/// location list, the presentation and refresh controllers, the animation view and the side menu.
///
/// Its other definitions arrive with the classes they build; until then a factory call answers none.
class NBNavigationAssembly final : public NBAssembly {
public:
    const char* name() const override { return "NBNavigationAssembly"; }

    /// Singleton: the one refresh coordinator. Also bound as the refresh delegate of whatever
    /// shows weather data and as the cloud-sync controller's `NBRefreshReloading`.
    std::shared_ptr<NBRefreshController> refreshController();

    /// Singleton: the horizontal, paging strip of location pages. Its data source and delegate
    /// join with the page strip's data source.
    std::shared_ptr<NBStripViewController> pageStripViewController();

private:
    void registerDefinitions() override;
};
