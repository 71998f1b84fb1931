#pragma once

#include "AppShell/Launch/NBAssembly.h"
#include "AppShell/Launch/NBFactoryProtocols.h"

/// The daily-details pager with its data source and page factory. It serves as the pager's factory
/// for the landing and daily cards.
///
/// Its definitions arrive with the classes they build; until then a factory call answers none.
class NBDailyDetailsPagingViewControllerAssembly final : public NBAssembly
    , public NBDailyDetailsPagingViewControllerFactory {
public:
    const char* name() const override { return "NBDailyDetailsPagingViewControllerAssembly"; }

    // NBDailyDetailsPagingViewControllerFactory
    std::shared_ptr<NBDailyDetailsPagingViewController> dailyDetailsPagingViewControllerWithUserLocation(const std::shared_ptr<NBUserLocation>& userLocation, const std::shared_ptr<NBDailyDetailsViewControllerLayoutModel>& initialLayoutModel) override { return nullptr; }

private:
    void registerDefinitions() override { }
};
