#pragma once

#include "AppShell/Presentation/NBPresentationControllerDelegate.h"

#include <memory>

class NBAdRequesting;
class NBAnalyticsReporting;
class NBPrecipioRevenueSharing;
class NBStripViewController;

/// The presenter's delegate's share in ads and analytics: a new ad and the overlay's screen view
/// when an overlay comes (revenue-share type 6 for the minute-precipitation overlay, else 1; the
/// overlay as the screen on display), and a new ad for the location page beneath when one goes
/// (its card strip's type, no screen). Subclasses run these reactions first in each callback;
/// its host questions answer none. Without an ad scheduler or a tracker (tests that do not look
/// at them) that part of a reaction is skipped. Main thread only.
class NBPresentationListenerController : public NBPresentationControllerDelegate {
public:
    /// The horizontal strip of location pages; none in the base.
    virtual std::shared_ptr<NBStripViewController> pageStripViewController() const { return nullptr; }

    // Filled by type.
    const std::shared_ptr<NBAdRequesting>& adController() const { return m_adController; }
    void setAdController(std::shared_ptr<NBAdRequesting> controller) { m_adController = std::move(controller); }
    const std::shared_ptr<NBPrecipioRevenueSharing>& precipioRevenueSharingController() const { return m_precipioRevenueSharingController; }
    void setPrecipioRevenueSharingController(std::shared_ptr<NBPrecipioRevenueSharing> controller)
    {
        m_precipioRevenueSharingController = std::move(controller);
    }
    const std::shared_ptr<NBAnalyticsReporting>& googleAnalyticsController() const { return m_googleAnalyticsController; }
    void setGoogleAnalyticsController(std::shared_ptr<NBAnalyticsReporting> controller) { m_googleAnalyticsController = std::move(controller); }

    std::shared_ptr<plat::ViewController> presentationControllerViewControllerToPresentWithin(NBPresentationController&) override
    {
        return nullptr;
    }
    std::shared_ptr<plat::ViewController> presentationControllerViewControllerToPresentWithinForHiddenLocationBar(NBPresentationController&) override
    {
        return nullptr;
    }
    void presentationControllerWillOverlayViewController(NBPresentationController&, const std::shared_ptr<NBPresentableViewController>& overlay) override;
    void presentationControllerWillDismissViewController(NBPresentationController&, const std::shared_ptr<NBPresentableViewController>& overlay) override;

private:
    std::shared_ptr<NBAdRequesting> m_adController;
    std::shared_ptr<NBPrecipioRevenueSharing> m_precipioRevenueSharingController;
    std::shared_ptr<NBAnalyticsReporting> m_googleAnalyticsController;
};
