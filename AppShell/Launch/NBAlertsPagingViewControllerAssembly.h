#pragma once

#include "AppShell/Launch/NBAssembly.h"

/// The alerts overlay: its pager factory, pages and data source.
///
/// Its definitions arrive with the classes they build; until then a factory call answers none.
class NBAlertsPagingViewControllerAssembly final : public NBAssembly {
public:
    const char* name() const override { return "NBAlertsPagingViewControllerAssembly"; }

private:
    void registerDefinitions() override { }
};
