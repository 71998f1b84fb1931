#include "ViewControllers/Tablet/NBTabletInstallation.h"

#include "AppShell/Launch/NBComponentFactory.h"
#include "AppShell/Launch/NBControllerAssembly.h"
#include "AppShell/Launch/NBNavigationAssembly.h"
#include "AppShell/Launch/NBViewControllerAssembly.h"
#include "Locations/LocationList/NBLocationListViewController.h"
#include "ViewControllers/Tablet/NBAnimationTransitionController.h"
#include "ViewControllers/Tablet/NBDailyGraphViewController.h"
#include "ViewControllers/Tablet/NBEmptyMockupViewController.h"
#include "ViewControllers/Tablet/NBHalfDayDetailsView.h"
#include "ViewControllers/Tablet/NBHourlyForecastGraphViewController.h"
#include "ViewControllers/Tablet/NBNavigationButtonsViewController.h"
#include "ViewControllers/Tablet/NBNavigationController.h"
#include "ViewControllers/Tablet/NBNowViewController.h"

#include "Platform/UI/Storyboard.h"

void installTabletViewControllers(NBComponentFactory& factory)
{
    NBHalfDayDetailsView::registerNib();
    factory.assembly<NBNavigationAssembly>().setNavigationButtonsDefinition([] { return NBNavigationButtonsViewController::create(); });
    auto locations = [&factory] { return factory.assembly<NBControllerAssembly>().userLocationsController(); };
    factory.assembly<NBNavigationAssembly>().setTabletNavigationDefinitions({
        .navigationController = [locations, &factory] {
            auto navigation = NBNavigationController::create();
            navigation->setUserLocationsController(locations());
            navigation->setIpadAnimationController(factory.assembly<NBNavigationAssembly>().animationController());
            return navigation;
        },
        .animationController = [] { return NBAnimationTransitionController::create(); },
    });
    factory.assembly<NBViewControllerAssembly>().setTabletScreenDefinitions({
        .hourlyForecastGraph = [locations] {
            auto screen = NBHourlyForecastGraphViewController::create();
            screen->setUserLocationsController(locations());
            return screen;
        },
        .dailyGraph = [locations] {
            auto screen = NBDailyGraphViewController::create();
            screen->setUserLocationsController(locations());
            return screen;
        },
        .emptyMockup = [locations, &factory] {
            auto screen = NBEmptyMockupViewController::create();
            screen->setUserLocationsController(locations());
            screen->setLocationListViewController(factory.assembly<NBNavigationAssembly>().locationListViewController());
            return screen;
        },
        .now = [locations, &factory] {
            auto screen = NBNowViewController::create();
            screen->setUserLocationsController(locations());
            screen->setPrecipioStripViewControllerFactory(factory.assemblyAs<NBViewControllerAssembly, NBPrecipioStripViewControllerFactory>());
            return screen;
        },
    });
}

void addTabletGraphScenes(plat::StoryboardDefinition& storyboard, NBComponentFactory& factory)
{
    auto& screens = factory.assembly<NBViewControllerAssembly>();
    storyboard.scenes[NBHourlyForecastGraphViewController::StoryboardIdentifier] = {
        .make = [&screens](plat::StoryboardSceneContext&) -> std::shared_ptr<plat::ViewController> { return screens.hourlyForecastGraphViewController(); }
    };
    storyboard.scenes[NBDailyGraphViewController::StoryboardIdentifier] = {
        .make = [&screens](plat::StoryboardSceneContext&) -> std::shared_ptr<plat::ViewController> { return screens.dailyGraphViewController(); }
    };
    storyboard.scenes[NBEmptyMockupViewController::StoryboardIdentifier] = {
        .make = [&screens](plat::StoryboardSceneContext&) -> std::shared_ptr<plat::ViewController> { return screens.emptyMockupViewController(); }
    };
    // The swipe navigation's root.
    storyboard.scenes[NBNowViewController::StoryboardIdentifier] = {
        .make = [&screens](plat::StoryboardSceneContext&) -> std::shared_ptr<plat::ViewController> { return screens.nowViewController(); }
    };
}
