#pragma once

#include "AppShell/Launch/NBAssembly.h"

#include <functional>
#include <memory>

class NBAdRequesting;
class NBAnalyticsReporting;
class NBPrecipioRevenueSharing;
namespace plat {
class ViewController;
}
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
    /// Per request, for the page strips: its one listener is a page strip's ad listener (none
    /// while the ads are not installed).
    std::shared_ptr<NBScrollListenerController> horizontalStripViewControllerScrollListener();

    /// The app's one screen-and-event tracker, bound to `NBAnalyticsReporting` for the shell's
    /// properties filled by type. None until its library installs it.
    std::shared_ptr<NBAnalyticsReporting> analyticsController();
    /// The card strips' analytics listener: one, as the strips' fan-out that holds it is one.
    std::shared_ptr<NBScrollListenerControllerDelegate> analyticsScrollListenerDelegate();

    /// The one ad scheduler, bound to `NBAdRequesting`; none until its library installs it.
    std::shared_ptr<NBAdRequesting> adController();
    /// The revenue-share decision of the ads, bound to `NBPrecipioRevenueSharing`.
    std::shared_ptr<NBPrecipioRevenueSharing> precipioRevenueSharingController();
    /// The card strips' ad listener (2 s after a drag), one like their fan-out.
    std::shared_ptr<NBScrollListenerControllerDelegate> weatherStripAdScrollListenerDelegate();
    /// A page strip's ad listener (at once after a drag), one per fan-out.
    std::shared_ptr<NBScrollListenerControllerDelegate> pageStripAdScrollListenerDelegate();
    /// The card strips' easter-egg listener (the picture past a strip's end), per request; none
    /// until the animated scene's installation gives its definition.
    std::shared_ptr<NBScrollListenerControllerDelegate> weatherStripEasterEggScrollListenerDelegate();
    /// The ad-and-branding bar, made for the root screen's embed segue; its `setup` runs after
    /// injection.
    std::shared_ptr<plat::ViewController> adAndBrandingViewController();

    /// The tracker's and its listener's classes live above the shell; their library installs how
    /// to make them, before the factory builds anything.
    using AnalyticsControllerDefinition = std::function<std::shared_ptr<NBAnalyticsReporting>()>;
    using ScrollListenerDefinition = std::function<std::shared_ptr<NBScrollListenerControllerDelegate>()>;
    void setAnalyticsControllerDefinition(AnalyticsControllerDefinition definition) { m_analyticsControllerDefinition = std::move(definition); }
    void setAnalyticsScrollListenerDefinition(ScrollListenerDefinition definition) { m_analyticsScrollListenerDefinition = std::move(definition); }

    using AdControllerDefinition = std::function<std::shared_ptr<NBAdRequesting>()>;
    using RevenueSharingDefinition = std::function<std::shared_ptr<NBPrecipioRevenueSharing>()>;
    using ViewControllerDefinition = std::function<std::shared_ptr<plat::ViewController>()>;
    void setAdControllerDefinition(AdControllerDefinition definition) { m_adControllerDefinition = std::move(definition); }
    void setPrecipioRevenueSharingDefinition(RevenueSharingDefinition definition) { m_revenueSharingDefinition = std::move(definition); }
    void setWeatherStripAdScrollListenerDefinition(ScrollListenerDefinition definition) { m_weatherStripAdListenerDefinition = std::move(definition); }
    void setPageStripAdScrollListenerDefinition(ScrollListenerDefinition definition) { m_pageStripAdListenerDefinition = std::move(definition); }
    void setAdAndBrandingViewControllerDefinition(ViewControllerDefinition definition) { m_adAndBrandingDefinition = std::move(definition); }
    void setWeatherStripEasterEggScrollListenerDefinition(ScrollListenerDefinition definition)
    {
        m_weatherStripEasterEggListenerDefinition = std::move(definition);
    }

private:
    void registerDefinitions() override;

    AdControllerDefinition m_adControllerDefinition;
    RevenueSharingDefinition m_revenueSharingDefinition;
    ScrollListenerDefinition m_weatherStripAdListenerDefinition;
    ScrollListenerDefinition m_pageStripAdListenerDefinition;
    ViewControllerDefinition m_adAndBrandingDefinition;
    ScrollListenerDefinition m_weatherStripEasterEggListenerDefinition;

    AnalyticsControllerDefinition m_analyticsControllerDefinition;
    ScrollListenerDefinition m_analyticsScrollListenerDefinition;
};
