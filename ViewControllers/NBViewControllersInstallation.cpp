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
#include "AppShell/Presentation/NBGenericPagingViewController.h"
#include "AppShell/Presentation/NBStackablePresentationController.h"
#include "AppShell/Refresh/NBRefreshController.h"
#include "AppShell/Refresh/NBPullToRefreshGestureHandler.h"
#include "AppShell/Strips/NBScrollListenerController.h"
#include "AppShell/Strips/NBWeatherStripViewController.h"
#include "Locations/NBUserLocationsController.h"
#include "Locations/Search/NBSearchViewController.h"
#include "ViewControllers/ForecastCards/Alerts/NBAlertsPagingViewControllerFactory.h"
#include "ViewControllers/ForecastCards/Alerts/NBExpandableAlertView.h"
#include "ViewControllers/ForecastCards/Daily/NBDailyForecastViewController.h"
#include "ViewControllers/ForecastCards/Landing/NBLandingScreenViewController.h"
#include "ViewControllers/ForecastCards/LookingAhead/NBLFSPagingViewConrollerFactory.h"
#include "ViewControllers/ForecastCards/LookingAhead/NBLookingAheadViewController.h"
#include "ViewControllers/ForecastCards/Precipio/NBPrecipioStripViewController.h"
#include "ViewControllers/ForecastCards/SunAndMoon/NBSunAndMoonViewController.h"

void installViewControllers(NBComponentFactory& factory)
{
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

    // The daily card opens the daily details through their factory, as the landing card does.
    cards.setCardDefinition(NBWeatherStripViewController::DailyForecast,
        [&factory](NBStripViewCellViewControllerAssembly& a, const auto& location, const auto& resizeDelegate) {
            return a.abstractStripViewCellViewControllerWithResizeDelegate<NBDailyForecastViewController>(resizeDelegate, location,
                "dailyForecastViewControllerWithUserLocation", [&](NBDailyForecastViewController& card) {
                    card.setDailyDetailsPagingViewControllerFactory(
                        factory.assemblyAs<NBDailyDetailsPagingViewControllerAssembly, NBDailyDetailsPagingViewControllerFactory>());
                });
        });

    // The minute overlay, made per opening: the refresh coordinator as its refresh delegate, the
    // locations controller for following the GPS location, the address search from the same
    // assembly. No analytics until the app has them.
    factory.assembly<NBViewControllerAssembly>().setPrecipioStripDefinition([&factory](NBViewControllerAssembly& screens, const auto& location) {
        auto overlay = NBPrecipioStripViewController::create(location, factory.assembly<NBNavigationAssembly>().refreshController());
        overlay->setUserLocationsController(factory.assembly<NBControllerAssembly>().userLocationsController());
        overlay->setSearchScreenFactory([&screens] { return screens.pinpointSearchViewController(); });
        return overlay;
    });

    // The per-location overlay pagers take the app's refresh coordinator, strip scroll listener,
    // locations and pull-to-refresh handler at each opening. No scene until the app has one.
    auto pagerParts = [&factory] {
        auto& navigation = factory.assembly<NBNavigationAssembly>();
        return NBOverlayPagerParts {
            .refreshDelegate = std::static_pointer_cast<NBRefreshDelegate>(navigation.refreshController()),
            .scrollListenerController = factory.assembly<NBNecessaryEvilsAssembly>().horizontalStripViewControllerScrollListener(),
            .userLocationsController = factory.assembly<NBControllerAssembly>().userLocationsController(),
            .animationViewController = nullptr,
            .pullToRefreshGestureHandler = navigation.pullToRefreshGestureHandler(),
            .presentationController = navigation.presentationController(),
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
}
