/*
 * Keeps the user's saved locations and the device's GPS location, and carries changes to the
 * store, the delegate, push registration and the cloud. The saved list lives in memory in sort
 * order beside its stored copy, and the favourite is whatever stands first. GPS tracking,
 * geocoding, cloud merging and the refresh of old locations are done by helpers, whose results are
 * applied here. Screens share the location objects, so stored values are copied into existing
 * objects where the key matches. The callbacks made here hold the controller weakly and do nothing
 * once it is gone.
 */
#include "Locations/NBUserLocationsController.h"

#include "Locations/NBFavoriteLocationRegistering.h"
#include "Locations/NBGPSLocationTracker.h"
#include "Locations/NBGeocodingQueue.h"
#include "Locations/NBLocationsCloudMerge.h"
#include "Locations/NBLocationsCloudSyncing.h"
#include "Locations/NBStaleLocationsRefresher.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsControllerDelegate.h"
#include "Locations/NBUserLocationsDAO.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "NBKit/Model/NBLocation.h"
#include "NBKit/Model/NBUnitPreferences.h"
#include "NBKit/Services/NBLocationService.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <algorithm>

namespace {

// The application's notification, by name: the locations library does not link the UI.
constexpr const char* DidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";

plat::LocationCoordinate2D coordinateOf(const plat::Placemark& placemark)
{
    return placemark.location ? placemark.location->coordinate() : plat::LocationCoordinate2D {};
}

}

// The steps here need a controller already owned by a shared_ptr: in the constructor
// weak_from_this would still be empty, and the refresh's results would find no controller to go
// to. The forwarding GPS methods need the tracker made here, so a controller is usable once this
// returns.
std::shared_ptr<NBUserLocationsController> NBUserLocationsController::create()
{
    auto controller = std::shared_ptr<NBUserLocationsController>(new NBUserLocationsController());
    controller->m_gpsTracker = NBGPSLocationTracker::create(controller, controller->m_geocodingQueue);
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
    m_staleLocationsRefresher = NBStaleLocationsRefresher::create();
}

// The helpers' destructors cancel the refresh, the fix's lookup and the location updates.
NBUserLocationsController::~NBUserLocationsController()
{
    if (m_addressLookup)
        m_addressLookup->cancel();
}

// MARK: Locations

NBUserLocationsController::UserLocationPtr NBUserLocationsController::currentGeoLocation()
{
    // The last known location stands in until a first fix arrives, and is looked for again on
    // later calls while there is none. It goes straight into the field: neither the delegate nor
    // the observable hears of it. The GPS flag is set by hand because an archived location does
    // not carry it.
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
    // A fix at the same place keeps the current object and notifies nobody. A null argument never
    // equals a location, so clearing goes on to the end. The field is read directly, so a stored
    // last location that nobody has asked for yet is not compared.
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
    // The GPS location, when there is one, takes index 0 and moves the saved ones up by one: with
    // saved A and B the list is GPS, A, B, or just A, B without it. userLocationAtIndex counts the
    // same way.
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
        // Copying the whole value keeps the object's address, so holders of the old pointer see
        // the stored data. A location whose key is new stays the object the store returned.
        if (existing) {
            *existing = *userLocation;
            userLocation = existing;
        }
    }
    setSavedLocations(std::move(stored));
}

void NBUserLocationsController::sortSavedLocations()
{
    // Locations with equal sort orders keep their relative order: A 2, B 0, C 2 becomes B, A, C.
    // The unplaced value -1 sorts ahead of 0.
    std::ranges::stable_sort(m_savedLocations, [](const UserLocationPtr& a, const UserLocationPtr& b) { return a->compare(*b) < 0; });
}

void NBUserLocationsController::syncToCloud()
{
    if (auto cloud = iCloudController())
        cloud->syncLocationsToiCloud();
}

void NBUserLocationsController::registerFavoriteIfChanged(const std::optional<std::string>& previousKey)
{
    // Callers take previousKey before they change the list. From A to A is silent, from A to B or
    // to none is announced, and from none to none is silent.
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

const std::shared_ptr<plat::LocationManager>& NBUserLocationsController::locationManager() const
{
    return m_gpsTracker->locationManager();
}

const std::shared_ptr<NBLocationService>& NBUserLocationsController::locationService() const
{
    return m_gpsTracker->locationService();
}

void NBUserLocationsController::startTrackingGeoLocationWithCompletionHandler(CompletionHandler completionHandler)
{
    m_gpsTracker->setCompletionHandler(std::move(completionHandler));
    startTrackingGeoLocation();
}

void NBUserLocationsController::startTrackingGeoLocation()
{
    m_gpsTracker->startTracking();
}

void NBUserLocationsController::stopTrackingGeoLocation()
{
    m_gpsTracker->stopTracking();
}

void NBUserLocationsController::notifyGeoCompletionHandlerWithLocation(UserLocationPtr userLocation, std::optional<plat::Error> error)
{
    m_gpsTracker->notifyCompletionHandler(std::move(userLocation), std::move(error));
}

plat::Observable<NBGeoLocationLookup>& NBUserLocationsController::geoLocationLookupProperty()
{
    return m_gpsTracker->lookupProperty();
}

bool NBUserLocationsController::retryGeoLocationLookup()
{
    return m_gpsTracker->retryFailedLookup();
}

void NBUserLocationsController::didUpdateLocations(plat::LocationManager& manager, const std::vector<plat::Location>& locations)
{
    m_gpsTracker->didUpdateLocations(manager, locations);
}

void NBUserLocationsController::didFailWithError(plat::LocationManager& manager, const plat::Error& error)
{
    m_gpsTracker->didFailWithError(manager, error);
}

void NBUserLocationsController::didChangeAuthorizationStatus(plat::LocationManager& manager, plat::AuthorizationStatus status)
{
    m_gpsTracker->didChangeAuthorizationStatus(manager, status);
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
        // Saving a known key again replaces its object but keeps its place: with orders 0, 1, 2,
        // the middle location comes back with 1 and sorts into the middle. The given object may be
        // the saved one itself; it is then taken out of the copy and appended again.
        userLocation->setSortOrder(saved->sortOrder());
        std::erase(locations, saved);
    } else if (m_savedLocations.empty()) {
        // The unit system is chosen from the first location before the delegate hears of the save,
        // so a screen drawn from that call can already use it.
        NBUnitPreferences::sharedPreferences()->selectInitialUnitSystemIfNeededWithInitialLocation(
            userLocation->location() ? &*userLocation->location() : nullptr);
        firstSave = true;
    }
    m_userLocationDao->create(*userLocation, key);
    locations.push_back(userLocation);
    setSavedLocations(std::move(locations));

    // Store and list both hold the location by now, so the delegate can look it up. Activation
    // follows for a first save, and the upload is requested last, when the local changes are done.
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
    // A saved object is changed in place, so screens that hold it follow. Without a new placemark,
    // its old placemark and exact point stay.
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
    // What is saved is built from the GPS location's parts, so the list gets an ordinary location
    // and the GPS object keeps its flag.
    auto gps = currentGeoLocation();
    if (!gps || !gps->location())
        return nullptr;
    return saveLocationWithLocation(*gps->location(), gps->pinpointLocation());
}

void NBUserLocationsController::userLocationWithLocation(const NBLocation& location, CompletionHandler completionHandler)
{
    if (location.key()) {
        // A location already saved unchanged is answered at once, inside this call; otherwise the
        // answer waits for the geocoder. Callers must cope with both orders.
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
            // A geocoding error is not passed on: the placemark is then absent and the location is
            // saved without a new one.
            auto saved = self->saveLocationWithLocation(location, placemark);
            if (completionHandler)
                completionHandler(saved, std::nullopt);
        });
}

void NBUserLocationsController::userLocationWithPlacemark(const plat::Placemark& placemark, CompletionHandler completionHandler)
{
    // A pick has a lookup of its own: a GPS fix arriving meanwhile must not cancel it (a cancelled
    // lookup never answers, and the address screen would wait for ever), nor the pick the fix's.
    if (m_addressLookup)
        m_addressLookup->cancel();
    auto coordinate = coordinateOf(placemark);
    m_addressLookup = NBLocationService::serviceWithLocationCoordinate(NBCoordinate { coordinate.latitude, coordinate.longitude });
    std::weak_ptr<NBUserLocationsController> weakSelf = weak_from_this();
    // Held weakly so that the lookup's handler does not own the lookup; locked later, it serves to
    // tell whether this is still the current one.
    std::weak_ptr<NBLocationService> weakLookup = m_addressLookup;
    m_addressLookup->retrieveLocationWithCompletionHandler(
        [weakSelf, weakLookup, placemark, completionHandler](const NBEntity& result, const std::optional<plat::Error>& error) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            if (error) {
                if (completionHandler)
                    completionHandler(nullptr, error);
                return;
            }
            // A later pick replaced this one: only the latest is answered.
            if (self->m_addressLookup != weakLookup.lock())
                return;
            if (auto location = result.as<NBLocation>()) {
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
        // Equality is by identifier, so an object flagged as the GPS location, such as
        // 123_GEOLOCATION, does not match the saved 123.
        auto saved = std::ranges::find_if(m_savedLocations, [&](const UserLocationPtr& s) { return *s == *userLocation; });
        if (saved == m_savedLocations.end())
            continue;
        // The caller may hand other objects for the same locations: the saved ones take the order.
        (*saved)->setSortOrder(userLocation->sortOrder());
        m_userLocationDao->update(**saved, *userLocation->key());
    }
    // Sorting waits until the loop is done, so the list being searched does not move under it.
    // Changing A 0, B 1 to A 1, B 0 puts B first and announces it as the new favourite.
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
    // A saved location and the GPS page can share cached weather under one key, so it is deleted
    // here only when that page shows another key or none.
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
    // One to 64 letters, digits and hyphens are accepted: 12-ab passes, 12_ab does not. Unlike
    // isalnum, the written-out ranges do not depend on the locale. With no underscore allowed, a
    // key cannot contain the GPS suffix.
    if (key.empty() || key.size() > 64)
        return false;
    return std::ranges::all_of(key, [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    });
}

void NBUserLocationsController::mergeLocationsFromiCloud(const plat::PropertyList::Array& locationDictionaries)
{
    NBLocationsCloudMerge merge(locationDictionaries);
    // Returning before the first delegate call keeps the will and did calls paired.
    if (merge.isEmpty())
        return;

    auto previousFavorite = favoriteKey();
    // The old records must be read before writeToStore, which deletes them from the store.
    auto existing = m_userLocationDao->findAllUserLocations();
    if (auto delegate = this->delegate())
        delegate->userLocationsControllerWillMakeSignificantChangesToUserLocations(*this);
    auto gps = currentGeoLocation();
    bool addedNew = merge.writeToStore(*m_userLocationDao, existing, gps ? gps->key() : std::nullopt);
    adoptStoredLocations(m_userLocationDao->findAllUserLocations());

    if (auto delegate = this->delegate())
        delegate->userLocationsControllerDidMakeSignificantChangesToUserLocations(*this);
    registerFavoriteIfChanged(previousFavorite);
    // A device that showed no location shows the first it is given, as after a first save: the
    // tablet has no page in view that would make one active.
    if (!activeUserLocation() && !m_savedLocations.empty())
        setActiveUserLocation(m_savedLocations.front());
    // Locations new from the cloud carry a 1970 fetch date, so the stale check picks them up. The
    // merge must be adopted first, because that check reads the saved list.
    if (addedNew)
        refreshOldLocations();
}

// MARK: Refresh

const std::shared_ptr<NBServiceQueue>& NBUserLocationsController::serviceQueue() const
{
    return m_staleLocationsRefresher->serviceQueue();
}

void NBUserLocationsController::refreshOldLocations()
{
    // Without the test for an empty list, a refresh with nothing to fetch would still cancel the
    // running one.
    auto keys = NBStaleLocationsRefresher::staleKeys(m_savedLocations, plat::Date::now());
    if (!keys.empty())
        refreshLocationsWithKeys(keys);
}

void NBUserLocationsController::refreshLocationsWithKeys(const std::vector<std::string>& keys)
{
    std::weak_ptr<NBUserLocationsController> weakSelf = weak_from_this();
    m_staleLocationsRefresher->refreshLocationsWithKeys(keys, [weakSelf](const std::vector<NBLocation>& fetched) {
        if (auto self = weakSelf.lock())
            self->applyRefreshedLocations(fetched);
    });
}

void NBUserLocationsController::applyRefreshedLocations(const std::vector<NBLocation>& fetched)
{
    if (auto delegate = this->delegate())
        delegate->userLocationsControllerWillMakeSignificantChangesToUserLocations(*this);
    for (auto& location : fetched) {
        if (!location.key())
            continue;
        // The location may have been deleted while the lookup ran; it is then skipped and not
        // brought back.
        auto saved = savedLocationWithKey(*location.key());
        if (!saved)
            continue;
        // Just the weather location and its date are set: sort order and placemark stay, and with
        // keys and order unchanged neither push nor cloud needs telling.
        saved->setLocation(location);
        saved->setLastUpdated(plat::Date::now());
        m_userLocationDao->update(*saved, *location.key());
    }
    adoptStoredLocations(m_userLocationDao->findAllUserLocations());
    if (auto delegate = this->delegate())
        delegate->userLocationsControllerDidMakeSignificantChangesToUserLocations(*this);
}

void NBUserLocationsController::applicationDidEnterBackground()
{
    // The identifier tells the GPS page from a saved location with the same key. Without an active
    // location the preference is left as it was.
    if (auto active = activeUserLocation())
        NBUserPreferences::sharedUserPreferences()->setLastViewedLocationIdentifier(active->identifier());
}
