#pragma once

#include "AppShell/Presentation/NBPresentationControllerDelegate.h"

#include <memory>

class NBStripViewController;

/// The presenter's delegate's share in ads and analytics: a new ad and the overlay's screen view
/// when an overlay comes, a new ad for the page beneath when one goes. Subclasses run these
/// reactions first in each callback. Those reactions join with the ads and analytics; until then
/// this base reacts to nothing, and its host questions answer none.
class NBPresentationListenerController : public NBPresentationControllerDelegate {
public:
    /// The horizontal strip of location pages; none in the base.
    virtual std::shared_ptr<NBStripViewController> pageStripViewController() const { return nullptr; }

    std::shared_ptr<plat::ViewController> presentationControllerViewControllerToPresentWithin(NBPresentationController&) override
    {
        return nullptr;
    }
    std::shared_ptr<plat::ViewController> presentationControllerViewControllerToPresentWithinForHiddenLocationBar(NBPresentationController&) override
    {
        return nullptr;
    }
    void presentationControllerWillOverlayViewController(NBPresentationController&, const std::shared_ptr<NBPresentableViewController>&) override
    {
        // An ad request for the overlay and its screen view join with the ads and analytics.
    }
    void presentationControllerWillDismissViewController(NBPresentationController&, const std::shared_ptr<NBPresentableViewController>&) override
    {
        // An ad request for the location page beneath joins with the ads.
    }
};
