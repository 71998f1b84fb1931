/*
 * Builds the screens the shell asks for: a strip created in code, two search screens loaded from
 * one storyboard, and the tablet's settings form loaded from another. The strip and the search
 * screens go through `make` with the keys that `registerDefinitions` lists as per-request. Both
 * search screens share one loader and differ only in their delegate, which is built over the
 * controller assembly's user locations controller. The settings form uses neither `make` nor a
 * definition.
 */
#include "AppShell/Launch/NBViewControllerAssembly.h"

#include "AppShell/Launch/NBComponentFactory.h"
#include "AppShell/Launch/NBControllerAssembly.h"
#include "AppShell/Launch/NBPropertyInjectingStoryboard.h"
#include "AppShell/Strips/NBStripViewController.h"
#include "Locations/Search/NBLocationSearchController.h"
#include "Locations/Search/NBPinpointSearchController.h"
#include "Locations/Search/NBSearchViewController.h"
#include "Platform/UI/Storyboard.h"
#include "Platform/UI/ViewController.h"

namespace {

// The screen of the storyboard, its properties injected; none when the storyboard is missing.
std::shared_ptr<NBSearchViewController> searchScreenFromStoryboard()
{
    auto storyboard = NBPropertyInjectingStoryboard::storyboardWithName(NBSearchViewController::StoryboardName);
    return storyboard ? NBSearchViewController::fromStoryboard(*storyboard) : nullptr;
}

}

// Each key must match, letter for letter, the string its method passes to `make` below, so rename
// both together.
void NBViewControllerAssembly::registerDefinitions()
{
    define(Scope::PerRequest, "verticalStripViewController", &NBViewControllerAssembly::verticalStripViewController);
    define(Scope::PerRequest, "locationSearchViewController", &NBViewControllerAssembly::locationSearchViewController);
    define(Scope::PerRequest, "pinpointSearchViewController", &NBViewControllerAssembly::pinpointSearchViewController);
}

std::shared_ptr<NBStripViewController> NBViewControllerAssembly::verticalStripViewController()
{
    return make<NBStripViewController>("verticalStripViewController", [] { return NBStripViewController::create(); });
}

std::shared_ptr<NBSearchViewController> NBViewControllerAssembly::locationSearchViewController()
{
    return make<NBSearchViewController>("locationSearchViewController", [this]() -> std::shared_ptr<NBSearchViewController> {
        auto screen = searchScreenFromStoryboard();
        // With no storyboard there is no screen to attach to, so no delegate is created and the
        // caller receives null.
        if (screen)
            screen->setDelegate(NBLocationSearchController::create(collaborator<NBControllerAssembly>().userLocationsController()));
        return screen;
    });
}

std::shared_ptr<NBSearchViewController> NBViewControllerAssembly::pinpointSearchViewController()
{
    return make<NBSearchViewController>("pinpointSearchViewController", [this]() -> std::shared_ptr<NBSearchViewController> {
        auto screen = searchScreenFromStoryboard();
        if (screen)
            screen->setDelegate(NBPinpointSearchController::create(collaborator<NBControllerAssembly>().userLocationsController()));
        return screen;
    });
}

std::shared_ptr<plat::ViewController> NBViewControllerAssembly::settingsViewController()
{
    // Until the storyboard is registered the method answers null here, before the loader is asked
    // for it.
    if (!plat::Storyboard::isRegistered(TabletStoryboardName))
        return nullptr;
    auto storyboard = NBPropertyInjectingStoryboard::storyboardWithName(TabletStoryboardName);
    return storyboard ? storyboard->instantiateViewController(SettingsSceneIdentifier) : nullptr;
}
