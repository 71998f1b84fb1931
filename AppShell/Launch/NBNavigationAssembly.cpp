#include "AppShell/Launch/NBNavigationAssembly.h"

#include "AppShell/Launch/NBComponentFactory.h"
#include "AppShell/Refresh/NBRefreshController.h"

void NBNavigationAssembly::registerDefinitions()
{
    define<NBRefreshReloading, NBRefreshDelegate>(Scope::Singleton, "refreshController", &NBNavigationAssembly::refreshController);
}

std::shared_ptr<NBRefreshController> NBNavigationAssembly::refreshController()
{
    return make<NBRefreshController>("refreshController", [] { return NBRefreshController::create(); });
}
