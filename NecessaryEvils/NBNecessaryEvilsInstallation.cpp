#include "NecessaryEvils/NBNecessaryEvilsInstallation.h"

#include "AppShell/Launch/NBComponentFactory.h"
#include "AppShell/Launch/NBControllerAssembly.h"
#include "AppShell/Launch/NBNecessaryEvilsAssembly.h"
#include "Locations/NBUserLocationsController.h"
#include "NecessaryEvils/Tracking/NBAnalyticsController.h"
#include "NecessaryEvils/Tracking/NBAnalyticsScrollListenerDelegate.h"

void installNecessaryEvils(NBComponentFactory& factory)
{
    auto& evils = factory.assembly<NBNecessaryEvilsAssembly>();
    // The factory outlives every definition it holds, so the definitions may keep it by reference.
    evils.setAnalyticsControllerDefinition([&factory] {
        auto tracker = NBAnalyticsController::create();
        tracker->setUserLocationsController(factory.assembly<NBControllerAssembly>().userLocationsController());
        return tracker;
    });
    evils.setAnalyticsScrollListenerDefinition([&factory] {
        auto listener = NBAnalyticsScrollListenerDelegate::create();
        listener->setAnalyticsController(
            std::dynamic_pointer_cast<NBAnalyticsController>(factory.assembly<NBNecessaryEvilsAssembly>().analyticsController()));
        return listener;
    });
}
