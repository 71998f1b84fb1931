#include "Animations/EasterEggs/NBEasterEggsInstallation.h"

#include "Animations/EasterEggs/NBEasterEggsController.h"
#include "Animations/EasterEggs/NBWeatherStripEasterEggScrollListenerDelegate.h"
#include "AppShell/Launch/NBComponentFactory.h"
#include "AppShell/Launch/NBControllerAssembly.h"
#include "AppShell/Launch/NBNavigationAssembly.h"
#include "AppShell/Launch/NBNecessaryEvilsAssembly.h"
#include "AppShell/Presentation/NBStackablePresentationController.h"
#include "Locations/NBUserLocationsController.h"

void installEasterEggs(NBComponentFactory& factory)
{
    // The factory outlives every definition it holds, so the definitions may keep it by reference.
    // The switchboard's class lives above the shell, so its two properties are filled here, with
    // the one component of each type, once it is registered.
    factory.assembly<NBControllerAssembly>().setEasterEggsControllerDefinition(
        [] {
            auto eggs = NBEasterEggsController::create();
            eggs->setEnabled(false);
            return eggs;
        },
        [&factory](NBEasterEggsSwitching& switchboard) {
            auto& eggs = static_cast<NBEasterEggsController&>(switchboard);
            eggs.setPresentationController(factory.assembly<NBNavigationAssembly>().presentationController());
            eggs.setUserLocationsController(factory.assembly<NBControllerAssembly>().userLocationsController());
        });
    factory.assembly<NBNecessaryEvilsAssembly>().setWeatherStripEasterEggScrollListenerDefinition([&factory] {
        auto listener = NBWeatherStripEasterEggScrollListenerDelegate::create();
        listener->setEasterEggsController(
            std::dynamic_pointer_cast<NBEasterEggsController>(factory.assembly<NBControllerAssembly>().easterEggsController()));
        return listener;
    });
}
