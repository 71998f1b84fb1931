#pragma once

#include "AppShell/Launch/NBAssembly.h"
#include "AppShell/Launch/NBFactoryProtocols.h"

/// The location pages: one page of cards for a location. It serves as the page factory of the
/// main page strip.
class NBWeatherStripViewControllerAssembly final : public NBAssembly
    , public NBViewControllerHasUserLocationFactory {
public:
    const char* name() const override { return "NBWeatherStripViewControllerAssembly"; }

    // NBViewControllerHasUserLocationFactory
    /// Per request: a new `NBWeatherStripViewController` for the location, over a new vertical
    /// strip, with the strip-cell assembly as its card factory, the shared scroll listener of the
    /// card strips, the refresh coordinator and the animated scene (none while the app has none).
    std::shared_ptr<plat::ViewController> viewControllerWithUserLocation(const std::shared_ptr<NBUserLocation>& userLocation) override;

private:
    void registerDefinitions() override { }
};
