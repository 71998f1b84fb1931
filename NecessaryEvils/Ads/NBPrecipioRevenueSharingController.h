#pragma once

#include "AppShell/Presentation/NBAdRequesting.h"

#include <functional>
#include <memory>

namespace plat {
class ViewController;
}

/// Decides the minute-precipitation revenue-share type of a location page from its card strip:
/// 1 without a landing card offering the product or with its minute-precipitation button out of
/// sight (under the location bar counts as out of sight), 2 when the button shows an all-dry
/// forecast, 3 when it shows precipitation. Main thread only.
class NBPrecipioRevenueSharingController final : public NBPrecipioRevenueSharing {
public:
    static std::shared_ptr<NBPrecipioRevenueSharingController> create();

    /// The main screen's location bar; weak. The composition root hands a way to find it
    /// instead, asked at each use: the bar's screen is built after this controller.
    std::shared_ptr<plat::ViewController> locationBarViewController() const;
    void setLocationBarViewController(std::weak_ptr<plat::ViewController> controller) { m_locationBarViewController = std::move(controller); }
    void setLocationBarViewControllerProvider(std::function<std::shared_ptr<plat::ViewController>()> provider)
    {
        m_locationBarProvider = std::move(provider);
    }

    int determinePrecipioRevenueSharingType(NBStripViewController& cardStrip) override;

private:
    NBPrecipioRevenueSharingController() = default;
    std::weak_ptr<plat::ViewController> m_locationBarViewController;
    std::function<std::shared_ptr<plat::ViewController>()> m_locationBarProvider;
};
