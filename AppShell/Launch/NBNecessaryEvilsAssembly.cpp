/*
 * Supplies the ad, analytics and branding objects without depending on their classes. Other
 * libraries install definitions through the setters, and each method here runs the matching
 * definition when asked, giving null if there is none. The two scroll listener controllers gather
 * the listeners that exist at that moment into a fan-out. Definitions therefore have to be
 * installed before the objects that use them are built.
 */
#include "AppShell/Launch/NBNecessaryEvilsAssembly.h"

#include "AppShell/Launch/NBComponentFactory.h"
#include "AppShell/Presentation/NBAdRequesting.h"
#include "AppShell/Presentation/NBAnalyticsReporting.h"
#include "Platform/UI/ViewController.h"
#include "AppShell/Strips/NBScrollListenerController.h"

void NBNecessaryEvilsAssembly::registerDefinitions()
{
    define(Scope::Singleton, "weatherStripViewControllerScrollListener", &NBNecessaryEvilsAssembly::weatherStripViewControllerScrollListener);
    // The only per-request entry: each page strip gets its own fan-out, while the card strips
    // share the singleton above.
    define(Scope::PerRequest, "horizontalStripViewControllerScrollListener", &NBNecessaryEvilsAssembly::horizontalStripViewControllerScrollListener);
    define(Scope::Singleton, "analyticsController", &NBNecessaryEvilsAssembly::analyticsController);
    define(Scope::Singleton, "adController", &NBNecessaryEvilsAssembly::adController);
    define(Scope::Singleton, "precipioRevenueSharingController", &NBNecessaryEvilsAssembly::precipioRevenueSharingController);
}

// The listener list is fixed when the controller is created, so a definition installed afterwards
// does not join the shared fan-out.
std::shared_ptr<NBScrollListenerController> NBNecessaryEvilsAssembly::weatherStripViewControllerScrollListener()
{
    return make<NBScrollListenerController>("weatherStripViewControllerScrollListener", [this] {
        // Push order is the listeners' order. With ads and the easter egg installed but no
        // analytics, the list holds two entries, ads first; with nothing installed the controller
        // is still created, over an empty list.
        NBScrollListenerController::Listeners listeners;
        if (auto ads = weatherStripAdScrollListenerDelegate())
            listeners.push_back(std::move(ads));
        if (auto analytics = analyticsScrollListenerDelegate())
            listeners.push_back(std::move(analytics));
        if (auto easterEgg = weatherStripEasterEggScrollListenerDelegate())
            listeners.push_back(std::move(easterEgg));
        return NBScrollListenerController::create(std::move(listeners));
    });
}

// The result is a controller even without ads, so the page strip's data source receives an object
// with no listeners, not null.
std::shared_ptr<NBScrollListenerController> NBNecessaryEvilsAssembly::horizontalStripViewControllerScrollListener()
{
    return make<NBScrollListenerController>("horizontalStripViewControllerScrollListener", [this] {
        NBScrollListenerController::Listeners listeners;
        if (auto ads = pageStripAdScrollListenerDelegate())
            listeners.push_back(std::move(ads));
        return NBScrollListenerController::create(std::move(listeners));
    });
}

std::shared_ptr<NBAnalyticsReporting> NBNecessaryEvilsAssembly::analyticsController()
{
    return make<NBAnalyticsReporting>("analyticsController", [this]() -> std::shared_ptr<NBAnalyticsReporting> {
        // The test is needed because calling an empty `std::function` throws
        // `std::bad_function_call`; the same guard stands in the methods below that run a
        // definition.
        return m_analyticsControllerDefinition ? m_analyticsControllerDefinition() : nullptr;
    });
}

std::shared_ptr<NBScrollListenerControllerDelegate> NBNecessaryEvilsAssembly::analyticsScrollListenerDelegate()
{
    return make<NBScrollListenerControllerDelegate>("analyticsScrollListenerDelegate", [this]() -> std::shared_ptr<NBScrollListenerControllerDelegate> {
        return m_analyticsScrollListenerDefinition ? m_analyticsScrollListenerDefinition() : nullptr;
    });
}

std::shared_ptr<NBAdRequesting> NBNecessaryEvilsAssembly::adController()
{
    return make<NBAdRequesting>("adController", [this]() -> std::shared_ptr<NBAdRequesting> {
        return m_adControllerDefinition ? m_adControllerDefinition() : nullptr;
    });
}

// Null here means that no revenue-sharing definition is installed, so a holder must allow for
// having no decision to consult.
std::shared_ptr<NBPrecipioRevenueSharing> NBNecessaryEvilsAssembly::precipioRevenueSharingController()
{
    return make<NBPrecipioRevenueSharing>("precipioRevenueSharingController", [this]() -> std::shared_ptr<NBPrecipioRevenueSharing> {
        return m_revenueSharingDefinition ? m_revenueSharingDefinition() : nullptr;
    });
}

std::shared_ptr<NBScrollListenerControllerDelegate> NBNecessaryEvilsAssembly::weatherStripAdScrollListenerDelegate()
{
    return make<NBScrollListenerControllerDelegate>("weatherStripAdScrollListenerDelegate", [this]() -> std::shared_ptr<NBScrollListenerControllerDelegate> {
        return m_weatherStripAdListenerDefinition ? m_weatherStripAdListenerDefinition() : nullptr;
    });
}

// Kept separate from the card strips' ad listener, with its own definition, because the two react
// at different times after a drag.
std::shared_ptr<NBScrollListenerControllerDelegate> NBNecessaryEvilsAssembly::pageStripAdScrollListenerDelegate()
{
    return make<NBScrollListenerControllerDelegate>("pageStripAdScrollListenerDelegate", [this]() -> std::shared_ptr<NBScrollListenerControllerDelegate> {
        return m_pageStripAdListenerDefinition ? m_pageStripAdListenerDefinition() : nullptr;
    });
}

std::shared_ptr<NBScrollListenerControllerDelegate> NBNecessaryEvilsAssembly::weatherStripEasterEggScrollListenerDelegate()
{
    return make<NBScrollListenerControllerDelegate>("weatherStripEasterEggScrollListenerDelegate",
        [this]() -> std::shared_ptr<NBScrollListenerControllerDelegate> {
            return m_weatherStripEasterEggListenerDefinition ? m_weatherStripEasterEggListenerDefinition() : nullptr;
        });
}

// A null result is expected: the storyboard's ad-and-branding scene then falls back to a bare
// black bar, so the root screen's embed segue still has a destination.
std::shared_ptr<plat::ViewController> NBNecessaryEvilsAssembly::adAndBrandingViewController()
{
    return make<plat::ViewController>("adAndBrandingViewController", [this]() -> std::shared_ptr<plat::ViewController> {
        return m_adAndBrandingDefinition ? m_adAndBrandingDefinition() : nullptr;
    });
}
