#pragma once

#include "AppShell/Launch/NBAssembly.h"

/// The main screen and what hangs off it: the page strip and its data source, the location bar, the
/// location list, the presentation and refresh controllers, the animation view and the side menu.
///
/// Its definitions arrive with the classes they build; until then a factory call answers none.
class NBNavigationAssembly final : public NBAssembly {
public:
    const char* name() const override { return "NBNavigationAssembly"; }

private:
    void registerDefinitions() override { }
};
