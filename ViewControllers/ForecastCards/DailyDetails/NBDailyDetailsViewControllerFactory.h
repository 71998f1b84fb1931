#pragma once

#include "AppShell/Launch/NBFactoryProtocols.h"

#include <memory>

class NBDailyDetailsAnalytics;
class NBRefreshDelegate;

/// Makes the daily-details pages of one pager: a page per location, with the refresh coordinator
/// as its refresh delegate and the app's tracker (none: nothing is sent). Main thread only.
class NBDailyDetailsViewControllerFactory final : public NBViewControllerHasUserLocationFactory {
public:
    NBDailyDetailsViewControllerFactory(std::weak_ptr<NBRefreshDelegate> refreshController, std::shared_ptr<NBDailyDetailsAnalytics> analytics);
    ~NBDailyDetailsViewControllerFactory() override;

    std::shared_ptr<plat::ViewController> viewControllerWithUserLocation(const std::shared_ptr<NBUserLocation>& userLocation) override;

private:
    std::weak_ptr<NBRefreshDelegate> m_refreshController;
    std::shared_ptr<NBDailyDetailsAnalytics> m_analytics;
};
