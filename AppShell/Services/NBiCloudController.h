#pragma once

#include "Locations/NBLocationsCloudSyncing.h"
#include "Platform/Foundation/ObserverToken.h"
#include "Platform/Foundation/PropertyList.h"

#include <memory>

class NBRefreshReloading;
class NBUserLocationsController;
namespace plat {
class UbiquitousKeyValueStore;
struct Notification;
}

/// Mirrors the saved locations ("NBLocations") and the six unit settings ("NBUnitSettings") into
/// the cloud key-value store, so the same list and units appear on the user's other devices. It
/// uploads the list whenever the locations controller changes it and the settings when asked (the
/// side menu) and at termination; it reads both when it is made and whenever the store reports a
/// change made elsewhere.
///
/// Everything read from the store is outside input: values of the wrong kind, malformed location
/// entries and unknown unit codes are skipped.
///
/// Main thread only.
class NBiCloudController : public NBLocationsCloudSyncing
    , public std::enable_shared_from_this<NBiCloudController> {
public:
    static constexpr const char* LocationsKey = "NBLocations";
    static constexpr const char* UnitSettingsKey = "NBUnitSettings";
    static constexpr const char* UnitSystemSettingKey = "NBUnitSystemSetting";
    static constexpr const char* TemperatureUnitSettingKey = "NBTemperatureUnitSetting";
    static constexpr const char* PressureUnitSettingKey = "NBPressureUnitSetting";
    static constexpr const char* WindSpeedUnitSettingKey = "NBWindSpeedUnitSetting";
    static constexpr const char* WindDirectionUnitSettingKey = "NBWindDirectionUnitSetting";
    static constexpr const char* PrecipitationUnitSettingKey = "NBPrecipitationUnitSetting";

    /// Attaches itself to the locations controller, then reads the store: a stored list is merged,
    /// stored settings are applied. Also follows the application's termination. `store` defaults
    /// to the default cloud store.
    static std::shared_ptr<NBiCloudController> create(std::shared_ptr<NBUserLocationsController> userLocationsController,
        std::weak_ptr<NBRefreshReloading> refreshController, std::shared_ptr<plat::UbiquitousKeyValueStore> store = nullptr);
    ~NBiCloudController() override;

    const std::shared_ptr<plat::UbiquitousKeyValueStore>& iCloudStore() const { return m_iCloudStore; }
    const std::shared_ptr<NBUserLocationsController>& userLocationsController() const { return m_userLocationsController; }
    std::shared_ptr<NBRefreshReloading> refreshController() const { return m_refreshController.lock(); }

    /// External changes are handled only while listening.
    void startListeningForiCloudChanges();
    void stopListeningForiCloudChanges();

    /// Writes the saved list (favourite first, the GPS location never) and synchronises.
    void syncLocationsToiCloud() override;
    /// Writes the six unit settings and synchronises.
    void syncSettingsToiCloud();
    /// Sets the unit preferences from a stored settings dictionary (the system first, which
    /// resets every unit; the temperature unit always follows the system) and has every screen
    /// redraw.
    void applyUnitSettingsFromiCloud(const plat::PropertyList::Dictionary& settings);
    /// Reason 0 (server), 1 (initial sync) and 3 (account change) go on to the merge; 2 (quota)
    /// and a missing reason change nothing.
    void handleiCloudStoreDidChangeExternallyNotification(const plat::Notification& notification);
    /// Merges each changed key, in the listed order.
    void handleiCloudDataChanges(const plat::Notification& notification);
    void applicationWillTerminate();

private:
    NBiCloudController(std::shared_ptr<NBUserLocationsController> userLocationsController,
        std::weak_ptr<NBRefreshReloading> refreshController, std::shared_ptr<plat::UbiquitousKeyValueStore> store);
    void setUp();
    void mergeLocationsFromStore();
    void applyUnitSettingsFromStore();

    std::shared_ptr<plat::UbiquitousKeyValueStore> m_iCloudStore;
    std::shared_ptr<NBUserLocationsController> m_userLocationsController;
    std::weak_ptr<NBRefreshReloading> m_refreshController;
    plat::ObserverToken m_changeObservation;
    plat::ObserverToken m_terminateObservation;
};
