#pragma once

#include "AppShell/Launch/NBAssembly.h"
#include "AppShell/Launch/NBFactoryProtocols.h"

/// The location pages: one page of cards for a location. It serves as the page factory of the
/// main page strip.
///
/// Its definitions arrive with the classes they build; until then a factory call answers none.
class NBWeatherStripViewControllerAssembly final : public NBAssembly
    , public NBViewControllerHasUserLocationFactory {
public:
    const char* name() const override { return "NBWeatherStripViewControllerAssembly"; }

    // NBViewControllerHasUserLocationFactory
    std::shared_ptr<plat::ViewController> viewControllerWithUserLocation(const std::shared_ptr<NBUserLocation>& userLocation) override { return nullptr; }

private:
    void registerDefinitions() override { }
};
