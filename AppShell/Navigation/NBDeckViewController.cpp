/*
 * Fills the side-menu deck from the main storyboard once its view loads, and lets the menu be
 * dragged only while it is open. The root screen is made first, because the menu is then given
 * that screen's cloud-sync controller. The drawer's open and close callbacks come back to the deck
 * itself and switch the panning mode.
 */
#include "AppShell/Navigation/NBDeckViewController.h"

#include "AppShell/Launch/NBMainStoryboard.h"
#include "AppShell/Launch/NBPropertyInjectingStoryboard.h"
#include "AppShell/Navigation/NBDeckMenu.h"
#include "AppShell/Navigation/NBRootViewController.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Storyboard.h"

std::shared_ptr<NBDeckViewController> NBDeckViewController::create()
{
    auto deck = std::make_shared<NBDeckViewController>();
    deck->setLeftSize(Ledge);
    deck->setPanningMode(plat::DrawerPanningMode::None);
    // The deck is its own delegate. This takes a shared pointer to it, which does not exist yet
    // inside a constructor.
    deck->setDelegate(deck);
    return deck;
}

void NBDeckViewController::viewDidLoad()
{
    DrawerController::viewDidLoad();
    auto storyboard = NBPropertyInjectingStoryboard::storyboardWithName(NBMainStoryboard::Name);
    auto root = storyboard->instantiateViewController(CenterViewControllerIdentifier);
    // A centre screen of another class is still shown; it just isn't handed the deck.
    if (auto rootScreen = std::dynamic_pointer_cast<NBRootViewController>(root))
        rootScreen->setDeckViewController(std::static_pointer_cast<NBDeckViewController>(shared_from_this()));
    setCenterController(root);
    // The side menu, the left side's top controller, is handed the deck and the root screen's
    // cloud-sync controller.
    auto left = storyboard->instantiateViewController(LeftNavigationControllerIdentifier);
    if (auto navigation = std::dynamic_pointer_cast<plat::NavigationController>(left); navigation && navigation->topViewController()) {
        if (auto menu = std::dynamic_pointer_cast<NBDeckMenu>(navigation->topViewController())) {
            menu->setDeckViewController(std::static_pointer_cast<NBDeckViewController>(shared_from_this()));
            auto rootScreen = std::dynamic_pointer_cast<NBRootViewController>(root);
            // The menu gets a null controller when the centre isn't the root screen class, so it
            // has to cope with none.
            menu->setICloudController(rootScreen ? rootScreen->iCloudController() : nullptr);
        }
    }
    setLeftController(left);
}

unsigned NBDeckViewController::supportedInterfaceOrientations() const
{
    auto center = centerController();
    return center ? center->supportedInterfaceOrientations() : DrawerController::supportedInterfaceOrientations();
}

void NBDeckViewController::drawerDidOpen(plat::DrawerController&, bool)
{
    // Full-view panning lets a drag shut the menu; `drawerDidClose` takes it away again.
    setPanningMode(plat::DrawerPanningMode::FullView);
}

void NBDeckViewController::drawerDidClose(plat::DrawerController&, bool)
{
    setPanningMode(plat::DrawerPanningMode::None);
}
