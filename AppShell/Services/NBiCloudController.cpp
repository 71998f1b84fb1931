/*
 * Carries the saved locations and the unit settings between the app and the iCloud key-value
 * store. Incoming data is read once in `setUp` and again on each relevant change notification,
 * both times through `mergeLocationsFromStore` and `applyUnitSettingsFromStore`. Outgoing data is
 * written by the two sync methods, and the settings are also written when the application
 * terminates. Change notifications arrive only between `startListeningForiCloudChanges` and
 * `stopListeningForiCloudChanges`, while the termination observer is in place from `setUp` on.
 */
#include "AppShell/Services/NBiCloudController.h"

#include "AppShell/Services/NBRefreshReloading.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "NBKit/Model/NBLocation.h"
#include "NBKit/Model/NBUnitPreferences.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Services/UbiquitousKeyValueStore.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// The application's notification, by name: the services do not need the UI library.
constexpr const char* WillTerminateNotification = "UIApplicationWillTerminateNotification";

/// The integer under `key` when it is a whole number among `allowed`.
std::optional<int> unitCode(const plat::PropertyList::Dictionary& settings, const char* key, std::initializer_list<int> allowed)
{
    // A missing key is normal and passes silently; a value that is present but unusable is logged.
    auto found = settings.find(key);
    if (found == settings.end())
        return std::nullopt;
    std::optional<double> number;
    if (auto* integer = found->second.asInteger())
        number = static_cast<double>(*integer);
    else if (auto* real = found->second.asReal())
        number = *real;
    // With 12, 13 and 14 allowed, 13 and 13.0 both give 13, while 12.5 fails the whole-number test
    // and 15 fails the list. A value that is not a number leaves `number` empty and is rejected
    // too.
    if (!number || std::trunc(*number) != *number || std::ranges::find(allowed, static_cast<int>(*number)) == allowed.end()) {
        plat::log::warning(std::string("Ignoring an unknown cloud unit setting under ") + key);
        return std::nullopt;
    }
    return static_cast<int>(*number);
}

}

std::shared_ptr<NBiCloudController> NBiCloudController::create(std::shared_ptr<NBUserLocationsController> userLocationsController,
    std::weak_ptr<NBRefreshReloading> refreshController, std::shared_ptr<plat::UbiquitousKeyValueStore> store)
{
    auto controller = std::shared_ptr<NBiCloudController>(
        new NBiCloudController(std::move(userLocationsController), std::move(refreshController), std::move(store)));
    // Runs after the `shared_ptr` exists, because `weak_from_this` would still be empty inside the
    // constructor.
    controller->setUp();
    return controller;
}

NBiCloudController::NBiCloudController(std::shared_ptr<NBUserLocationsController> userLocationsController,
    std::weak_ptr<NBRefreshReloading> refreshController, std::shared_ptr<plat::UbiquitousKeyValueStore> store)
    : m_iCloudStore(store ? std::move(store) : plat::UbiquitousKeyValueStore::defaultStore())
    , m_userLocationsController(std::move(userLocationsController))
    , m_refreshController(std::move(refreshController))
{
}

NBiCloudController::~NBiCloudController() = default;

void NBiCloudController::setUp()
{
    if (m_userLocationsController)
        m_userLocationsController->setICloudController(weak_from_this());
    mergeLocationsFromStore();
    applyUnitSettingsFromStore();
    std::weak_ptr<NBiCloudController> weakSelf = weak_from_this();
    // The observer holds the controller weakly, so the registration does not keep it alive. The
    // token is stored because the observation lasts only as long as it does.
    m_terminateObservation = plat::NotificationCenter::defaultCenter().addObserver(WillTerminateNotification,
        [weakSelf](const plat::Notification&) {
            if (auto self = weakSelf.lock())
                self->applicationWillTerminate();
        });
}

void NBiCloudController::startListeningForiCloudChanges()
{
    std::weak_ptr<NBiCloudController> weakSelf = weak_from_this();
    // Passing the store as the sender limits the observer to changes of this store. Starting again
    // replaces the earlier token.
    m_changeObservation = plat::NotificationCenter::defaultCenter().addObserver(
        plat::UbiquitousKeyValueStore::DidChangeExternallyNotification, m_iCloudStore.get(),
        [weakSelf](const plat::Notification& notification) {
            if (auto self = weakSelf.lock())
                self->handleiCloudStoreDidChangeExternallyNotification(notification);
        });
}

void NBiCloudController::stopListeningForiCloudChanges()
{
    // Assigning an empty token ends the observation. The termination observer has its own token,
    // so the settings are still written at exit.
    m_changeObservation = {};
}

void NBiCloudController::syncLocationsToiCloud()
{
    if (!m_userLocationsController)
        return;
    plat::PropertyList::Array locations;
    for (auto& saved : m_userLocationsController->savedLocations()) {
        // A saved entry without location data has nothing to write and is skipped; the others keep
        // their order.
        if (saved->location())
            locations.emplace_back(saved->location()->nb_dictionaryRepresentationForiCloud());
    }
    // The whole array is replaced, so a location removed on this device also leaves the stored
    // list, and no saved locations means an empty array. Without a locations controller the method
    // has already returned and the stored list stays as it was.
    m_iCloudStore->setArray(LocationsKey, std::move(locations));
    m_iCloudStore->synchronize();
}

void NBiCloudController::syncSettingsToiCloud()
{
    auto units = NBUnitPreferences::sharedPreferences();
    // The codes travel as one dictionary under one key, so a change to a single unit reaches other
    // devices as a change of `UnitSettingsKey`.
    m_iCloudStore->setDictionary(UnitSettingsKey, {
        { UnitSystemSettingKey, plat::PropertyList(units->unitSystem()) },
        { TemperatureUnitSettingKey, plat::PropertyList(units->temperatureUnit()) },
        { PressureUnitSettingKey, plat::PropertyList(units->pressureUnit()) },
        { WindSpeedUnitSettingKey, plat::PropertyList(units->windSpeedUnit()) },
        { WindDirectionUnitSettingKey, plat::PropertyList(units->windDirectionUnit()) },
        { PrecipitationUnitSettingKey, plat::PropertyList(units->precipitationUnitSystem()) },
    });
    m_iCloudStore->synchronize();
}

void NBiCloudController::applyUnitSettingsFromiCloud(const plat::PropertyList::Dictionary& settings)
{
    auto units = NBUnitPreferences::sharedPreferences();
    // Each code is checked and applied by itself: one that is missing or unknown leaves its unit
    // as it is and does not hold back the others.
    if (auto system = unitCode(settings, UnitSystemSettingKey, { 0, 1 }))
        units->setUnitSystem(*system);
    if (auto pressure = unitCode(settings, PressureUnitSettingKey, { 12, 13, 14 }))
        units->setPressureUnit(*pressure);
    if (auto windSpeed = unitCode(settings, WindSpeedUnitSettingKey, { 7, 8, 9 }))
        units->setWindSpeedUnit(*windSpeed);
    if (auto windDirection = unitCode(settings, WindDirectionUnitSettingKey, { 97, 98 }))
        units->setWindDirectionUnit(*windDirection);
    if (auto precipitation = unitCode(settings, PrecipitationUnitSettingKey, { 99, 100 }))
        units->setPrecipitationUnitSystem(*precipitation);
    // Asked for once, after the setters, so the screens redraw with the new units together. It is
    // asked for even if no code was accepted.
    if (auto refresh = refreshController())
        refresh->initiateReloadFromCacheForAllRefreshablesWithAnimation(false);
}

void NBiCloudController::handleiCloudStoreDidChangeExternallyNotification(const plat::Notification& notification)
{
    auto* reason = notification.value<std::int64_t>(plat::UbiquitousKeyValueStore::ChangeReasonKey);
    if (!reason)
        return;
    switch (*reason) {
    // These three reasons mean that the stored values may differ from what the app has. Others,
    // such as an exceeded quota, bring nothing to read and are ignored.
    case plat::UbiquitousKeyValueStore::ServerChange:
    case plat::UbiquitousKeyValueStore::InitialSyncChange:
    case plat::UbiquitousKeyValueStore::AccountChange:
        handleiCloudDataChanges(notification);
        break;
    default:
        break;
    }
}

void NBiCloudController::handleiCloudDataChanges(const plat::Notification& notification)
{
    auto* keys = notification.value<std::vector<std::string>>(plat::UbiquitousKeyValueStore::ChangedKeysKey);
    if (!keys)
        return;
    // The notification only names the changed keys; the values are read from the store. Keys other
    // than these two are skipped.
    for (auto& key : *keys) {
        if (key == LocationsKey)
            mergeLocationsFromStore();
        else if (key == UnitSettingsKey)
            applyUnitSettingsFromStore();
    }
}

void NBiCloudController::applicationWillTerminate()
{
    // Only the unit settings are written here; the locations are not.
    syncSettingsToiCloud();
}

void NBiCloudController::mergeLocationsFromStore()
{
    if (!m_userLocationsController)
        return;
    // A store that has no list yet leaves the saved locations untouched. The incoming list is
    // merged, not put in place of the local one.
    if (auto locations = m_iCloudStore->arrayForKey(LocationsKey))
        m_userLocationsController->mergeLocationsFromiCloud(*locations);
}

void NBiCloudController::applyUnitSettingsFromStore()
{
    // Without stored settings neither the units nor the screens are touched, so a first run with
    // an empty store asks for no reload.
    if (auto settings = m_iCloudStore->dictionaryForKey(UnitSettingsKey))
        applyUnitSettingsFromiCloud(*settings);
}
