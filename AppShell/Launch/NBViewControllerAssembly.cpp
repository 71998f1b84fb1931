#include "AppShell/Launch/NBViewControllerAssembly.h"

#include "AppShell/Launch/NBComponentFactory.h"
#include "AppShell/Strips/NBStripViewController.h"

void NBViewControllerAssembly::registerDefinitions()
{
    define(Scope::PerRequest, "verticalStripViewController", &NBViewControllerAssembly::verticalStripViewController);
}

std::shared_ptr<NBStripViewController> NBViewControllerAssembly::verticalStripViewController()
{
    return make<NBStripViewController>("verticalStripViewController", [] { return NBStripViewController::create(); });
}
