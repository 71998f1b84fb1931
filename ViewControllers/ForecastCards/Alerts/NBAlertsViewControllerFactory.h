#pragma once

#include "AppShell/Launch/NBFactoryProtocols.h"

#include <memory>

class NBRefreshDelegate;

/// Makes the alerts pages: one `NBAlertsViewController` per request, with the refresh coordinator
/// as its refresh delegate and neither a resize delegate nor a presenter of its own.
class NBAlertsViewControllerFactory final : public NBViewControllerHasUserLocationFactory {
public:
    static std::shared_ptr<NBAlertsViewControllerFactory> create(std::weak_ptr<NBRefreshDelegate> refreshDelegate = {});

    void setRefreshDelegate(std::weak_ptr<NBRefreshDelegate> refreshDelegate) { m_refreshDelegate = std::move(refreshDelegate); }

    std::shared_ptr<plat::ViewController> viewControllerWithUserLocation(const std::shared_ptr<NBUserLocation>& userLocation) override;

private:
    std::weak_ptr<NBRefreshDelegate> m_refreshDelegate;
};
