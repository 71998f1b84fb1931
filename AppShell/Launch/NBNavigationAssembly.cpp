#include "AppShell/Launch/NBNavigationAssembly.h"

#include "AppShell/Launch/NBComponentFactory.h"
#include "AppShell/Navigation/NBLocationBarTransitionViewController.h"
#include "AppShell/Navigation/NBLocationBarViewController.h"

void NBNavigationAssembly::registerDefinitions()
{
    define(Scope::Singleton, "locationBarTransitionViewController", &NBNavigationAssembly::locationBarTransitionViewController);
    define(Scope::Singleton, "locationBarViewController", &NBNavigationAssembly::locationBarViewController);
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
