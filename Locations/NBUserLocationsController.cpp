#include "Locations/NBUserLocationsController.h"

#include "Locations/NBFavoriteLocationRegistering.h"
#include "Locations/NBGeocodingQueue.h"
#include "Locations/NBLocationsCloudSyncing.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsControllerDelegate.h"
#include "Locations/NBUserLocationsDAO.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "NBKit/Model/NBLocation.h"
#include "NBKit/Model/NBUnitPreferences.h"
#include "NBKit/Services/NBLocationService.h"
#include "NBKit/Services/NBServiceQueue.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Location/LocationErrors.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

// The application's notification, by name: the locations library does not link the UI.
constexpr const char* DidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";

std::shared_ptr<NBLocationService> lookupByPosition(plat::LocationCoordinate2D coordinate)
{
    return NBLocationService::serviceWithLocationCoordinate(NBCoordinate { coordinate.latitude, coordinate.longitude });
}

std::shared_ptr<NBLocationService> lookupByKey(const std::string& key)
{
    return NBLocationService::serviceWithLocationKey(key);
}

std::shared_ptr<const NBLocation> locationOf(const NBEntity& result)
{
    return result.as<NBLocation>();
}

plat::LocationCoordinate2D coordinateOf(const plat::Placemark& placemark)
{
    return placemark.location ? placemark.location->coordinate() : plat::LocationCoordinate2D {};
}

}

std::shared_ptr<NBUserLocationsController> NBUserLocationsController::create()
{
    auto controller = std::shared_ptr<NBUserLocationsController>(new NBUserLocationsController());
    controller->refreshOldLocations();
    std::weak_ptr<NBUserLocationsController> weakController = controller;
    controller->m_backgroundObservation = plat::NotificationCenter::defaultCenter().addObserver(DidEnterBackgroundNotification,
        [weakController](const plat::Notification&) {
            if (auto self = weakController.lock())
                self->applicationDidEnterBackground();
        });
    return controller;
}

NBUserLocationsController::NBUserLocationsController()
    : m_userLocationDao(std::make_shared<NBUserLocationsDAO>())
{
    m_savedLocations = m_userLocationDao->findAllUserLocations();
    m_activeUserLocation.set(m_savedLocations.empty() ? nullptr : m_savedLocations.front());
    m_geocodingQueue = NBGeocodingQueue::create();
}

NBUserLocationsController::~NBUserLocationsController()
{
    if (m_serviceQueue)
        m_serviceQueue->cancelAllServices();
    if (m_locationService)
        m_locationService->cancel();
    if (m_locationManager)
        m_locationManager->stopUpdatingLocation();
}

// MARK: Locations

NBUserLocationsController::UserLocationPtr NBUserLocationsController::currentGeoLocation()
{
    if (!m_geoLocation) {
        if (auto last = NBUserPreferences::sharedUserPreferences()->lastKnownGpsLocation()) {
            last->setGeoLocation(true);
            m_geoLocation = std::move(last);
        }
    }
    return m_geoLocation;
}

void NBUserLocationsController::setCurrentGeoLocation(UserLocationPtr userLocation)
{
    if (m_geoLocation && m_geoLocation->isEqualToUserLocation(userLocation.get()))
        return;
    if (userLocation) {
        if (m_savedLocations.empty() && userLocation->location()) {
            // The first fix on an empty list becomes the first saved location: a separate object.
            saveLocationWithLocation(*userLocation->location(), userLocation->pinpointLocation());
        }
        userLocation->setGeoLocation(true);
    }
    m_geoLocation = userLocation;
    NBUserPreferences::sharedUserPreferences()->setLastKnownGpsLocation(userLocation);
    m_currentGeoLocation.set(userLocation);
    if (auto delegate = this->delegate())
        delegate->didChangeCurrentGeoLocation(*this, userLocation);
}

std::vector<NBUserLocationsController::UserLocationPtr> NBUserLocationsController::userLocations()
{
    std::vector<UserLocationPtr> locations;
    locations.reserve(m_savedLocations.size() + 1);
    if (auto gps = currentGeoLocation())
        locations.push_back(std::move(gps));
    locations.insert(locations.end(), m_savedLocations.begin(), m_savedLocations.end());
    return locations;
}

NBUserLocationsController::UserLocationPtr NBUserLocationsController::userLocationAtIndex(std::size_t index)
{
    auto locations = userLocations();
    return index < locations.size() ? locations[index] : nullptr;
}

NBUserLocationsController::UserLocationPtr NBUserLocationsController::favoriteUserLocation() const
{
    return m_savedLocations.empty() ? nullptr : m_savedLocations.front();
}

NBUserLocationsController::UserLocationPtr NBUserLocationsController::savedLocationWithKey(const std::string& key) const
{
    for (auto& saved : m_savedLocations) {
        if (saved->key() == key)
            return saved;
    }
    return nullptr;
}

std::optional<std::string> NBUserLocationsController::favoriteKey() const
{
    auto favorite = favoriteUserLocation();
    return favorite ? favorite->key() : std::nullopt;
}

void NBUserLocationsController::setSavedLocations(std::vector<UserLocationPtr> locations)
{
    m_savedLocations = std::move(locations);
    sortSavedLocations();
}

void NBUserLocationsController::adoptStoredLocations(std::vector<UserLocationPtr> stored)
{
    // Screens hold the saved objects (the active location among them): a location read back
    // from the store updates the object already handed out instead of replacing it.
    for (auto& userLocation : stored) {
        auto existing = userLocation->key() ? savedLocationWithKey(*userLocation->key()) : nullptr;
        if (existing) {
            *existing = *userLocation;
            userLocation = existing;
        }
    }
    setSavedLocations(std::move(stored));
}

void NBUserLocationsController::sortSavedLocations()
{
    std::ranges::stable_sort(m_savedLocations, [](const UserLocationPtr& a, const UserLocationPtr& b) { return a->compare(*b) < 0; });
}

void NBUserLocationsController::syncToCloud()
{
    if (auto cloud = iCloudController())
        cloud->syncLocationsToiCloud();
}

void NBUserLocationsController::registerFavoriteIfChanged(const std::optional<std::string>& previousKey)
{
    auto key = favoriteKey();
    // An absent key never counts as the same: an empty list is announced too, so the push
    // controller can drop the tag of a location that is no longer saved.
    if (key && key == previousKey)
        return;
    if (!key && !previousKey)
        return;
    if (auto push = pushNotificationsController())
        push->updateFavoriteLocationForPushNotifications();
}

// MARK: GPS

void NBUserLocationsController::startTrackingGeoLocationWithCompletionHandler(CompletionHandler completionHandler)
{
    m_geoLocationFetchCompletionHandler = std::move(completionHandler);
    startTrackingGeoLocation();
}

void NBUserLocationsController::startTrackingGeoLocation()
{
    if (m_locationManager) {
        m_locationManager->stopUpdatingLocation();
    } else {
        m_locationManager = plat::LocationManager::create();
        m_locationManager->setDistanceFilter(DistanceFilter);
        m_locationManager->setDelegate(weak_from_this());
    }
    m_locationManager->startUpdatingLocation();
}

void NBUserLocationsController::stopTrackingGeoLocation()
{
    if (m_locationManager)
        m_locationManager->stopUpdatingLocation();
    setCurrentGeoLocation(nullptr);
}

void NBUserLocationsController::notifyGeoCompletionHandlerWithLocation(UserLocationPtr userLocation, std::optional<plat::Error> error)
{
    std::weak_ptr<NBUserLocationsController> weakSelf = weak_from_this();
    plat::dispatchAsyncMain([weakSelf, userLocation = std::move(userLocation), error = std::move(error)] {
        auto self = weakSelf.lock();
        if (!self || !self->m_geoLocationFetchCompletionHandler)
            return;
        auto handler = std::exchange(self->m_geoLocationFetchCompletionHandler, nullptr);
        handler(userLocation, error);
    });
}

void NBUserLocationsController::cancelLocationService()
{
    if (m_locationService)
        m_locationService->cancel();
}

void NBUserLocationsController::didUpdateLocations(plat::LocationManager&, const std::vector<plat::Location>& locations)
{
    if (locations.empty())
        return;
    auto fix = locations.back();
    // Whole seconds, the fraction dropped, in either direction.
    auto age = std::fabs(std::trunc(plat::Date::now().timeIntervalSince(fix.timestamp())));
    if (age >= MaximumFixAge)
        return;

    cancelLocationService();
    auto service = lookupByPosition(fix.coordinate());
    m_locationService = service;
    std::weak_ptr<NBUserLocationsController> weakSelf = weak_from_this();
    service->retrieveLocationWithCompletionHandler([weakSelf, fix](const NBEntity& result, const std::optional<plat::Error>& error) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        auto location = locationOf(result);
        if (self->m_locationService && self->m_locationService->isCancelled()) {
            self->notifyGeoCompletionHandlerWithLocation(nullptr, error);
        } else if (location) {
            auto userLocation = std::make_shared<NBUserLocation>();
            NBLocation found = *location;
            self->m_geocodingQueue->queueReverseGeocodeForLocation(fix,
                [weakSelf, userLocation, found, fix](const std::optional<plat::Placemark>& placemark, const std::optional<plat::Error>& geocodingError) {
                    auto self = weakSelf.lock();
                    if (!self)
                        return;
                    if (!geocodingError)
                        userLocation->setPinpointLocation(placemark);
                    userLocation->setLocation(found);
                    userLocation->setPrecisionCoordinate(fix.coordinate());
                    self->setCurrentGeoLocation(userLocation);
                    self->notifyGeoCompletionHandlerWithLocation(self->currentGeoLocation(), std::nullopt);
                });
        } else {
            self->notifyGeoCompletionHandlerWithLocation(nullptr, error);
        }
        self->m_locationService = nullptr;
    });
}

void NBUserLocationsController::didFailWithError(plat::LocationManager&, const plat::Error& error)
{
    if (error.domain == plat::locationError::Domain && error.code == plat::locationError::Denied)
        stopTrackingGeoLocation();
    notifyGeoCompletionHandlerWithLocation(nullptr, error);
}

void NBUserLocationsController::didChangeAuthorizationStatus(plat::LocationManager& manager, plat::AuthorizationStatus status)
{
    switch (status) {
    case plat::AuthorizationStatus::Restricted:
    case plat::AuthorizationStatus::Denied: {
        stopTrackingGeoLocation();
        auto preferences = NBUserPreferences::sharedUserPreferences();
        if (preferences->launchToLocationMode() == NBUserPreferences::LaunchToFirstLocation)
            preferences->setLaunchToLocationMode(NBUserPreferences::LaunchToFavoriteLocation);
        break;
    }
    case plat::AuthorizationStatus::AuthorizedAlways:
    case plat::AuthorizationStatus::AuthorizedWhenInUse:
        startTrackingGeoLocation();
        break;
    case plat::AuthorizationStatus::NotDetermined:
        manager.requestWhenInUseAuthorization();
        break;
    }
}

// MARK: Saving and editing

void NBUserLocationsController::saveLocation(const UserLocationPtr& given)
{
    if (!given || !given->key())
        return;
    auto userLocation = given;
    if (userLocation->isGeoLocation()) {
        // The GPS location stays the GPS location: the saved list gets an ordinary copy.
        userLocation = std::make_shared<NBUserLocation>(*given);
        userLocation->setGeoLocation(false);
        userLocation->setSortOrder(-1);
    }
    auto key = *userLocation->key();
    auto previousFavorite = favoriteKey();
    auto locations = m_savedLocations;
    bool firstSave = false;
    if (auto saved = savedLocationWithKey(key)) {
        userLocation->setSortOrder(saved->sortOrder());
        std::erase(locations, saved);
    } else if (m_savedLocations.empty()) {
        NBUnitPreferences::sharedPreferences()->selectInitialUnitSystemIfNeededWithInitialLocation(
            userLocation->location() ? &*userLocation->location() : nullptr);
        firstSave = true;
    }
    m_userLocationDao->create(*userLocation, key);
    locations.push_back(userLocation);
    setSavedLocations(std::move(locations));

    if (auto delegate = this->delegate())
        delegate->savedUserLocation(*this, userLocation);
    registerFavoriteIfChanged(previousFavorite);
    if (firstSave)
        setActiveUserLocation(userLocation);
    syncToCloud();
}

NBUserLocationsController::UserLocationPtr NBUserLocationsController::saveLocationWithLocation(const NBLocation& location,
    const std::optional<plat::Placemark>& placemark)
{
    UserLocationPtr userLocation;
    if (location.key())
        userLocation = savedLocationWithKey(*location.key());
    if (!userLocation)
        userLocation = std::make_shared<NBUserLocation>();
    userLocation->setLocation(location);
    if (placemark) {
        userLocation->setPinpointLocation(placemark);
        userLocation->setPrecisionCoordinate(coordinateOf(*placemark));
    }
    saveLocation(userLocation);
    return userLocation;
}

NBUserLocationsController::UserLocationPtr NBUserLocationsController::saveCurrentGeoLocation()
{
    auto gps = currentGeoLocation();
    if (!gps || !gps->location())
        return nullptr;
    return saveLocationWithLocation(*gps->location(), gps->pinpointLocation());
}

void NBUserLocationsController::userLocationWithLocation(const NBLocation& location, CompletionHandler completionHandler)
{
    if (location.key()) {
        if (auto saved = savedLocationWithKey(*location.key()); saved && saved->location() == location) {
            if (completionHandler)
                completionHandler(saved, std::nullopt);
            return;
        }
    }
    auto coordinate = location.coordinate();
    std::weak_ptr<NBUserLocationsController> weakSelf = weak_from_this();
    m_geocodingQueue->queueReverseGeocodeForCoordinate({ coordinate.latitude, coordinate.longitude },
        [weakSelf, location, completionHandler](const std::optional<plat::Placemark>& placemark, const std::optional<plat::Error>&) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            auto saved = self->saveLocationWithLocation(location, placemark);
            if (completionHandler)
                completionHandler(saved, std::nullopt);
        });
}

void NBUserLocationsController::userLocationWithPlacemark(const plat::Placemark& placemark, CompletionHandler completionHandler)
{
    cancelLocationService();
    auto service = lookupByPosition(coordinateOf(placemark));
    m_locationService = service;
    std::weak_ptr<NBUserLocationsController> weakSelf = weak_from_this();
    service->retrieveLocationWithCompletionHandler([weakSelf, placemark, completionHandler](const NBEntity& result, const std::optional<plat::Error>& error) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        if (error) {
            if (completionHandler)
                completionHandler(nullptr, error);
            return;
        }
        if (self->m_locationService && self->m_locationService->isCancelled())
            return;
        if (auto location = locationOf(result)) {
            auto saved = self->saveLocationWithLocation(*location, placemark);
            if (completionHandler)
                completionHandler(saved, std::nullopt);
        }
    });
}

void NBUserLocationsController::batchUpdateLocations(const std::vector<UserLocationPtr>& userLocations)
{
    auto previousFavorite = favoriteKey();
    for (auto& userLocation : userLocations) {
        if (!userLocation || !userLocation->key())
            continue;
        auto saved = std::ranges::find_if(m_savedLocations, [&](const UserLocationPtr& s) { return *s == *userLocation; });
        if (saved == m_savedLocations.end())
            continue;
        // The caller may hand other objects for the same locations: the saved ones take the order.
        (*saved)->setSortOrder(userLocation->sortOrder());
        m_userLocationDao->update(**saved, *userLocation->key());
    }
    sortSavedLocations();
    registerFavoriteIfChanged(previousFavorite);
    syncToCloud();
}

void NBUserLocationsController::deleteLocationByKey(const std::string& key)
{
    auto saved = savedLocationWithKey(key);
    if (!saved)
        return;
    auto previousFavorite = favoriteKey();
    auto gps = currentGeoLocation();
    bool shownByGpsPage = gps && gps->key() == key;
    m_userLocationDao->deleteEntityById(key, !shownByGpsPage);
    auto locations = m_savedLocations;
    std::erase(locations, saved);
    setSavedLocations(std::move(locations));
    registerFavoriteIfChanged(previousFavorite);
    syncToCloud();
}

bool NBUserLocationsController::isWellFormedLocationKey(const std::string& key)
{
    if (key.empty() || key.size() > 64)
        return false;
    return std::ranges::all_of(key, [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    });
}

void NBUserLocationsController::mergeLocationsFromiCloud(const plat::PropertyList::Array& locationDictionaries)
{
    // Outside input: only dictionaries with a well-formed key, each key once.
    std::vector<NBLocation> cloudLocations;
    std::set<std::string> cloudKeys;
    for (auto& element : locationDictionaries) {
        auto* dictionary = element.asDictionary();
        if (!dictionary)
            continue;
        auto location = NBLocation::nb_locationFromiCloudLocationDictionary(*dictionary);
        if (!location.key() || !isWellFormedLocationKey(*location.key()) || !cloudKeys.insert(*location.key()).second) {
            plat::log::warning("Skipping a malformed location of the cloud list");
            continue;
        }
        cloudLocations.push_back(std::move(location));
    }
    if (cloudLocations.empty())
        return;

    auto previousFavorite = favoriteKey();
    auto existing = m_userLocationDao->findAllUserLocations();
    if (auto delegate = this->delegate())
        delegate->userLocationsControllerWillMakeSignificantChangesToUserLocations(*this);

    std::map<std::string, UserLocationPtr> existingByKey;
    for (auto& userLocation : existing) {
        if (auto key = userLocation->key())
            existingByKey.emplace(*key, userLocation);
    }
    // The cloud list decides which locations are saved. Only the dropped ones lose their cached
    // weather (unless the GPS page shows that key); the others are rewritten below.
    auto gps = currentGeoLocation();
    for (auto& [key, userLocation] : existingByKey) {
        bool dropped = !cloudKeys.contains(key);
        bool shownByGpsPage = gps && gps->key() == key;
        m_userLocationDao->deleteEntityById(key, dropped && !shownByGpsPage);
    }
    for (auto& id : m_userLocationDao->entityIds())
        m_userLocationDao->deleteEntityById(id, false);

    bool addedNew = false;
    std::int32_t sortOrder = 0;
    for (auto& location : cloudLocations) {
        auto key = *location.key();
        UserLocationPtr userLocation;
        if (auto found = existingByKey.find(key); found != existingByKey.end()) {
            userLocation = found->second;
        } else {
            userLocation = std::make_shared<NBUserLocation>();
            auto coordinate = location.coordinate();
            userLocation->setLocation(location);
            userLocation->setPrecisionCoordinate({ coordinate.latitude, coordinate.longitude });
            userLocation->setLastUpdated(plat::Date::fromTimeIntervalSince1970(1));
            addedNew = true;
        }
        // The merged list takes the cloud's order, numbered without gaps or repeats.
        userLocation->setSortOrder(sortOrder++);
        m_userLocationDao->create(*userLocation, key);
    }
    adoptStoredLocations(m_userLocationDao->findAllUserLocations());

    if (auto delegate = this->delegate())
        delegate->userLocationsControllerDidMakeSignificantChangesToUserLocations(*this);
    registerFavoriteIfChanged(previousFavorite);
    if (addedNew)
        refreshOldLocations();
}

// MARK: Refresh

void NBUserLocationsController::refreshOldLocations()
{
    auto calendar = plat::Calendar::gregorian();
    auto now = plat::Date::now();
    std::vector<std::string> keys;
    for (auto& saved : m_savedLocations) {
        if (!saved->key())
            continue;
        bool old = !saved->lastUpdated() || std::abs(calendar.daysBetween(*saved->lastUpdated(), now)) >= OldLocationDays;
        if (old)
            keys.push_back(*saved->key());
    }
    if (!keys.empty())
        refreshLocationsWithKeys(keys);
}

void NBUserLocationsController::refreshLocationsWithKeys(const std::vector<std::string>& keys)
{
    if (m_serviceQueue)
        m_serviceQueue->cancelAllServices();
    auto queue = NBServiceQueue::create();
    m_serviceQueue = queue;
    for (auto& key : keys) {
        auto service = lookupByKey(key);
        service->setShouldBypassCache(true);
        queue->addService(service);
    }
    std::weak_ptr<NBUserLocationsController> weakSelf = weak_from_this();
    // Compared, never locked: a queue must not own a reference to itself.
    const NBServiceQueue* thisQueue = queue.get();
    queue->setCompletionHandler([weakSelf, thisQueue](const std::vector<std::shared_ptr<NBNetworkService>>& services, const std::optional<plat::Error>&) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        std::vector<NBLocation> fetched;
        for (auto& service : services) {
            if (service->error())
                continue;
            if (auto location = locationOf(service->result()))
                fetched.push_back(*location);
        }
        if (!fetched.empty()) {
            if (auto delegate = self->delegate())
                delegate->userLocationsControllerWillMakeSignificantChangesToUserLocations(*self);
            for (auto& location : fetched) {
                if (!location.key())
                    continue;
                auto saved = self->savedLocationWithKey(*location.key());
                if (!saved)
                    continue;
                saved->setLocation(location);
                saved->setLastUpdated(plat::Date::now());
                self->m_userLocationDao->update(*saved, *location.key());
            }
            self->adoptStoredLocations(self->m_userLocationDao->findAllUserLocations());
            if (auto delegate = self->delegate())
                delegate->userLocationsControllerDidMakeSignificantChangesToUserLocations(*self);
        }
        // A queue cancelled after its completion was already on its way still completes: the
        // refresh that replaced it is not forgotten with it.
        if (self->m_serviceQueue.get() == thisQueue)
            self->m_serviceQueue = nullptr;
    });
    queue->start();
}

void NBUserLocationsController::applicationDidEnterBackground()
{
    if (auto active = activeUserLocation())
        NBUserPreferences::sharedUserPreferences()->setLastViewedLocationIdentifier(active->identifier());
}
