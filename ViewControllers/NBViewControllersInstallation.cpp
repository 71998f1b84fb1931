#include "ViewControllers/NBViewControllersInstallation.h"

#include "AppShell/Launch/NBComponentFactory.h"
#include "AppShell/Launch/NBControllerAssembly.h"
#include "AppShell/Launch/NBDailyDetailsPagingViewControllerAssembly.h"
#include "AppShell/Launch/NBNavigationAssembly.h"
#include "AppShell/Launch/NBStripViewCellViewControllerAssembly.h"
#include "AppShell/Launch/NBViewControllerAssembly.h"
#include "AppShell/Strips/NBWeatherStripViewController.h"
#include "Locations/Search/NBSearchViewController.h"
#include "ViewControllers/ForecastCards/Bubbles/NBWeatherBubblesViewController.h"
#include "ViewControllers/ForecastCards/Daily/NBDailyForecastViewController.h"
#include "ViewControllers/ForecastCards/Landing/NBLandingScreenViewController.h"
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
                });
        });

    // The sun and moon card needs nothing beyond what every card gets.
    cards.setCardDefinition(NBWeatherStripViewController::SunAndMoon,
        [](NBStripViewCellViewControllerAssembly& a, const auto& location, const auto& resizeDelegate) {
            return a.abstractStripViewCellViewControllerWithResizeDelegate<NBSunAndMoonViewController>(resizeDelegate, location,
                "sunAndMoonViewControllerWithUserLocation");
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

    // The bubbles card opens the map overlay through the view-controller assembly, which makes none
    // until the maps join the app; its map bubble then opens nothing.
    cards.setCardDefinition(NBWeatherStripViewController::WeatherBubbles,
        [&factory](NBStripViewCellViewControllerAssembly& a, const auto& location, const auto& resizeDelegate) {
            return a.abstractStripViewCellViewControllerWithResizeDelegate<NBWeatherBubblesViewController>(resizeDelegate, location,
                "weatherBubblesViewControllerWithUserLocation", [&](NBWeatherBubblesViewController& card) {
                    card.setMapOverlayViewControllerFactory(factory.assemblyAs<NBViewControllerAssembly, NBMapOverlayViewControllerFactory>());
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
}
