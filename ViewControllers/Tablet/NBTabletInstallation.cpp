/*
 * Hands the factory's assemblies the closures that build the tablet's screens, then maps
 * storyboard scene identifiers to those same assemblies. The closures fetch their collaborators
 * from the factory when they run, not when they are installed, so the definitions can refer to
 * each other. A scene's make closure goes back through an assembly getter, so a screen opened from
 * the storyboard is wired like one asked of the assembly directly. The closures capture the
 * factory, or an assembly inside it, by reference, so they are usable only while it lives.
 */
#include "ViewControllers/Tablet/NBTabletInstallation.h"

#include "AppShell/Launch/NBComponentFactory.h"
#include "AppShell/Launch/NBControllerAssembly.h"
#include "AppShell/Launch/NBNavigationAssembly.h"
#include "AppShell/Launch/NBNecessaryEvilsAssembly.h"
#include "AppShell/Launch/NBStripViewCellViewControllerAssembly.h"
#include "AppShell/Launch/NBViewControllerAssembly.h"
#include "AppShell/Navigation/NBLocationLookupViewController.h"
#include "AppShell/Refresh/NBRefreshController.h"
#include "Locations/LocationList/NBLocationListViewController.h"
#include "ViewControllers/Tablet/NBAnimationTransitionController.h"
#include "ViewControllers/Tablet/NBDailyGraphViewController.h"
#include "ViewControllers/Tablet/NBEmptyMockupViewController.h"
#include "ViewControllers/Tablet/NBHalfDayDetailsView.h"
#include "ViewControllers/Tablet/NBHourlyForecastGraphViewController.h"
#include "ViewControllers/Tablet/NBNavigationButtonsViewController.h"
#include "ViewControllers/Tablet/NBNavigationContainerViewController.h"
#include "ViewControllers/Tablet/NBNavigationController.h"
#include "ViewControllers/Tablet/NBNowViewController.h"
#include "ViewControllers/Tablet/NBSwipeViewController.h"
#include "AppShell/Strips/NBStripViewController.h"
#include "Locations/Search/NBSearchViewController.h"

#include "Platform/UI/Storyboard.h"

void installTabletViewControllers(NBComponentFactory& factory)
{
    // Registered ahead of the definitions, so the half-day panel's nib is already known when the
    // first daily graph is built.
    NBHalfDayDetailsView::registerNib();
    // Each screen that fetches on its own tells the refresh coordinator how its fetches end from
    // its making, its first load too, as a phone's card does: a failure is warned about and
    // retried rather than left until the timer's tick.
    auto refreshDelegate = [&factory] { return std::static_pointer_cast<NBRefreshDelegate>(factory.assembly<NBNavigationAssembly>().refreshController()); };
    // The getter is captured by value. Its copy holds just the reference to the factory, so it
    // stays valid after this function returns, and the refresh controller is looked up each time a
    // bar is made.
    factory.assembly<NBNavigationAssembly>().setNavigationButtonsDefinition([refreshDelegate] {
        auto bar = NBNavigationButtonsViewController::create();
        bar->setRefreshDelegate(refreshDelegate());
        return bar;
    });
    // A getter rather than the controller itself: each definition calls it while building its
    // screen, so installing the definitions does not ask for the locations controller.
    auto locations = [&factory] { return factory.assembly<NBControllerAssembly>().userLocationsController(); };
    // Designated initializers must keep the order in which the struct declares its fields, here
    // and in the screen definitions below; a new entry has to go in at its declared place.
    factory.assembly<NBNavigationAssembly>().setTabletNavigationDefinitions({
        .navigationController = [locations, &factory] {
            auto navigation = NBNavigationController::create();
            navigation->setUserLocationsController(locations());
            // The animator is asked of the assembly, not created here, so the definition next to
            // this one decides which animator the navigation controller gets.
            navigation->setIpadAnimationController(factory.assembly<NBNavigationAssembly>().animationController());
            return navigation;
        },
        .animationController = [] { return NBAnimationTransitionController::create(); },
    });
    // The graphs need just the two getters. The placeholder, the now screen and the swipe screen
    // also take parts from other assemblies, so their closures capture the factory as well.
    factory.assembly<NBViewControllerAssembly>().setTabletScreenDefinitions({
        .hourlyForecastGraph = [locations, refreshDelegate] {
            auto screen = NBHourlyForecastGraphViewController::create();
            screen->setUserLocationsController(locations());
            // Each graph makes a lookup controller of its own with the tablet setting, whereas the
            // now screen takes the one that the navigation assembly supplies.
            screen->setLocationLookupViewController(NBLocationLookupViewController::create(locations(), NBLocationLookupViewController::Setting::TabletScreen));
            screen->setRefreshDelegate(refreshDelegate());
            return screen;
        },
        .dailyGraph = [locations, refreshDelegate] {
            auto screen = NBDailyGraphViewController::create();
            screen->setUserLocationsController(locations());
            screen->setLocationLookupViewController(NBLocationLookupViewController::create(locations(), NBLocationLookupViewController::Setting::TabletScreen));
            screen->setRefreshDelegate(refreshDelegate());
            return screen;
        },
        .emptyMockup = [locations, &factory] {
            auto screen = NBEmptyMockupViewController::create();
            screen->setUserLocationsController(locations());
            // The root container uses the same getter for its list, so both follow whatever
            // definition the navigation assembly holds for it.
            screen->setLocationListViewController(factory.assembly<NBNavigationAssembly>().locationListViewController());
            return screen;
        },
        .now = [locations, refreshDelegate, &factory] {
            auto screen = NBNowViewController::create();
            screen->setUserLocationsController(locations());
            screen->setRefreshDelegate(refreshDelegate());
            // The assembly is passed under its factory interface: the now screen can ask for strip
            // controllers later without depending on the assembly's own type.
            screen->setPrecipioStripViewControllerFactory(factory.assemblyAs<NBViewControllerAssembly, NBPrecipioStripViewControllerFactory>());
            screen->setLocationLookupViewController(factory.assembly<NBNavigationAssembly>().tabletLocationLookupViewController());
            return screen;
        },
        .swipe = [locations, &factory] {
            auto swipe = NBSwipeViewController::create();
            auto strip = NBStripViewController::create();
            // The direction is set before the strip is handed over, so the swipe screen receives
            // it already horizontal.
            strip->setLayoutDirectionType(NBStripViewController::LayoutDirectionHorizontal);
            swipe->setHorizontalStripViewController(strip);
            swipe->setUserLocationsController(locations());
            // Strip cells and map overlays are passed as factories, not as finished controllers,
            // so this definition builds neither.
            swipe->setStripViewCellViewControllerFactory(factory.assemblyAs<NBStripViewCellViewControllerAssembly, NBStripViewCellViewControllerFactory>());
            swipe->setMapOverlayViewControllerFactory(factory.assemblyAs<NBViewControllerAssembly, NBMapOverlayViewControllerFactory>());
            return swipe;
        },
    });
    // Building a container also asks for the button bar, which comes from the definition set at
    // the top of this function. That definition must therefore be in place before the first
    // container is requested.
    factory.assembly<NBNavigationAssembly>().setNavigationContainerDefinition([locations, &factory] {
        auto& navigation = factory.assembly<NBNavigationAssembly>();
        auto container = NBNavigationContainerViewController::create();
        container->setLocationListViewController(navigation.locationListViewController());
        container->setNavigationButtonsViewController(navigation.navigationButtonsViewController());
        container->setBackgroundImageView(navigation.backgroundImageView());
        container->setBlurredBackgroundImageView(navigation.blurredBackgroundImageView());
        container->setUserLocationsController(locations());
        container->setDebugController(factory.assembly<NBControllerAssembly>().debugController());
        container->setMapOverlayViewControllerFactory(factory.assemblyAs<NBViewControllerAssembly, NBMapOverlayViewControllerFactory>());
        // The search screen is passed as a maker: the assembly is asked for one whenever the
        // container calls it, not while the container is being built.
        container->setLocationSearchViewControllerMaker([&factory] { return factory.assembly<NBViewControllerAssembly>().locationSearchViewController(); });
        return container;
    });
}

namespace {
// Each of these names is used twice below, as the destination of an embedding segue and as the key
// of the scene it leads to. The two uses must match, or the segue finds no scene.
constexpr const char* TabletNavigationControllerIdentifier = "NBNavigationController";
constexpr const char* TabletAdAndBrandingIdentifier = "NBAdAndBrandingViewController";
}

// Scenes are assigned by key, so an entry already present under the same identifier is replaced,
// and so is the initial scene. The make closures run when a scene is instantiated; the definitions
// they reach must be installed by then.
void addTabletGraphScenes(plat::StoryboardDefinition& storyboard, NBComponentFactory& factory)
{
    // Captured by reference in several closures below, so the factory must keep this assembly in
    // place as long as the storyboard is used. The closures that capture the factory look their
    // assembly up on each call instead.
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
    // The root container, the initial scene, with the swipe navigation (rooted on the now screen)
    // and the ad-and-branding bar embedded.
    storyboard.initialScene = NBNavigationContainerViewController::StoryboardIdentifier;
    // The container is the source of both segues. Each names the scene to embed and a function
    // that picks, from the container, the view to embed it in.
    storyboard.scenes[NBNavigationContainerViewController::StoryboardIdentifier] = {
        .make = [&factory](plat::StoryboardSceneContext&) -> std::shared_ptr<plat::ViewController> {
            return factory.assembly<NBNavigationAssembly>().navigationContainerViewController();
        },
        .segues = { { .identifier = NBNavigationContainerViewController::ToNavigationControllerSegue,
                        .destination = TabletNavigationControllerIdentifier,
                        .containerView = [](plat::ViewController& source) {
                            // The cast is unchecked. It relies on this scene's own make closure
                            // yielding the navigation container, so a change to what that closure
                            // returns must be matched in both segues.
                            return static_cast<NBNavigationContainerViewController&>(source).navigationContainerView();
                        } },
            { .identifier = NBNavigationContainerViewController::ToAdAndBrandingSegue,
                .destination = TabletAdAndBrandingIdentifier,
                .containerView = [](plat::ViewController& source) {
                    return static_cast<NBNavigationContainerViewController&>(source).adAndBrandingContainerView();
                } } },
    };
    storyboard.scenes[TabletNavigationControllerIdentifier] = {
        .make = [&factory](plat::StoryboardSceneContext& context) -> std::shared_ptr<plat::ViewController> {
            auto navigation = factory.assembly<NBNavigationAssembly>().navigationController();
            // Without a navigation controller the scene yields null and no now screen is
            // instantiated. The lambda's explicit return type is needed because null and the
            // controller are returned from the same body.
            if (!navigation)
                return nullptr;
            // The root is instantiated through the storyboard context, so it is made by the now
            // scene registered at the end of this function. If that yields nothing, the navigation
            // controller is still returned, with its stack untouched.
            if (auto root = context.instantiate(NBNowViewController::StoryboardIdentifier))
                navigation->setViewControllers({ root }, false);
            return navigation;
        }
    };
    // The bar comes from the ads' library; without it installed, a bare bar of the same black.
    storyboard.scenes[TabletAdAndBrandingIdentifier] = {
        .make = [&factory](plat::StoryboardSceneContext&) -> std::shared_ptr<plat::ViewController> {
            if (auto bar = factory.assembly<NBNecessaryEvilsAssembly>().adAndBrandingViewController())
                return bar;
            auto bare = plat::ViewController::create();
            bare->view()->setBackgroundColor(plat::Color::black());
            return bare;
        }
    };
    // The swipe navigation's root.
    storyboard.scenes[NBNowViewController::StoryboardIdentifier] = {
        .make = [&screens](plat::StoryboardSceneContext&) -> std::shared_ptr<plat::ViewController> { return screens.nowViewController(); }
    };
}
