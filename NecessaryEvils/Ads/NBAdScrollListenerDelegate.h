#pragma once

#include "AppShell/Strips/NBScrollListenerControllerDelegate.h"
#include "Platform/Foundation/ObserverToken.h"

#include <memory>

class NBAdRequesting;
class NBPrecipioRevenueSharing;
namespace plat {
class Timer;
class ViewController;
}

/// Asks for a new ad when a drag of a strip has ended: `secondsToWaitBeforeAdCall` later (0: on
/// the next pass of the main run loop), with the revenue-share type and the first card on display
/// found when the drag ended. For a page strip those come from the card strip of its last
/// presented page; the pages of an overlay pager give type 1 and no card. A new drag or the app
/// going to the background cancels the pending request. The card is held weakly: one gone by the
/// time the timer fires is sent as none. Main thread only.
class NBAdScrollListenerDelegate final : public NBScrollListenerControllerDelegate
    , public std::enable_shared_from_this<NBAdScrollListenerDelegate> {
public:
    static std::shared_ptr<NBAdScrollListenerDelegate> create(int secondsToWaitBeforeAdCall);

    int secondsToWaitBeforeAdCall() const { return m_secondsToWaitBeforeAdCall; }
    void setSecondsToWaitBeforeAdCall(int seconds) { m_secondsToWaitBeforeAdCall = seconds; }

    const std::shared_ptr<NBAdRequesting>& adController() const { return m_adController; }
    void setAdController(std::shared_ptr<NBAdRequesting> controller) { m_adController = std::move(controller); }
    const std::shared_ptr<NBPrecipioRevenueSharing>& precipioRevenueSharingController() const { return m_revenueSharing; }
    void setPrecipioRevenueSharingController(std::shared_ptr<NBPrecipioRevenueSharing> controller) { m_revenueSharing = std::move(controller); }

    bool isRequestPending() const;
    std::shared_ptr<plat::ViewController> onScreenViewController() const { return m_onScreenViewController.lock(); }
    int precipioRevenueShareType() const { return m_precipioRevenueShareType; }

    /// The first card of the strip with at least 35 % of its height in view; none when none is.
    static std::shared_ptr<plat::ViewController> onScreenViewControllerInStripViewController(NBStripViewController& strip);

    // NBScrollListenerControllerDelegate
    unsigned implementedCalls() const override { return DragTo | EndDraggingAt; }
    void heardStripViewControllerDragTo(NBScrollListenerController&, NBStripViewController&, plat::Point offset) override;
    void heardStripViewControllerEndDraggingAt(NBScrollListenerController&, NBStripViewController& strip, plat::Point offset) override;

    /// What the timer does.
    void requestNewAd();
    void applicationWillEnterBackground() { invalidateTimer(); }
    void invalidateTimer();

private:
    explicit NBAdScrollListenerDelegate(int seconds)
        : m_secondsToWaitBeforeAdCall(seconds)
    {
    }

    int m_secondsToWaitBeforeAdCall { 0 };
    std::shared_ptr<NBAdRequesting> m_adController;
    std::shared_ptr<NBPrecipioRevenueSharing> m_revenueSharing;
    std::shared_ptr<plat::Timer> m_timer;
    std::weak_ptr<plat::ViewController> m_onScreenViewController;
    int m_precipioRevenueShareType { 1 }; // no minute-precipitation call to action
    plat::ObserverToken m_backgroundObservation;
};
