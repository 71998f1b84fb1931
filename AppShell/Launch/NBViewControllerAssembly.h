#pragma once

#include "AppShell/Launch/NBAssembly.h"
#include "AppShell/Launch/NBFactoryProtocols.h"

#include <functional>
#include <memory>

class NBDailyGraphViewController;
class NBEmptyMockupViewController;
class NBHourlyForecastGraphViewController;
class NBNowViewController;
class NBSearchViewController;
class NBStripViewController;
class NBSwipeViewController;
namespace plat {
class ViewController;
}

/// Screens made on demand: the card and pager strips, the search screens, the minute-precipitation
/// overlay, the map overlay screen and the tablet screens. It serves as the factory of the two overlays.
///
/// Its other definitions arrive with the classes they build; until then a factory call answers none.
class NBViewControllerAssembly final : public NBAssembly
    , public NBPrecipioStripViewControllerFactory
    , public NBMapOverlayViewControllerFactory {
public:
    const char* name() const override { return "NBViewControllerAssembly"; }
    static constexpr const char* TabletStoryboardName = "Main-iPad";
    static constexpr const char* SettingsSceneIdentifier = "NBSettingsViewController";

    /// A new vertical card strip on every request.
    std::shared_ptr<NBStripViewController> verticalStripViewController();
    /// A new search screen from its storyboard on every request, with a new city search as its
    /// behaviour. Callers set `shouldShowCancelButton` and may listen to the behaviour.
    std::shared_ptr<NBSearchViewController> locationSearchViewController();
    /// The same with a new address search.
    std::shared_ptr<NBSearchViewController> pinpointSearchViewController();

    // NBPrecipioStripViewControllerFactory
    /// A new minute overlay for the location, from the definition installed at start-up; none
    /// before one is installed.
    std::shared_ptr<NBPrecipioOverlayViewController> precipioStripViewControllerWithUserLocation(const std::shared_ptr<NBUserLocation>& userLocation) override
    {
        return m_precipioStripDefinition ? m_precipioStripDefinition(*this, userLocation) : nullptr;
    }
    using PrecipioStripDefinition = std::function<std::shared_ptr<NBPrecipioOverlayViewController>(NBViewControllerAssembly&, const std::shared_ptr<NBUserLocation>&)>;
    /// The overlay's class lives above the shell; its library installs how to make it.
    void setPrecipioStripDefinition(PrecipioStripDefinition definition) { m_precipioStripDefinition = std::move(definition); }

    // NBMapOverlayViewControllerFactory
    /// A new radar overlay screen for the location, from the definition installed at start-up;
    /// none before one is installed.
    std::shared_ptr<NBMapOverlayViewController> mapOverlayViewControllerWithUserLocation(const std::shared_ptr<NBUserLocation>& userLocation) override
    {
        return m_mapOverlayDefinition ? m_mapOverlayDefinition(*this, userLocation) : nullptr;
    }
    using MapOverlayDefinition = std::function<std::shared_ptr<NBMapOverlayViewController>(NBViewControllerAssembly&, const std::shared_ptr<NBUserLocation>&)>;
    /// The screen's class lives above the shell; its library installs how to make it.
    void setMapOverlayDefinition(MapOverlayDefinition definition) { m_mapOverlayDefinition = std::move(definition); }

    /// The tablet's screens, each new on every request, from the definitions installed at
    /// start-up; none before they are installed.
    struct TabletScreenDefinitions {
        std::function<std::shared_ptr<NBHourlyForecastGraphViewController>()> hourlyForecastGraph;
        std::function<std::shared_ptr<NBDailyGraphViewController>()> dailyGraph;
        std::function<std::shared_ptr<NBEmptyMockupViewController>()> emptyMockup;
        std::function<std::shared_ptr<NBNowViewController>()> now;
        /// The early swipe container (a new horizontal strip injected); nothing shows it.
        std::function<std::shared_ptr<NBSwipeViewController>()> swipe;
    };
    void setTabletScreenDefinitions(TabletScreenDefinitions definitions) { m_tabletScreens = std::move(definitions); }
    std::shared_ptr<NBHourlyForecastGraphViewController> hourlyForecastGraphViewController()
    {
        return m_tabletScreens.hourlyForecastGraph ? m_tabletScreens.hourlyForecastGraph() : nullptr;
    }
    std::shared_ptr<NBDailyGraphViewController> dailyGraphViewController()
    {
        return m_tabletScreens.dailyGraph ? m_tabletScreens.dailyGraph() : nullptr;
    }
    std::shared_ptr<NBEmptyMockupViewController> emptyMockupViewController()
    {
        return m_tabletScreens.emptyMockup ? m_tabletScreens.emptyMockup() : nullptr;
    }
    /// The tablet's now screen, the root of its swipe navigation.
    std::shared_ptr<NBNowViewController> nowViewController()
    {
        return m_tabletScreens.now ? m_tabletScreens.now() : nullptr;
    }

    std::shared_ptr<NBSwipeViewController> swipeViewController()
    {
        return m_tabletScreens.swipe ? m_tabletScreens.swipe() : nullptr;
    }

    /// The tablet's settings form, new on every request: the scene "NBSettingsViewController" of
    /// the storyboard "Main-iPad", which the screens' library registers; none before it does.
    std::shared_ptr<plat::ViewController> settingsViewController();

private:
    void registerDefinitions() override;

    PrecipioStripDefinition m_precipioStripDefinition;
    MapOverlayDefinition m_mapOverlayDefinition;
    TabletScreenDefinitions m_tabletScreens;
};
