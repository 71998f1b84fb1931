#pragma once

#include "AppShell/Launch/NBFactoryProtocols.h"
#include "ViewControllers/ForecastCards/NBOverlayPagerParts.h"

#include <memory>

class NBAlertsViewControllerFactory;

/// Makes the alerts overlay: at every request a new generic pager over a new horizontal strip,
/// paged by a new `NBAlertsViewControllerDataSource` whose pages come from the one alerts page
/// factory this object keeps, with the shared pull-to-refresh handler.
class NBAlertsPagingViewControllerFactory final : public NBGenericPagingViewControllerFactory {
public:
    static std::shared_ptr<NBAlertsPagingViewControllerFactory> create(NBOverlayPagerPartsProvider parts);

    const std::shared_ptr<NBAlertsViewControllerFactory>& alertsViewControllerFactory() const { return m_pageFactory; }

    // NBGenericPagingViewControllerFactory
    std::shared_ptr<NBPresentableViewController> genericPagingViewControllerWithUserLocation(const std::shared_ptr<NBUserLocation>& userLocation) override;

private:
    NBOverlayPagerPartsProvider m_parts;
    std::shared_ptr<NBAlertsViewControllerFactory> m_pageFactory;
};
