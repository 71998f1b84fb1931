#include "AppShell/Launch/NBMainStoryboard.h"

#include "AppShell/Launch/NBComponentFactory.h"
#include "AppShell/Launch/NBControllerAssembly.h"
#include "AppShell/Launch/NBNavigationAssembly.h"
#include "AppShell/Launch/NBNecessaryEvilsAssembly.h"
#include "AppShell/Navigation/NBDeckViewController.h"
#include "AppShell/Navigation/NBNavigationViewController.h"
#include "AppShell/Navigation/NBRootViewController.h"
#include "AppShell/Refresh/NBRefreshController.h"
#include "AppShell/Services/NBiCloudController.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Storyboard.h"

namespace NBMainStoryboard {

namespace {

// The scene of the main navigation screen, embedded in the root screen.
constexpr const char* NavigationViewControllerIdentifier = "AppNavigationViewController";
constexpr const char* AdAndBrandingViewControllerIdentifier = "AdAndBrandingViewController";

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

// The ad-and-branding bar comes from the ads' library; a storyboard without the app's factory or
// without the ads installed gets a bare bar of the same black.
std::shared_ptr<plat::ViewController> makeAdAndBrandingScreen(plat::StoryboardSceneContext&)
{
    if (auto factory = NBComponentFactory::defaultFactory()) {
        if (auto bar = factory->assembly<NBNecessaryEvilsAssembly>().adAndBrandingViewController())
            return bar;
    }
    auto bare = plat::ViewController::create();
    bare->view()->setBackgroundColor(plat::Color::black());
    return bare;
}

// The main screen is the composition root's singleton; a storyboard without the app's factory
// (a test of the storyboard alone) gets a bare one.
std::shared_ptr<plat::ViewController> makeNavigationScreen(plat::StoryboardSceneContext&)
{
    if (auto factory = NBComponentFactory::defaultFactory())
        return factory->assembly<NBNavigationAssembly>().navigationViewController();
    return NBNavigationViewController::create();
}

// The side menu as the root of a navigation controller without a bar; a storyboard without the
// app's factory (a test of the storyboard alone) or without an installed menu gets a bare one.
std::shared_ptr<plat::ViewController> makeLeftNavigationController(plat::StoryboardSceneContext&)
{
    std::shared_ptr<plat::ViewController> menu;
    if (auto factory = NBComponentFactory::defaultFactory())
        menu = factory->assembly<NBNavigationAssembly>().menuViewController();
    auto navigation = plat::NavigationController::create(std::move(menu));
    navigation->setNavigationBarHidden(true);
    return navigation;
}

}

void registerStoryboard()
{
    plat::StoryboardDefinition main;
    main.initialScene = "Deck";
    main.scenes["Deck"] = { .make = [](plat::StoryboardSceneContext&) -> std::shared_ptr<plat::ViewController> { return NBDeckViewController::create(); } };
    main.scenes[NBDeckViewController::CenterViewControllerIdentifier] = {
        .make = makeRootScreen,
        .segues = { { .identifier = NBRootViewController::ToAppNavigationSegue,
                        .destination = NavigationViewControllerIdentifier,
                        .containerView = [](plat::ViewController& source) { return static_cast<NBRootViewController&>(source).navigationContainerView(); } },
            { .identifier = NBRootViewController::ToAdAndBrandingSegue,
                .destination = AdAndBrandingViewControllerIdentifier,
                .containerView = [](plat::ViewController& source) { return static_cast<NBRootViewController&>(source).adAndBrandingContainerView(); } } },
    };
    main.scenes[AdAndBrandingViewControllerIdentifier] = { .make = makeAdAndBrandingScreen };
    main.scenes[NavigationViewControllerIdentifier] = { .make = makeNavigationScreen };
    main.scenes[NBDeckViewController::LeftNavigationControllerIdentifier] = { .make = makeLeftNavigationController };
    plat::Storyboard::registerStoryboard(Name, std::move(main));
}

}
