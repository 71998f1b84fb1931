#pragma once

#include "AppShell/Launch/NBAssembly.h"

/// The looking-ahead overlay: its pager factory, pages and data source.
///
/// Its definitions arrive with the classes they build; until then a factory call answers none.
class NBLFSPagingViewControllerAssembly final : public NBAssembly {
public:
    const char* name() const override { return "NBLFSPagingViewControllerAssembly"; }

private:
    void registerDefinitions() override { }
};
