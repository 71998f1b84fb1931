#include "ViewControllers/NBViewControllersInstallation.h"

#include "AppShell/Launch/NBComponentFactory.h"
#include "AppShell/Launch/NBStripViewCellViewControllerAssembly.h"
#include "AppShell/Strips/NBWeatherStripViewController.h"
#include "ViewControllers/ForecastCards/SunAndMoon/NBSunAndMoonViewController.h"

void installViewControllers(NBComponentFactory& factory)
{
    // Each card kind sets its definition on the card assembly here as its class joins the app.
    (void)factory.assembly<NBStripViewCellViewControllerAssembly>();

    // The sun and moon card needs nothing beyond what every card gets.
    factory.assembly<NBStripViewCellViewControllerAssembly>().setCardDefinition(NBWeatherStripViewController::SunAndMoon,
        [](NBStripViewCellViewControllerAssembly& a, const auto& location, const auto& resizeDelegate) {
            return a.abstractStripViewCellViewControllerWithResizeDelegate<NBSunAndMoonViewController>(resizeDelegate, location,
                "sunAndMoonViewControllerWithUserLocation");
        });
}
