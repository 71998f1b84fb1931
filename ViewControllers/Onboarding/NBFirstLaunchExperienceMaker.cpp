/*
 * Returns a closure that builds a new first-launch flow per call, asking `analytics` for the
 * reporter at that moment and the default factory for a search screen only when the flow wants
 * one.
 */
#include "AppShell/Launch/NBComponentFactory.h"
#include "AppShell/Launch/NBViewControllerAssembly.h"
#include "Locations/Search/NBSearchViewController.h"
#include "ViewControllers/NBViewControllersInstallation.h"
#include "ViewControllers/Onboarding/NBFirstLaunchExperienceViewController.h"

NBStartupController::FirstLaunchExperienceMaker firstLaunchExperienceMaker(std::function<std::shared_ptr<NBAnalyticsReporting>()> analytics)
{
    return [analytics = std::move(analytics)](NBStartupController& startup) -> std::shared_ptr<plat::ViewController> {
        auto flow = NBFirstLaunchExperienceViewController::create();
        flow->setUserLocationsController(startup.userLocationsController());
        // Calling an empty std::function would throw, hence the test.
        flow->setGoogleAnalyticsController(analytics ? analytics() : nullptr);
        // `shared_from_this` needs `startup` to be owned by a shared_ptr already.
        flow->setDelegate(std::weak_ptr<NBFirstLaunchExperienceControllerDelegate>(startup.shared_from_this()));
        flow->setSearchScreenMaker([]() -> std::shared_ptr<NBSearchViewController> {
            auto factory = NBComponentFactory::defaultFactory();
            // On null the flow adds no search screen.
            return factory ? factory->assembly<NBViewControllerAssembly>().locationSearchViewController() : nullptr;
        });
        return flow;
    };
}
