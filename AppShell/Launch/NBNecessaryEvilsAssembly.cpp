#include "AppShell/Launch/NBNecessaryEvilsAssembly.h"

#include "AppShell/Launch/NBComponentFactory.h"
#include "AppShell/Presentation/NBAnalyticsReporting.h"
#include "AppShell/Strips/NBScrollListenerController.h"

void NBNecessaryEvilsAssembly::registerDefinitions()
{
    define(Scope::Singleton, "weatherStripViewControllerScrollListener", &NBNecessaryEvilsAssembly::weatherStripViewControllerScrollListener);
    define(Scope::PerRequest, "horizontalStripViewControllerScrollListener", &NBNecessaryEvilsAssembly::horizontalStripViewControllerScrollListener);
    define(Scope::Singleton, "analyticsController", &NBNecessaryEvilsAssembly::analyticsController);
}

std::shared_ptr<NBScrollListenerController> NBNecessaryEvilsAssembly::weatherStripViewControllerScrollListener()
{
    return make<NBScrollListenerController>("weatherStripViewControllerScrollListener", [this] {
        NBScrollListenerController::Listeners listeners;
        if (auto analytics = analyticsScrollListenerDelegate())
            listeners.push_back(std::move(analytics));
        return NBScrollListenerController::create(std::move(listeners));
    });
}

std::shared_ptr<NBScrollListenerController> NBNecessaryEvilsAssembly::horizontalStripViewControllerScrollListener()
{
    return make<NBScrollListenerController>("horizontalStripViewControllerScrollListener", [] { return NBScrollListenerController::create({}); });
}

std::shared_ptr<NBAnalyticsReporting> NBNecessaryEvilsAssembly::analyticsController()
{
    return make<NBAnalyticsReporting>("analyticsController", [this]() -> std::shared_ptr<NBAnalyticsReporting> {
        return m_analyticsControllerDefinition ? m_analyticsControllerDefinition() : nullptr;
    });
}

std::shared_ptr<NBScrollListenerControllerDelegate> NBNecessaryEvilsAssembly::analyticsScrollListenerDelegate()
{
    return make<NBScrollListenerControllerDelegate>("analyticsScrollListenerDelegate", [this]() -> std::shared_ptr<NBScrollListenerControllerDelegate> {
        return m_analyticsScrollListenerDefinition ? m_analyticsScrollListenerDefinition() : nullptr;
    });
}
