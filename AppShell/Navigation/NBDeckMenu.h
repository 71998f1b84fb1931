#pragma once

#include <memory>

class NBDeckViewController;
class NBiCloudController;

/// What the side-menu deck hands the menu it shows on its left: itself, and the root screen's
/// cloud-sync controller. The menu lives above the shell; the deck knows it only as this. Both are
/// held weakly by the menu. Main thread only.
class NBDeckMenu {
public:
    virtual ~NBDeckMenu() = default;
    virtual void setDeckViewController(std::weak_ptr<NBDeckViewController> deck) = 0;
    virtual void setICloudController(std::weak_ptr<NBiCloudController> controller) = 0;
};
