#include "AppShell/Launch/NBNecessaryEvilsAssembly.h"

#include "AppShell/Launch/NBComponentFactory.h"
#include "AppShell/Strips/NBScrollListenerController.h"

void NBNecessaryEvilsAssembly::registerDefinitions()
{
    define(Scope::Singleton, "weatherStripViewControllerScrollListener", &NBNecessaryEvilsAssembly::weatherStripViewControllerScrollListener);
    define(Scope::PerRequest, "horizontalStripViewControllerScrollListener", &NBNecessaryEvilsAssembly::horizontalStripViewControllerScrollListener);
}

std::shared_ptr<NBScrollListenerController> NBNecessaryEvilsAssembly::weatherStripViewControllerScrollListener()
{
    return make<NBScrollListenerController>("weatherStripViewControllerScrollListener", [] { return NBScrollListenerController::create({}); });
}

std::shared_ptr<NBScrollListenerController> NBNecessaryEvilsAssembly::horizontalStripViewControllerScrollListener()
{
    return make<NBScrollListenerController>("horizontalStripViewControllerScrollListener", [] { return NBScrollListenerController::create({}); });
}
