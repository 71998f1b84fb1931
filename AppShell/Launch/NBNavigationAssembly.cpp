#include "AppShell/Launch/NBNavigationAssembly.h"

#include "AppShell/Launch/NBComponentFactory.h"
#include "AppShell/Refresh/NBRefreshController.h"
#include "AppShell/Strips/NBStripViewController.h"

void NBNavigationAssembly::registerDefinitions()
{
    define<NBRefreshReloading, NBRefreshDelegate>(Scope::Singleton, "refreshController", &NBNavigationAssembly::refreshController);
    define(Scope::Singleton, "pageStripViewController", &NBNavigationAssembly::pageStripViewController);
}

std::shared_ptr<NBRefreshController> NBNavigationAssembly::refreshController()
{
    return make<NBRefreshController>("refreshController", [] { return NBRefreshController::create(); });
}

std::shared_ptr<NBStripViewController> NBNavigationAssembly::pageStripViewController()
{
    return make<NBStripViewController>("pageStripViewController", [] { return NBStripViewController::create(); },
        [](NBStripViewController& strip) { strip.setLayoutDirectionType(NBStripViewController::LayoutDirectionHorizontal); });
}
