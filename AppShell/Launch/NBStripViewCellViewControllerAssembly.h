#pragma once

#include "AppShell/Launch/NBAssembly.h"
#include "AppShell/Launch/NBFactoryProtocols.h"

/// The seven cards of a location page. It serves as the card factory of every page.
///
/// Its definitions arrive with the classes they build; until then a factory call answers none.
class NBStripViewCellViewControllerAssembly final : public NBAssembly
    , public NBStripViewCellViewControllerFactory {
public:
    const char* name() const override { return "NBStripViewCellViewControllerAssembly"; }

    // NBStripViewCellViewControllerFactory
    Card landingScreenViewControllerWithUserLocation(const Location&, const ResizeDelegate&) override { return nullptr; }
    Card lookingAheadViewControllerWithUserLocation(const Location&, const ResizeDelegate&) override { return nullptr; }
    Card weatherBubblesViewControllerWithUserLocation(const Location&, const ResizeDelegate&) override { return nullptr; }
    Card hourlyForecastViewControllerWithUserLocation(const Location&, const ResizeDelegate&) override { return nullptr; }
    Card dailyForecastViewControllerWithUserLocation(const Location&, const ResizeDelegate&) override { return nullptr; }
    Card sunAndMoonViewControllerWithUserLocation(const Location&, const ResizeDelegate&) override { return nullptr; }
    Card mapViewControllerWithUserLocation(const Location&, const ResizeDelegate&) override { return nullptr; }

private:
    void registerDefinitions() override { }
};
