#pragma once

#include "Platform/UI/DrawerController.h"

#include <memory>

/// The side-menu deck, the initial screen of the storyboard "Main": the side menu on the left, the
/// root screen in the centre. A 50 pt ledge of the centre stays in sight while the menu is open,
/// and a tap on it closes the menu. The centre can be dragged only while the menu is open, so the
/// menu is dragged shut but opened by its button alone.
///
/// When its view loads it takes "CenterViewController" and "DeckLeftNavigationController" from
/// the injecting storyboard "Main". Main thread only.
class NBDeckViewController final : public plat::DrawerController
    , public plat::DrawerControllerDelegate {
public:
    static constexpr const char* CenterViewControllerIdentifier = "CenterViewController";
    static constexpr const char* LeftNavigationControllerIdentifier = "DeckLeftNavigationController";
    static constexpr double Ledge = 50.0;

    static std::shared_ptr<NBDeckViewController> create();

    void viewDidLoad() override;
    /// The root screen's: the app stays in portrait.
    unsigned supportedInterfaceOrientations() const override;

    // plat::DrawerControllerDelegate
    void drawerDidOpen(plat::DrawerController&, bool animated) override;
    void drawerDidClose(plat::DrawerController&, bool animated) override;
};
