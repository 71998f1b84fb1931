#pragma once

#include "AppShell/Presentation/NBPresentationListenerController.h"

#include <memory>

class NBTabletOverlayHostViewController;

/// The presenter's delegate on a tablet, which has no page strip and no location bar: an overlay
/// that hides the bar (it brings its own veil and close button, as the data partner's attribution
/// does) goes straight into the tablet's root container; any other goes into the overlay host
/// (`NBTabletOverlayHostViewController`), which lays the backdrop and the close button that the
/// phone's faded pages and bar give it. Either way the overlay lies over the screens and the
/// ad-and-branding bar. The host joins the root container, over everything it shows, when an
/// overlay first asks for it, and comes to the front with each overlay asked for; its backdrop
/// goes when the last overlay in it starts to leave. Its close button shows only while the top
/// overlay is in it: one that comes over it into the root container has a close button of its own.
/// It keeps the listener's share (a new ad and the overlay's screen view when one comes). The root
/// container is held weakly: the window owns it. Main thread only.
class NBTabletPresentationDelegate final : public NBPresentationListenerController {
public:
    static std::shared_ptr<NBTabletPresentationDelegate> create(std::weak_ptr<plat::ViewController> rootViewController);
    ~NBTabletPresentationDelegate() override;

    std::shared_ptr<plat::ViewController> rootViewController() const { return m_rootViewController.lock(); }

    // NBPresentationControllerDelegate
    std::shared_ptr<plat::ViewController> presentationControllerViewControllerToPresentWithin(NBPresentationController&) override;
    std::shared_ptr<plat::ViewController> presentationControllerViewControllerToPresentWithinForHiddenLocationBar(NBPresentationController&) override
    {
        return rootViewController();
    }
    void presentationControllerWillOverlayViewController(NBPresentationController&, const std::shared_ptr<NBPresentableViewController>&) override;
    void presentationControllerWillDismissViewController(NBPresentationController&, const std::shared_ptr<NBPresentableViewController>&) override;

private:
    explicit NBTabletPresentationDelegate(std::weak_ptr<plat::ViewController> rootViewController);
    bool isInOverlayHost(const std::shared_ptr<NBPresentableViewController>& overlay) const;

    std::weak_ptr<plat::ViewController> m_rootViewController;
    std::shared_ptr<NBTabletOverlayHostViewController> m_overlayHost;
};
