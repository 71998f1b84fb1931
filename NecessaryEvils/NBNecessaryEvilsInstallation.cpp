/*
 * Wires the tracking, advertising and branding objects into the component factory and composes the
 * app's launch from them. installNecessaryEvils registers one closure per object; when a closure
 * runs, it makes its object and hands over the collaborators, which it looks up through the
 * factory's assemblies. makeAppDelegate gives the start-up controller an installer that registers
 * the cards' definitions first and these second, and gives the first-launch flow a lookup through
 * which it reaches the tracker later.
 */
#include "NecessaryEvils/NBNecessaryEvilsInstallation.h"

#include "AppShell/Launch/NBAppDelegate.h"
#include "AppShell/Launch/NBComponentFactory.h"
#include "AppShell/Launch/NBControllerAssembly.h"
#include "AppShell/Launch/NBNavigationAssembly.h"
#include "AppShell/Launch/NBNecessaryEvilsAssembly.h"
#include "AppShell/Launch/NBStartupController.h"
#include "AppShell/Navigation/NBLocationBarViewController.h"
#include "Locations/NBUserLocationsController.h"
#include "NecessaryEvils/Ads/NBAdController.h"
#include "NecessaryEvils/Ads/NBAdScrollListenerDelegate.h"
#include "NecessaryEvils/Ads/NBPrecipioRevenueSharingController.h"
#include "NecessaryEvils/Branding/NBAdAndBrandingViewController.h"
#include "AppShell/Presentation/NBStackablePresentationController.h"
#include "NecessaryEvils/Tracking/NBAnalyticsController.h"
#include "NecessaryEvils/Tracking/NBAnalyticsScrollListenerDelegate.h"
#include "ViewControllers/NBViewControllersInstallation.h"

namespace {

// Shared by the two strip definitions at the end of installNecessaryEvils, which differ only in
// the seconds they pass: 2 for the weather strip, 0 for the page strip. Each call makes a new
// listener, while its two collaborators come from the assembly.
std::shared_ptr<NBScrollListenerControllerDelegate> makeAdScrollListener(NBComponentFactory& factory, int seconds)
{
    auto& evils = factory.assembly<NBNecessaryEvilsAssembly>();
    auto listener = NBAdScrollListenerDelegate::create(seconds);
    listener->setAdController(evils.adController());
    listener->setPrecipioRevenueSharingController(evils.precipioRevenueSharingController());
    return listener;
}

}

void installNecessaryEvils(NBComponentFactory& factory)
{
    auto& evils = factory.assembly<NBNecessaryEvilsAssembly>();
    // The factory outlives every definition it holds, so the definitions may keep it by reference.
    evils.setAnalyticsControllerDefinition([&factory] {
        // Creating the tracker already configures the platform's analytics client, so this closure
        // has an effect beyond the object it returns.
        auto tracker = NBAnalyticsController::create();
        tracker->setUserLocationsController(factory.assembly<NBControllerAssembly>().userLocationsController());
        return tracker;
    });
    evils.setAnalyticsScrollListenerDefinition([&factory] {
        auto listener = NBAnalyticsScrollListenerDelegate::create();
        // The listener calls methods that the concrete class adds to the reporting interface,
        // hence the cast. An analytics controller of another class would turn into null here, and
        // the listener would then report nothing.
        listener->setAnalyticsController(
            std::dynamic_pointer_cast<NBAnalyticsController>(factory.assembly<NBNecessaryEvilsAssembly>().analyticsController()));
        return listener;
    });
    evils.setAdControllerDefinition([&factory] {
        auto ads = NBAdController::create();
        ads->setUserlocationsController(factory.assembly<NBControllerAssembly>().userLocationsController());
        return ads;
    });
    evils.setPrecipioRevenueSharingDefinition([&factory] {
        auto sharing = NBPrecipioRevenueSharingController::create();
        // A provider instead of the controller itself: the location bar is looked up when the
        // provider is called, not when the sharing controller is made.
        sharing->setLocationBarViewControllerProvider(
            [&factory]() -> std::shared_ptr<plat::ViewController> { return factory.assembly<NBNavigationAssembly>().locationBarViewController(); });
        return sharing;
    });
    evils.setAdAndBrandingViewControllerDefinition([&factory] {
        auto bar = NBAdAndBrandingViewController::create();
        auto& evils = factory.assembly<NBNecessaryEvilsAssembly>();
        bar->setPresentationController(factory.assembly<NBNavigationAssembly>().presentationController());
        bar->setAdController(std::dynamic_pointer_cast<NBAdController>(evils.adController()));
        bar->setUserLocationsController(factory.assembly<NBControllerAssembly>().userLocationsController());
        bar->setGoogleAnalyticsController(evils.analyticsController());
        // Comes last, when the four collaborators set above are in place for it.
        bar->setup();
        return bar;
    });
    evils.setWeatherStripAdScrollListenerDefinition([&factory] { return makeAdScrollListener(factory, 2); });
    evils.setPageStripAdScrollListenerDefinition([&factory] { return makeAdScrollListener(factory, 0); });
}

std::shared_ptr<NBAppDelegate> makeAppDelegate()
{
    // The cards' definitions, then the tracker that reports them; the first-launch flow finds the
    // tracker once the graph is built.
    NBStartupController::ProductInstaller installProducts = [](NBComponentFactory& factory) {
        installViewControllers(factory);
        installNecessaryEvils(factory);
    };
    // This lambda is handed over before the start-up controller exists, so it looks for the
    // default factory at each call and answers null while there is none.
    auto installedTracker = []() -> std::shared_ptr<NBAnalyticsReporting> {
        auto factory = NBComponentFactory::defaultFactory();
        return factory ? factory->assembly<NBNecessaryEvilsAssembly>().analyticsController() : nullptr;
    };
    return NBAppDelegate::create(NBStartupController::create(firstLaunchExperienceMaker(installedTracker), std::move(installProducts)));
}
