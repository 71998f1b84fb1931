#pragma once

#include "AppShell/Presentation/NBAdRequesting.h"
#include "Platform/Foundation/Date.h"

#include <memory>

class NBUserLocationsController;
namespace plat {
class AdClient;
}

/// The one ad scheduler. It configures the ad client once (its address, account and fixed pairs
/// come from the settings) and lets a request go out only when the previous ad has been answered
/// and more than 2 s have passed since it was asked for, or when more than 10 s have passed; a
/// throttled request is dropped. Each request carries the targeting of the GPS location (else
/// the active one) and the screen on display, then the revenue-share type. When the user does not
/// let the app report usage, the client sends nothing. Main thread only.
class NBAdController final : public NBAdRequesting {
public:
    static constexpr double MinimumSecondsAfterAnswer = 2.0;
    static constexpr double MaximumSecondsWaitingForAnswer = 10.0;

    static std::shared_ptr<NBAdController> create();

    bool received() const { return m_received; }
    /// The bar sets it when the client reports an ad delivered or failed.
    void setReceived(bool received) { m_received = received; }
    plat::Date lastAdCall() const { return m_lastAdCall; }
    const std::shared_ptr<plat::AdClient>& adManager() const { return m_adManager; }

    const std::shared_ptr<NBUserLocationsController>& userlocationsController() const { return m_userLocationsController; }
    void setUserlocationsController(std::shared_ptr<NBUserLocationsController> controller) { m_userLocationsController = std::move(controller); }

    void getNewAdWithPrecipioRevenueShareType(int type, const std::shared_ptr<plat::ViewController>& onScreenViewController) override;
    void getNewAd() { getNewAdWithPrecipioRevenueShareType(NoPrecipioCallToAction, nullptr); }

private:
    NBAdController();

    bool m_received { true };
    plat::Date m_lastAdCall { plat::Date::distantPast() };
    std::shared_ptr<plat::AdClient> m_adManager;
    std::shared_ptr<NBUserLocationsController> m_userLocationsController;
};
