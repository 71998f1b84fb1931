#include "AppShell/Launch/NBNavigationAssembly.h"

#include "AppShell/Launch/NBComponentFactory.h"
#include "AppShell/Navigation/NBLocationBarTransitionViewController.h"
#include "AppShell/Navigation/NBLocationBarViewController.h"
#include "AppShell/Refresh/NBRefreshController.h"
#include "AppShell/Strips/NBStripViewController.h"

void NBNavigationAssembly::registerDefinitions()
{
    define<NBRefreshReloading, NBRefreshDelegate>(Scope::Singleton, "refreshController", &NBNavigationAssembly::refreshController);
    define(Scope::Singleton, "pageStripViewController", &NBNavigationAssembly::pageStripViewController);
    define(Scope::Singleton, "locationBarTransitionViewController", &NBNavigationAssembly::locationBarTransitionViewController);
    define(Scope::Singleton, "locationBarViewController", &NBNavigationAssembly::locationBarViewController);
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

std::shared_ptr<NBLocationBarTransitionViewController> NBNavigationAssembly::locationBarTransitionViewController()
{
    return make<NBLocationBarTransitionViewController>("locationBarTransitionViewController",
        [] { return NBLocationBarTransitionViewController::create(); });
}

std::shared_ptr<NBLocationBarViewController> NBNavigationAssembly::locationBarViewController()
{
    return make<NBLocationBarViewController>("locationBarViewController", [] { return NBLocationBarViewController::create(); });
}
