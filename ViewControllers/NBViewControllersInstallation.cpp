#include "ViewControllers/NBViewControllersInstallation.h"

#include "AppShell/Launch/NBAlertsPagingViewControllerAssembly.h"
#include "AppShell/Launch/NBComponentFactory.h"
#include "AppShell/Launch/NBControllerAssembly.h"
#include "AppShell/Launch/NBDailyDetailsPagingViewControllerAssembly.h"
#include "AppShell/Launch/NBLFSPagingViewControllerAssembly.h"
#include "AppShell/Launch/NBNavigationAssembly.h"
#include "AppShell/Launch/NBNecessaryEvilsAssembly.h"
#include "AppShell/Launch/NBStripViewCellViewControllerAssembly.h"
#include "AppShell/Launch/NBViewControllerAssembly.h"
#include "AppShell/Services/NBiCloudController.h"
#include "AppShell/Presentation/NBAnalyticsReporting.h"
#include "AppShell/Presentation/NBGenericPagingViewController.h"
#include "AppShell/Presentation/NBStackablePresentationController.h"
#include "AppShell/Refresh/NBPullToRefreshGestureHandler.h"
#include "AppShell/Refresh/NBRefreshController.h"
#include "Animations/EasterEggs/NBEasterEggsInstallation.h"
#include "Animations/NBDumbAnimationViewController.h"
#include "Animations/NBSpriteKitAnimationViewController.h"
#include "AppShell/Strips/NBScrollListenerController.h"
#include "AppShell/Strips/NBStripViewController.h"
#include "AppShell/Strips/NBWeatherStripViewController.h"
#include "Locations/NBUserLocationsController.h"
#include "Locations/Search/NBSearchViewController.h"
#include "Platform/UI/Storyboard.h"
#include "UIToolkit/NBSystemUtilities.h"
#include "ViewControllers/ForecastCards/Alerts/NBAlertsPagingViewControllerFactory.h"
#include "ViewControllers/ForecastCards/Alerts/NBExpandableAlertView.h"
#include "ViewControllers/ForecastCards/Bubbles/NBWeatherBubblesViewController.h"
#include "ViewControllers/ForecastCards/Daily/NBDailyForecastAnalytics.h"
#include "ViewControllers/ForecastCards/Daily/NBDailyForecastViewController.h"
#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsAnalytics.h"
#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsDataSource.h"
#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsPagingViewController.h"
#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsViewControllerFactory.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastAnalytics.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastViewController.h"
#include "ViewControllers/ForecastCards/Landing/NBLandingScreenViewController.h"
#include "ViewControllers/ForecastCards/LookingAhead/NBLFSPagingViewConrollerFactory.h"
#include "ViewControllers/ForecastCards/LookingAhead/NBLookingAheadViewController.h"
#include "ViewControllers/ForecastCards/Map/NBMapViewController.h"
#include "ViewControllers/ForecastCards/Precipio/NBPrecipioAnalytics.h"
#include "ViewControllers/ForecastCards/Precipio/NBPrecipioStripViewController.h"
#include "ViewControllers/ForecastCards/SunAndMoon/NBSunAndMoonViewController.h"
#include "ViewControllers/MapOverlay/NBMapOverlayViewController.h"
#include "ViewControllers/Menu/NBDebugController.h"
#include "ViewControllers/Menu/NBMenuViewController.h"
#include "ViewControllers/Tablet/NBSettingsViewController.h"
#include "ViewControllers/Tablet/NBTabletInstallation.h"

namespace {

// The app's one tracker, under the interface a card or overlay reports through; none in a graph
// without analytics. The tracker's class lives above this library.
template<class Interface>
std::shared_ptr<Interface> installedAnalytics(NBComponentFactory& factory)
{
    return std::dynamic_pointer_cast<Interface>(factory.assembly<NBNecessaryEvilsAssembly>().analyticsController());
}

// The app's one cloud-sync controller, which attaches itself to the locations controller: the
// phone's root screen makes it, a tablet launch makes its own. None before either is up.
std::shared_ptr<NBiCloudController> installedICloudController(NBComponentFactory& factory)
{
    return std::dynamic_pointer_cast<NBiCloudController>(factory.assembly<NBControllerAssembly>().userLocationsController()->iCloudController());
}

}

void installViewControllers(NBComponentFactory& factory)
{
    // The one animation view behind the pages: plain day and night colours on devices too old
    // for the animated scene, the scene everywhere else.
    factory.assembly<NBNavigationAssembly>().setAnimationViewControllerDefinition([]() -> std::shared_ptr<NBAnimationViewController> {
        const bool tooOld = (NBSystemUtilities::iPhone() && NBSystemUtilities::isOlderThanVersion(4))
            || (NBSystemUtilities::iPad() && NBSystemUtilities::isOlderThanVersion(2))
            || (NBSystemUtilities::iPod() && NBSystemUtilities::isOlderThanVersion(4));
        if (tooOld)
            return NBDumbAnimationViewController::create();
        return NBSpriteKitAnimationViewController::create();
    });
    // The easter eggs, switched off.
    installEasterEggs(factory);

    // Each card kind sets its definition on the card assembly here as its class joins the app.
    auto& cards = factory.assembly<NBStripViewCellViewControllerAssembly>();

    // The landing card opens the minute overlay and the daily details through their factories.
    // The factory outlives every definition it holds, so the definition may keep it by reference.
    cards.setCardDefinition(NBWeatherStripViewController::LandingScreen,
        [&factory](NBStripViewCellViewControllerAssembly& a, const auto& location, const auto& resizeDelegate) {
            return a.abstractStripViewCellViewControllerWithResizeDelegate<NBLandingScreenViewController>(resizeDelegate, location,
                "landingScreenViewControllerWithUserLocation", [&](NBLandingScreenViewController& card) {
                    card.setPrecipioStripViewControllerFactory(factory.assemblyAs<NBViewControllerAssembly, NBPrecipioStripViewControllerFactory>());
                    card.setDailyDetailsPagingViewControllerFactory(
                        factory.assemblyAs<NBDailyDetailsPagingViewControllerAssembly, NBDailyDetailsPagingViewControllerFactory>());
                    card.setAlertsPagingViewControllerFactory(
                        factory.assemblyAs<NBAlertsPagingViewControllerAssembly, NBGenericPagingViewControllerFactory>());
                });
        });

    // The sun and moon card needs nothing beyond what every card gets.
    cards.setCardDefinition(NBWeatherStripViewController::SunAndMoon,
        [](NBStripViewCellViewControllerAssembly& a, const auto& location, const auto& resizeDelegate) {
            return a.abstractStripViewCellViewControllerWithResizeDelegate<NBSunAndMoonViewController>(resizeDelegate, location,
                "sunAndMoonViewControllerWithUserLocation");
        });

    // The looking-ahead card opens the looking-ahead pager through its factory.
    cards.setCardDefinition(NBWeatherStripViewController::LookingAhead,
        [&factory](NBStripViewCellViewControllerAssembly& a, const auto& location, const auto& resizeDelegate) {
            return a.abstractStripViewCellViewControllerWithResizeDelegate<NBLookingAheadViewController>(resizeDelegate, location,
                "lookingAheadViewControllerWithUserLocation", [&](NBLookingAheadViewController& card) {
                    card.setLfsPagingViewControllerFactory(
                        factory.assemblyAs<NBLFSPagingViewControllerAssembly, NBGenericPagingViewControllerFactory>());
                });
        });

    // The daily card opens the daily details through their factory, as the landing card does, and
    // reports its day-count picker.
    cards.setCardDefinition(NBWeatherStripViewController::DailyForecast,
        [&factory](NBStripViewCellViewControllerAssembly& a, const auto& location, const auto& resizeDelegate) {
            return a.abstractStripViewCellViewControllerWithResizeDelegate<NBDailyForecastViewController>(resizeDelegate, location,
                "dailyForecastViewControllerWithUserLocation", [&](NBDailyForecastViewController& card) {
                    card.setDailyDetailsPagingViewControllerFactory(
                        factory.assemblyAs<NBDailyDetailsPagingViewControllerAssembly, NBDailyDetailsPagingViewControllerFactory>());
                    card.setGoogleAnalyticsController(installedAnalytics<NBDailyForecastAnalytics>(factory));
                });
        });

    // The hourly card's zoom slider is left to devices fast enough for its glides: not on an
    // iPhone before the 4th hardware generation nor on an iPad before the 2nd. It reports the hour
    // the user settles on.
    cards.setCardDefinition(NBWeatherStripViewController::HourlyForecast,
        [&factory](NBStripViewCellViewControllerAssembly& a, const auto& location, const auto& resizeDelegate) {
            return a.abstractStripViewCellViewControllerWithResizeDelegate<NBHourlyForecastViewController>(resizeDelegate, location,
                "hourlyForecastViewControllerWithUserLocation", [&](NBHourlyForecastViewController& card) {
                    bool older = (NBSystemUtilities::iPhone() && NBSystemUtilities::isOlderThanVersion(4))
                        || (NBSystemUtilities::iPad() && NBSystemUtilities::isOlderThanVersion(2));
                    card.setGraphSliderEnabled(!older);
                    card.setGoogleAnalyticsController(installedAnalytics<NBHourlyForecastAnalytics>(factory));
                });
        });

    // The bubbles card opens the radar overlay screen through the view-controller assembly.
    cards.setCardDefinition(NBWeatherStripViewController::WeatherBubbles,
        [&factory](NBStripViewCellViewControllerAssembly& a, const auto& location, const auto& resizeDelegate) {
            return a.abstractStripViewCellViewControllerWithResizeDelegate<NBWeatherBubblesViewController>(resizeDelegate, location,
                "weatherBubblesViewControllerWithUserLocation", [&](NBWeatherBubblesViewController& card) {
                    card.setMapOverlayViewControllerFactory(factory.assemblyAs<NBViewControllerAssembly, NBMapOverlayViewControllerFactory>());
                });
        });

    // The map card opens the radar overlay screen through the view-controller assembly, as the
    // bubbles card's map bubble does.
    cards.setCardDefinition(NBWeatherStripViewController::Map,
        [&factory](NBStripViewCellViewControllerAssembly& a, const auto& location, const auto& resizeDelegate) {
            return a.abstractStripViewCellViewControllerWithResizeDelegate<NBMapViewController>(resizeDelegate, location,
                "mapViewControllerWithUserLocation", [&](NBMapViewController& card) {
                    card.setMapOverlayViewControllerFactory(factory.assemblyAs<NBViewControllerAssembly, NBMapOverlayViewControllerFactory>());
                });
        });

    // The minute overlay, made per opening: the refresh coordinator as its refresh delegate, the
    // locations controller for following the GPS location, the main screen's pull-to-refresh
    // handler for its downward drag, the address search from the same assembly, the tracker for
    // its pages and its wheel.
    factory.assembly<NBViewControllerAssembly>().setPrecipioStripDefinition([&factory](NBViewControllerAssembly& screens, const auto& location) {
        auto overlay = NBPrecipioStripViewController::create(location, factory.assembly<NBNavigationAssembly>().refreshController());
        overlay->setUserLocationsController(factory.assembly<NBControllerAssembly>().userLocationsController());
        overlay->setPullToRefreshGestureHandler(factory.assembly<NBNavigationAssembly>().pullToRefreshGestureHandler());
        overlay->setSearchScreenFactory([&screens] { return screens.pinpointSearchViewController(); });
        overlay->setAnalytics(installedAnalytics<NBPrecipioAnalytics>(factory));
        return overlay;
    });

    // The radar overlay screen, made per opening: the refresh coordinator as its refresh delegate,
    // the locations controller and the location bar it moves as it switches locations, and the
    // city search for the location list's add tile.
    factory.assembly<NBViewControllerAssembly>().setMapOverlayDefinition([&factory](NBViewControllerAssembly& screens, const auto& location) {
        auto& navigation = factory.assembly<NBNavigationAssembly>();
        auto screen = NBMapOverlayViewController::create(location);
        screen->setRefreshDelegate(std::static_pointer_cast<NBRefreshDelegate>(navigation.refreshController()));
        screen->setUserLocationsController(factory.assembly<NBControllerAssembly>().userLocationsController());
        screen->setLocationBarViewController(navigation.locationBarViewController());
        screen->setSearchScreenFactory([&screens] { return screens.locationSearchViewController(); });
        return screen;
    });

    // The daily details, made per opening: a new horizontal strip and data source over the user's
    // locations, moving the location bar and the scene's locations as it pages, with pages that
    // refresh through the refresh coordinator, and the main screen's pull-to-refresh handler; the
    // pages report their screen views (the pager's is the presenter's listener's).
    factory.assembly<NBDailyDetailsPagingViewControllerAssembly>().setDailyDetailsPagingDefinition(
        [&factory](NBDailyDetailsPagingViewControllerAssembly&, const auto& location, const auto& model) {
            auto& navigation = factory.assembly<NBNavigationAssembly>();
            auto strip = NBStripViewController::create();
            strip->setLayoutDirectionType(NBStripViewController::LayoutDirectionHorizontal);
            auto dataSource = NBDailyDetailsDataSource::create();
            dataSource->setUserLocationsController(factory.assembly<NBControllerAssembly>().userLocationsController());
            dataSource->setLocationBarTransitionViewController(navigation.locationBarTransitionViewController());
            dataSource->setScrollListenerController(factory.assembly<NBNecessaryEvilsAssembly>().horizontalStripViewControllerScrollListener());
            dataSource->setOpaqueLocationSearchScreen(true);
            dataSource->setPresentationController(navigation.presentationController());
            dataSource->setLocationSearchMaker(navigation.locationSearchMaker());
            dataSource->setAnimationViewController(navigation.animationViewController());
            auto analytics = installedAnalytics<NBDailyDetailsAnalytics>(factory);
            dataSource->setPageFactory(std::make_shared<NBDailyDetailsViewControllerFactory>(navigation.refreshController(), analytics));
            auto pager = NBDailyDetailsPagingViewController::create(std::move(strip), std::move(dataSource), location,
                model ? std::optional(*model) : std::nullopt);
            pager->setPullToRefreshGestureHandler(navigation.pullToRefreshGestureHandler());
            return pager;
        });
    // The per-location overlay pagers take the app's refresh coordinator, strip scroll listener,
    // locations, the main screen's scene and pull-to-refresh handler at each opening.
    auto pagerParts = [&factory] {
        auto& navigation = factory.assembly<NBNavigationAssembly>();
        return NBOverlayPagerParts {
            .refreshDelegate = std::static_pointer_cast<NBRefreshDelegate>(navigation.refreshController()),
            .scrollListenerController = factory.assembly<NBNecessaryEvilsAssembly>().horizontalStripViewControllerScrollListener(),
            .userLocationsController = factory.assembly<NBControllerAssembly>().userLocationsController(),
            .animationViewController = navigation.animationViewController(),
            .pullToRefreshGestureHandler = navigation.pullToRefreshGestureHandler(),
            .presentationController = navigation.presentationController(),
            .locationSearchMaker = navigation.locationSearchMaker(),
        };
    };

    // The alerts overlay, opened by the main screen's banner and by push notifications; the main
    // screen loads the banner from its nib.
    NBExpandableAlertView::registerNib();
    auto alertsPagers = NBAlertsPagingViewControllerFactory::create(pagerParts);
    factory.assembly<NBAlertsPagingViewControllerAssembly>().setPagerDefinition(
        [alertsPagers](const auto& location) { return alertsPagers->genericPagingViewControllerWithUserLocation(location); });

    // The looking-ahead overlay, opened by the looking-ahead card.
    auto lookingAheadPagers = NBLFSPagingViewConrollerFactory::create(pagerParts);
    factory.assembly<NBLFSPagingViewControllerAssembly>().setPagerDefinition(
        [lookingAheadPagers](const auto& location) { return lookingAheadPagers->genericPagingViewControllerWithUserLocation(location); });

    // The debug controller, made per request: the main screen's animation view (its weather cycle),
    // a cache controller, the locations controller and the refresh coordinator.
    factory.assembly<NBControllerAssembly>().setDebugControllerDefinition([&factory](NBControllerAssembly& controllers) {
        auto debug = NBDebugController::create(factory.assembly<NBNavigationAssembly>().animationViewController(), controllers.cacheController());
        debug->setUserLocationsController(controllers.userLocationsController());
        debug->setRefreshController(factory.assembly<NBNavigationAssembly>().refreshController());
        return std::static_pointer_cast<NBDebugEnabling>(debug);
    });

    // The side menu, made for the deck's left navigation controller: the refresh coordinator
    // redraws after a unit change, the locations controller names the location whose sky it shows,
    // the presenter serves its actions and its share, the tracker hears its screen view and its
    // buttons, and the debug controller runs its hidden section.
    factory.assembly<NBNavigationAssembly>().setMenuDefinition([&factory](NBNavigationAssembly& navigation) {
        auto menu = NBMenuViewController::create();
        menu->setRefreshController(std::static_pointer_cast<NBRefreshReloading>(navigation.refreshController()));
        menu->setUserLocationsController(factory.assembly<NBControllerAssembly>().userLocationsController());
        menu->setPresentationController(navigation.presentationController());
        menu->setGoogleAnalyticsController(installedAnalytics<NBAnalyticsReporting>(factory));
        menu->setDebugController(factory.assembly<NBControllerAssembly>().debugController());
        return std::static_pointer_cast<plat::ViewController>(menu);
    });

    // The tablet's button bar, graphs and placeholder.
    installTabletViewControllers(factory);

    // The tablet storyboard: the settings form, given the refresh coordinator, the tracker for its
    // tour and the app's cloud sync; and the tablet screens' scenes.
    plat::StoryboardDefinition tablet;
    tablet.scenes[NBSettingsViewController::StoryboardIdentifier] = {
        .make = [&factory](plat::StoryboardSceneContext&) -> std::shared_ptr<plat::ViewController> {
            auto settings = NBSettingsViewController::create();
            settings->setRefreshController(std::static_pointer_cast<NBRefreshReloading>(factory.assembly<NBNavigationAssembly>().refreshController()));
            settings->setGoogleAnalyticsController(installedAnalytics<NBAnalyticsReporting>(factory));
            settings->setICloudController(installedICloudController(factory));
            return settings;
        }
    };
    addTabletGraphScenes(tablet, factory);
    plat::Storyboard::registerStoryboard(NBViewControllerAssembly::TabletStoryboardName, std::move(tablet));
}
