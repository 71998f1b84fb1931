#pragma once

#include "AppShell/Presentation/NBPresentationListenerController.h"

#include <memory>

/// The presenter's delegate on a tablet, which has no page strip to show overlays in: every
/// overlay, with or without the location bar, goes into the tablet's root container, over its
/// screens and its ad-and-branding bar. It keeps the listener's share (a new ad and the overlay's
/// screen view when one comes). The root container is held weakly: the window owns it. Main thread
/// only.
class NBTabletPresentationDelegate final : public NBPresentationListenerController {
public:
    static std::shared_ptr<NBTabletPresentationDelegate> create(std::weak_ptr<plat::ViewController> rootViewController);

    std::shared_ptr<plat::ViewController> rootViewController() const { return m_rootViewController.lock(); }

    // NBPresentationControllerDelegate
    std::shared_ptr<plat::ViewController> presentationControllerViewControllerToPresentWithin(NBPresentationController&) override
    {
        return rootViewController();
    }
    std::shared_ptr<plat::ViewController> presentationControllerViewControllerToPresentWithinForHiddenLocationBar(NBPresentationController&) override
    {
        return rootViewController();
    }

private:
    explicit NBTabletPresentationDelegate(std::weak_ptr<plat::ViewController> rootViewController)
        : m_rootViewController(std::move(rootViewController))
    {
    }

    std::weak_ptr<plat::ViewController> m_rootViewController;
};
