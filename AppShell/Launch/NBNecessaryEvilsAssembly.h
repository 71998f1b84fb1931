#pragma once

#include "AppShell/Launch/NBAssembly.h"

#include <memory>

class NBScrollListenerController;

/// Ads, analytics and partner branding: the scroll listeners, the ad and analytics controllers and
/// the ad-and-branding bar.
///
/// Its other definitions arrive with the classes they build; until then a factory call answers none.
class NBNecessaryEvilsAssembly final : public NBAssembly {
public:
    const char* name() const override { return "NBNecessaryEvilsAssembly"; }

    /// Singleton shared by every weather strip. Its listeners (the card strips' ad listener, the
    /// analytics listener, the easter-egg listener, in that order) join as they become part of the
    /// app; until then it has none.
    std::shared_ptr<NBScrollListenerController> weatherStripViewControllerScrollListener();
    /// Per request, for the page strips. Its listener (the page strip's ad listener) joins with the
    /// ads; until then it has none.
    std::shared_ptr<NBScrollListenerController> horizontalStripViewControllerScrollListener();

private:
    void registerDefinitions() override;
};
