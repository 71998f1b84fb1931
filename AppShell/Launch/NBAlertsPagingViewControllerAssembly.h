#pragma once

#include "AppShell/Launch/NBAssembly.h"
#include "AppShell/Launch/NBFactoryProtocols.h"

#include <functional>
#include <memory>

/// The alerts overlay: its pager factory, pages and data source. It serves as the pager's factory
/// for the main screen's banner, the landing card's alert button and the push notifications.
///
/// The pager's classes live above the shell; their library installs how to make the pager. Until
/// then a factory call answers none.
class NBAlertsPagingViewControllerAssembly final : public NBAssembly
    , public NBGenericPagingViewControllerFactory {
public:
    const char* name() const override { return "NBAlertsPagingViewControllerAssembly"; }

    using PagerDefinition = std::function<std::shared_ptr<NBPresentableViewController>(const std::shared_ptr<NBUserLocation>&)>;
    void setPagerDefinition(PagerDefinition definition) { m_pagerDefinition = std::move(definition); }

    // NBGenericPagingViewControllerFactory
    /// A new alerts pager opening at the location, every call.
    std::shared_ptr<NBPresentableViewController> genericPagingViewControllerWithUserLocation(const std::shared_ptr<NBUserLocation>& userLocation) override
    {
        return m_pagerDefinition ? m_pagerDefinition(userLocation) : nullptr;
    }

private:
    void registerDefinitions() override { }

    PagerDefinition m_pagerDefinition;
};
