#pragma once

#include "AppShell/Launch/NBAssembly.h"
#include "AppShell/Launch/NBFactoryProtocols.h"

#include <functional>
#include <memory>

/// The daily-details pager with its data source and page factory. It serves as the pager's factory
/// for the landing and daily cards.
///
/// The pager's class lives above the shell: its library installs how to make it; until then a
/// factory call answers none.
class NBDailyDetailsPagingViewControllerAssembly final : public NBAssembly
    , public NBDailyDetailsPagingViewControllerFactory {
public:
    const char* name() const override { return "NBDailyDetailsPagingViewControllerAssembly"; }

    // NBDailyDetailsPagingViewControllerFactory
    /// A new pager, strip, data source and page factory at every call.
    std::shared_ptr<NBDailyDetailsPagingViewController> dailyDetailsPagingViewControllerWithUserLocation(const std::shared_ptr<NBUserLocation>& userLocation, const std::shared_ptr<NBDailyDetailsViewControllerLayoutModel>& initialLayoutModel) override
    {
        return m_pagerDefinition ? m_pagerDefinition(*this, userLocation, initialLayoutModel) : nullptr;
    }
    using PagerDefinition = std::function<std::shared_ptr<NBDailyDetailsPagingViewController>(NBDailyDetailsPagingViewControllerAssembly&,
        const std::shared_ptr<NBUserLocation>&, const std::shared_ptr<NBDailyDetailsViewControllerLayoutModel>&)>;
    void setDailyDetailsPagingDefinition(PagerDefinition definition) { m_pagerDefinition = std::move(definition); }

private:
    void registerDefinitions() override { }

    PagerDefinition m_pagerDefinition;
};
