#include "AppShell/Launch/NBMainStoryboard.h"

#include "AppShell/Launch/NBComponentFactory.h"
#include "AppShell/Launch/NBControllerAssembly.h"
#include "AppShell/Launch/NBNavigationAssembly.h"
#include "AppShell/Navigation/NBDeckViewController.h"
#include "AppShell/Navigation/NBRootViewController.h"
#include "AppShell/Refresh/NBRefreshController.h"
#include "AppShell/Services/NBiCloudController.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Storyboard.h"

namespace NBMainStoryboard {

namespace {

std::shared_ptr<plat::ViewController> makeRootScreen(plat::StoryboardSceneContext&)
{
    auto root = NBRootViewController::create();
    // The scene's cloud-sync controller gets the locations controller and the refresh coordinator
    // before it first reads the store.
    if (auto factory = NBComponentFactory::defaultFactory()) {
        auto userLocations = factory->assembly<NBControllerAssembly>().userLocationsController();
        auto refreshController = factory->assembly<NBNavigationAssembly>().refreshController();
        root->setICloudController(NBiCloudController::create(userLocations, refreshController));
    }
    return root;
}

}

void registerStoryboard()
{
    plat::StoryboardDefinition main;
    main.initialScene = "Deck";
    main.scenes["Deck"] = { .make = [](plat::StoryboardSceneContext&) -> std::shared_ptr<plat::ViewController> { return NBDeckViewController::create(); } };
    main.scenes[NBDeckViewController::CenterViewControllerIdentifier] = { .make = makeRootScreen };
    // The side menu becomes its root controller once it is part of the app.
    main.scenes[NBDeckViewController::LeftNavigationControllerIdentifier] = {
        .make = [](plat::StoryboardSceneContext&) -> std::shared_ptr<plat::ViewController> { return plat::NavigationController::create(); }
    };
    plat::Storyboard::registerStoryboard(Name, std::move(main));
}

}
