#pragma once

#include "AppShell/Launch/NBAssembly.h"

/// Ads, analytics and partner branding: the scroll listeners, the ad and analytics controllers and
/// the ad-and-branding bar.
///
/// Its definitions arrive with the classes they build; until then a factory call answers none.
class NBNecessaryEvilsAssembly final : public NBAssembly {
public:
    const char* name() const override { return "NBNecessaryEvilsAssembly"; }

private:
    void registerDefinitions() override { }
};
