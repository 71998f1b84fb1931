#pragma once

#include "AppShell/Launch/NBFactoryProtocols.h"

#include <memory>

class NBPresentationController;
class NBRefreshDelegate;

/// Makes the looking-ahead pages: one `NBLFSOverlayViewController` per request, with the refresh
/// coordinator as refresh delegate and the app's overlay presenter.
class NBLFSOverlayViewControllerFactory final : public NBViewControllerHasUserLocationFactory {
public:
    static std::shared_ptr<NBLFSOverlayViewControllerFactory> create();

    void setRefreshDelegate(std::weak_ptr<NBRefreshDelegate> refreshDelegate) { m_refreshDelegate = std::move(refreshDelegate); }
    void setPresentationController(std::weak_ptr<NBPresentationController> controller) { m_presentationController = std::move(controller); }

    std::shared_ptr<plat::ViewController> viewControllerWithUserLocation(const std::shared_ptr<NBUserLocation>& userLocation) override;

private:
    std::weak_ptr<NBRefreshDelegate> m_refreshDelegate;
    std::weak_ptr<NBPresentationController> m_presentationController;
};
