#pragma once

#include "Locations/Forward.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Observable.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {
class UserDefaults;
}

/// The user's remembered choices: how the app opens, how the cards and overlays looked when the
/// user left them, the saved card order, the last GPS location and the first-launch markers. Every
/// key begins "com.nimbrix.".
///
/// Most values are read once when the object is made and then served from memory; setters write
/// through to the store at once (without forcing it to disk, except `setHasSeenFirstLaunch`). Four
/// keys are read from the store on every call: the location-list flag, the first-launch date, the
/// first-launch flag and the card order.
///
/// Main thread only; only the making of the shared instance is safe from any thread.
class NBUserPreferences {
public:
    static constexpr const char* WeatherNotificationsEnabledKey = "com.nimbrix.notifications.enabled";
    static constexpr const char* LaunchToLocationModeKey = "com.nimbrix.launchtolocation.mode";
    static constexpr const char* LastViewedLocationIdentifierKey = "com.nimbrix.lastViewedLocationIdentifier";
    static constexpr const char* LastKnownGpsLocationKey = "com.nimbrix.lastViewedGpsLocationKey";
    static constexpr const char* DailyForecastAdjusterExpandedKey = "com.nimbrix.default.dailyforecast.adjusterexpanded";
    static constexpr const char* DailyForecastDayCountKey = "com.nimbrix.default.dailyforecast.daycount";
    static constexpr const char* WeatherBubbleTypesKey = "com.nimbrix.default.weatherbubbles.types";
    static constexpr const char* OnDetailsViewKey = "com.nimbrix.default.hourlyforecast.ondetailsview";
    static constexpr const char* HourlyForecastExtremesTypeKey = "com.nimbrix.default.hourlyforecast.extremesType";
    static constexpr const char* MapOverlayOpacityKey = "com.nimbrix.map.overlay.opacity";
    static constexpr const char* MapOverlayCategoryKey = "com.nimbrix.map.overlay.category";
    static constexpr const char* AlertsViewExpandedKey = "com.nimbrix.alerts.view.expanded";
    static constexpr const char* BackgroundImageOpacityKey = "com.nimbrix.background.image.opacityKey";
    static constexpr const char* LocationListVisibleKey = "com.nimbrix.isLocationListVisible";
    static constexpr const char* FirstLaunchDateKey = "com.nimbrix.userpreferences.first.launch.date";
    static constexpr const char* FirstLaunchSeenKey = "com.nimbrix.firstlaunch.seen";
    static constexpr const char* ViewControllerOrderKey = "com.nimbrix.default.view.controllers.order";

    /// Values of `launchToLocationMode`.
    enum LaunchToLocationMode : std::int32_t {
        LaunchToLastViewedLocation = 0,
        LaunchToFirstLocation = 1,
        LaunchToFavoriteLocation = 2,
    };

    /// The one instance over the standard user-defaults store, made on first use.
    static std::shared_ptr<NBUserPreferences> sharedUserPreferences();
    /// Forgets the shared instance; the next `sharedUserPreferences()` reads the current container
    /// afresh (tests).
    static void resetShared();
    /// An instance over another store (tests, tools).
    static std::shared_ptr<NBUserPreferences> createWithStore(std::shared_ptr<plat::UserDefaults> store);

    const std::shared_ptr<plat::UserDefaults>& store() const { return m_store; }

    bool areWeatherNotificationsEnabled() const { return m_weatherNotificationsEnabled; }
    void setWeatherNotificationsEnabled(bool enabled);
    /// 0 the last viewed location, 1 the first page, 2 the favourite.
    std::int32_t launchToLocationMode() const { return m_launchToLocationMode; }
    void setLaunchToLocationMode(std::int32_t mode);
    const std::optional<std::string>& lastViewedLocationIdentifier() const { return m_lastViewedLocationIdentifier; }
    /// An absent identifier is ignored.
    void setLastViewedLocationIdentifier(const std::optional<std::string>& identifier);

    /// The last GPS location, read from the store on first use; absent when none is stored (or
    /// the stored data is not a user location).
    std::shared_ptr<NBUserLocation> lastKnownGpsLocation();
    /// Archives the location under its key (written at once); none removes the key.
    void setLastKnownGpsLocation(std::shared_ptr<NBUserLocation> userLocation);

    bool isDailyForecastNumberOfDaysAdjusterExpanded() const { return m_dailyForecastAdjusterExpanded; }
    void setDailyForecastNumberOfDaysAdjusterExpanded(bool expanded);
    std::int32_t dailyForecastDayCount() const { return m_dailyForecastDayCount; }
    void setDailyForecastDayCount(std::int32_t count);
    const std::vector<std::int64_t>& weatherBubbleTypes() const { return m_weatherBubbleTypes; }
    /// None counts as different from the current types: it empties them and removes the key.
    void setWeatherBubbleTypes(const std::optional<std::vector<std::int64_t>>& types);
    bool isOnDetailsView() const { return m_onDetailsView; }
    void setOnDetailsView(bool onDetailsView);
    std::uint32_t hourlyForecastExtremesType() const { return m_hourlyForecastExtremesType; }
    void setHourlyForecastExtremesType(std::uint32_t type);
    float mapOverlayOpacity() const { return m_mapOverlayOpacity; }
    void setMapOverlayOpacity(float opacity);
    std::int32_t preferredMapOverlayCategory() const { return m_preferredMapOverlayCategory; }
    void setPreferredMapOverlayCategory(std::int32_t category);
    bool alertsViewExpanded() const { return m_alertsViewExpanded; }
    void setAlertsViewExpanded(bool expanded);
    /// The tablet backgrounds' highest opacity, clamped to 0...1 when read (the store may hold
    /// anything).
    float backgroundImageOpacity() const;
    /// Writes only a changed value, but announces every set to `backgroundImageOpacityProperty()`.
    void setBackgroundImageOpacity(float opacity);
    /// Observers hear every set (new values as given, unclamped; no initial call).
    plat::Observable<float>& backgroundImageOpacityProperty() { return m_backgroundImageOpacity; }

    /// Read and written directly every time; the setter writes even an unchanged value.
    bool isLocationListShowing() const;
    void setLocationListShowing(bool showing);

    std::optional<plat::Date> firstLaunchDate() const;
    /// Stores the current date unless a first-launch date is already stored.
    void setFirstLaunchDate();
    bool hasSeenFirstLaunch() const;
    /// Writes the flag and forces the store to disk.
    void setHasSeenFirstLaunch(bool seen);

    /// The saved card numbers (0 to 6 when none are stored), completed and without repeats.
    std::vector<std::int64_t> retrieveViewControllerOrder() const;
    /// Stores the card numbers of the card controllers, named by class, in on-screen order; a
    /// class that is not a card gives 0.
    void saveViewControllerOrder(const std::vector<std::string>& viewControllerClassNames);
    /// Appends every card number missing from `order`, then removes repeats keeping the first of
    /// each. Numbers that are not cards stay where they are.
    void ensureAllViewControllersArePresent(std::vector<std::int64_t>& order) const;

    /// Card controller class name to card number.
    const std::map<std::string, std::int64_t>& classOrderMappings() const { return m_classOrderMappings; }
    void setClassOrderMappings(std::map<std::string, std::int64_t> mappings) { m_classOrderMappings = std::move(mappings); }

private:
    explicit NBUserPreferences(std::shared_ptr<plat::UserDefaults> store);

    std::shared_ptr<plat::UserDefaults> m_store;
    bool m_weatherNotificationsEnabled { false };
    std::int32_t m_launchToLocationMode { LaunchToFirstLocation };
    std::optional<std::string> m_lastViewedLocationIdentifier;
    std::shared_ptr<NBUserLocation> m_lastKnownGpsLocation;
    bool m_dailyForecastAdjusterExpanded { true };
    std::int32_t m_dailyForecastDayCount { 5 };
    std::vector<std::int64_t> m_weatherBubbleTypes;
    bool m_onDetailsView { false };
    std::uint32_t m_hourlyForecastExtremesType { 0 };
    float m_mapOverlayOpacity { 0.75f };
    std::int32_t m_preferredMapOverlayCategory { 0 };
    bool m_alertsViewExpanded { true };
    plat::Observable<float> m_backgroundImageOpacity { 1.0f };
    std::map<std::string, std::int64_t> m_classOrderMappings;
};
