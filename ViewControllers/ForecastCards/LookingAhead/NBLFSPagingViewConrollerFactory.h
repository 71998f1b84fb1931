#pragma once

#include "AppShell/Launch/NBFactoryProtocols.h"
#include "ViewControllers/ForecastCards/NBOverlayPagerParts.h"

#include <memory>

class NBLFSOverlayViewControllerFactory;

/// Makes the looking-ahead overlay: at every request a new generic pager over a new horizontal
/// strip, paged by a new `NBLFSOverlayViewControllerDataSource` whose pages come from the one page
/// factory this object keeps, with the shared pull-to-refresh handler.
class NBLFSPagingViewConrollerFactory final : public NBGenericPagingViewControllerFactory {
public:
    static std::shared_ptr<NBLFSPagingViewConrollerFactory> create(NBOverlayPagerPartsProvider parts);

    const std::shared_ptr<NBLFSOverlayViewControllerFactory>& lfsOverlayViewControllerFactory() const { return m_pageFactory; }

    // NBGenericPagingViewControllerFactory
    std::shared_ptr<NBPresentableViewController> genericPagingViewControllerWithUserLocation(const std::shared_ptr<NBUserLocation>& userLocation) override;

private:
    NBOverlayPagerPartsProvider m_parts;
    std::shared_ptr<NBLFSOverlayViewControllerFactory> m_pageFactory;
};
