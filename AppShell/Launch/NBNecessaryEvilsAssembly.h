#pragma once

#include "AppShell/Launch/NBAssembly.h"

#include <functional>
#include <memory>

class NBAnalyticsReporting;
class NBScrollListenerController;
class NBScrollListenerControllerDelegate;

/// Ads, analytics and partner branding: the scroll listeners, the ad and analytics controllers and
/// the ad-and-branding bar.
///
/// Its other definitions arrive with the classes they build; until then a factory call answers none.
class NBNecessaryEvilsAssembly final : public NBAssembly {
public:
    const char* name() const override { return "NBNecessaryEvilsAssembly"; }

    /// Singleton shared by every weather strip. Its listeners, in this order: the card strips' ad
    /// listener, the analytics listener, the easter-egg listener; each joins once it is part of
    /// the app (a listener whose definition is not installed is left out).
    std::shared_ptr<NBScrollListenerController> weatherStripViewControllerScrollListener();
    /// Per request, for the page strips. Its listener (the page strip's ad listener) joins with the
    /// ads; until then it has none.
    std::shared_ptr<NBScrollListenerController> horizontalStripViewControllerScrollListener();

    /// The app's one screen-and-event tracker, bound to `NBAnalyticsReporting` for the shell's
    /// properties filled by type. None until its library installs it.
    std::shared_ptr<NBAnalyticsReporting> analyticsController();
    /// The card strips' analytics listener: one, as the strips' fan-out that holds it is one.
    std::shared_ptr<NBScrollListenerControllerDelegate> analyticsScrollListenerDelegate();

    /// The tracker's and its listener's classes live above the shell; their library installs how
    /// to make them, before the factory builds anything.
    using AnalyticsControllerDefinition = std::function<std::shared_ptr<NBAnalyticsReporting>()>;
    using ScrollListenerDefinition = std::function<std::shared_ptr<NBScrollListenerControllerDelegate>()>;
    void setAnalyticsControllerDefinition(AnalyticsControllerDefinition definition) { m_analyticsControllerDefinition = std::move(definition); }
    void setAnalyticsScrollListenerDefinition(ScrollListenerDefinition definition) { m_analyticsScrollListenerDefinition = std::move(definition); }

private:
    void registerDefinitions() override;

    AnalyticsControllerDefinition m_analyticsControllerDefinition;
    ScrollListenerDefinition m_analyticsScrollListenerDefinition;
};
