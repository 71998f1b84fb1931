#pragma once

#include "Locations/Forward.h"
#include "Locations/NBGeoLocationLookup.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Observable.h"
#include "Platform/Foundation/ObserverToken.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Location/Forward.h"
#include "Platform/Location/LocationManager.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class NBLocation;
class NBLocationService;
class NBServiceQueue;

/// Owns the user's locations: the saved list with its order and favourite (the first saved
/// location), the device's GPS location and the active location (the one on screen). It is the
/// only writer of the saved-locations store; it saves what the search screens pick, applies
/// reorders and deletions, and keeps the push controller told of the favourite.
///
/// Three jobs run in helpers beside it, behind this interface: `NBGPSLocationTracker` runs
/// location updates and turns each fresh fix into a GPS user location; `NBStaleLocationsRefresher`
/// re-fetches saved locations whose weather location has grown old; `NBLocationsCloudMerge`
/// merges the list from the cloud store.
///
/// Every other part reads locations only through it: `userLocations()` (the GPS location first,
/// then the saved ones), the observable `activeUserLocationProperty()` and
/// `currentGeoLocationProperty()`, and the delegate. It tells the push controller when the
/// favourite changed (also to none) and the cloud-sync controller when the saved list changed.
///
/// Main thread only. The GPS completion block is always called from a block queued on the main
/// queue, never from inside the call that produced the result.
class NBUserLocationsController : public plat::LocationManagerDelegate
    , public std::enable_shared_from_this<NBUserLocationsController> {
public:
    using UserLocationPtr = std::shared_ptr<NBUserLocation>;
    using CompletionHandler = std::function<void(const UserLocationPtr& userLocation, const std::optional<plat::Error>& error)>;

    /// Saved locations not fetched for this many whole days (or more) are fetched again.
    static constexpr int OldLocationDays = 6;
    /// Fixes this many seconds old or older are ignored.
    static constexpr double MaximumFixAge = 60;
    static constexpr double DistanceFilter = 1250.0;

    /// Reads the saved list, makes the first saved location active, starts the refresh of old
    /// locations and follows the application's entering the background. Tracking stays off.
    static std::shared_ptr<NBUserLocationsController> create();
    ~NBUserLocationsController() override;

    NBUserLocationsController(const NBUserLocationsController&) = delete;
    NBUserLocationsController& operator=(const NBUserLocationsController&) = delete;

    // Locations.

    /// The GPS location; after a relaunch the last known one until a fresh fix replaces it.
    UserLocationPtr currentGeoLocation();
    /// The replacement rule of the GPS location, applied to every result of tracking:
    /// - When a GPS location is held and it is the same place as `userLocation` (its
    ///   `isEqualToUserLocation`), nothing happens: the held object stays, so the screens keep
    ///   theirs, and nothing is announced. Only a location already held counts: the last known
    ///   one of a previous run counts once `currentGeoLocation()` has read it.
    /// - Otherwise, when no location is saved yet and `userLocation` has a weather location, that
    ///   weather location is first saved with its placemark as a separate, ordinary location
    ///   (`saveLocationWithLocation`, with all a first save does): the first fix of a new
    ///   installation becomes the first saved location and the active one.
    /// - Then `userLocation` (or none) becomes the GPS location, marked as such, is stored as the
    ///   last known GPS location for the next launch (none clears it), is announced through
    ///   `currentGeoLocationProperty()` and is told to the delegate. Clearing always announces,
    ///   even when nothing was held.
    void setCurrentGeoLocation(UserLocationPtr userLocation);
    /// Announces every set of the GPS location (not the lazy load of the last known one).
    plat::Observable<UserLocationPtr>& currentGeoLocationProperty() { return m_currentGeoLocation; }

    const std::vector<UserLocationPtr>& savedLocations() const { return m_savedLocations; }
    /// The saved locations with the GPS location in front when there is one.
    std::vector<UserLocationPtr> userLocations();
    /// The location at `index` of `userLocations()`; none past the end.
    UserLocationPtr userLocationAtIndex(std::size_t index);
    /// The first saved location; none when the list is empty.
    UserLocationPtr favoriteUserLocation() const;
    /// The first saved location with that key; none when not saved.
    UserLocationPtr savedLocationWithKey(const std::string& key) const;

    const UserLocationPtr& activeUserLocation() const { return m_activeUserLocation.get(); }
    void setActiveUserLocation(UserLocationPtr userLocation) { m_activeUserLocation.set(std::move(userLocation)); }
    /// Every set is announced, changed or not.
    plat::Observable<UserLocationPtr>& activeUserLocationProperty() { return m_activeUserLocation; }

    // Collaborators (all held weakly).

    std::shared_ptr<NBUserLocationsControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<NBUserLocationsControllerDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<NBLocationsCloudSyncing> iCloudController() const { return m_iCloudController.lock(); }
    void setICloudController(std::weak_ptr<NBLocationsCloudSyncing> controller) { m_iCloudController = std::move(controller); }
    std::shared_ptr<NBFavoriteLocationRegistering> pushNotificationsController() const { return m_pushNotificationsController.lock(); }
    void setPushNotificationsController(std::weak_ptr<NBFavoriteLocationRegistering> controller) { m_pushNotificationsController = std::move(controller); }

    const std::shared_ptr<NBUserLocationsDAO>& userLocationDao() const { return m_userLocationDao; }
    const std::shared_ptr<NBGeocodingQueue>& geocodingQueue() const { return m_geocodingQueue; }
    /// None until tracking first started.
    const std::shared_ptr<plat::LocationManager>& locationManager() const;
    /// The weather-location lookup of the latest GPS fix; none when idle. A newer fix cancels it.
    const std::shared_ptr<NBLocationService>& locationService() const;
    /// The running refresh of old locations; none when idle.
    const std::shared_ptr<NBServiceQueue>& serviceQueue() const;

    // GPS.

    /// Keeps `completionHandler` for the next GPS result (replacing a waiting one, which is then
    /// never called) and starts tracking. The result is the GPS location held after the
    /// replacement rule, or the error of the lookup or of the location manager.
    void startTrackingGeoLocationWithCompletionHandler(CompletionHandler completionHandler);
    void startTrackingGeoLocation();
    /// Stops updates and clears the GPS location.
    void stopTrackingGeoLocation();
    /// Later, on the main queue: calls the waiting block once and forgets it.
    void notifyGeoCompletionHandlerWithLocation(UserLocationPtr userLocation, std::optional<plat::Error> error);
    /// How the weather-location lookup of the latest fix stands; announced at every change.
    plat::Observable<NBGeoLocationLookup>& geoLocationLookupProperty();
    /// Looks the latest fix up again when its lookup failed (the device sends no new fix while it
    /// stays where it is); false, and nothing happens, when there is no failed lookup.
    bool retryGeoLocationLookup();

    // Saving and editing.

    /// Stores the location (keeping the place of a saved location of the same key), announces it,
    /// and uploads the saved list. On the first save the unit system is chosen from it and it
    /// becomes the active location.
    void saveLocation(const UserLocationPtr& userLocation);
    /// Finds or makes the user location for the location's key, fills it and saves it.
    UserLocationPtr saveLocationWithLocation(const NBLocation& location, const std::optional<plat::Placemark>& placemark);
    /// A copy of the GPS location saved as an ordinary location (the GPS object itself stays
    /// the GPS location). None when there is no GPS location.
    UserLocationPtr saveCurrentGeoLocation();
    /// The saved user location of a picked city, saved (with a reverse-geocoded placemark) first
    /// when needed.
    void userLocationWithLocation(const NBLocation& location, CompletionHandler completionHandler);
    /// Looks up the weather location of a picked street address and saves it with the placemark.
    void userLocationWithPlacemark(const plat::Placemark& placemark, CompletionHandler completionHandler);
    /// Writes the sort orders the caller gave the saved locations.
    void batchUpdateLocations(const std::vector<UserLocationPtr>& userLocations);
    /// Deletes a saved location (and its cached weather, unless the GPS page shows that key).
    void deleteLocationByKey(const std::string& key);
    /// Replaces the saved list by the cloud's list of location dictionaries: the cloud list
    /// decides which locations are saved and their order (`NBLocationsCloudMerge` states the
    /// merge). Elements that are not dictionaries, or whose key is missing, malformed or
    /// repeated, are skipped; an empty result changes nothing. The delegate hears the change
    /// coming and done, the push controller a changed favourite; nothing is uploaded. With no
    /// active location before, the favourite becomes active (the first locations of a device are
    /// shown, however they arrive); an active one stays. Locations new to this device are then
    /// fetched in full.
    void mergeLocationsFromiCloud(const plat::PropertyList::Array& locationDictionaries);

    // Refresh.

    /// Re-fetches saved locations not fetched for `OldLocationDays` whole days or more.
    void refreshOldLocations();
    /// Re-fetches those saved locations, bypassing the result cache (cancelling a refresh
    /// running). What comes back replaces their weather locations, between the delegate's
    /// "will" and "did"; failures keep the old record.
    void refreshLocationsWithKeys(const std::vector<std::string>& keys);

    /// Stores the active location's identifier as the last viewed one.
    void applicationDidEnterBackground();

    /// Whether a location key is one the controller accepts from outside input: 1 to 64 ASCII
    /// letters, digits or '-'.
    static bool isWellFormedLocationKey(const std::string& key);

    // plat::LocationManagerDelegate: the GPS tracker is the location manager's delegate; these
    // hand a call to it.
    void didUpdateLocations(plat::LocationManager&, const std::vector<plat::Location>& locations) override;
    void didFailWithError(plat::LocationManager&, const plat::Error& error) override;
    void didChangeAuthorizationStatus(plat::LocationManager&, plat::AuthorizationStatus status) override;

private:
    NBUserLocationsController();
    void setSavedLocations(std::vector<UserLocationPtr> locations);
    void adoptStoredLocations(std::vector<UserLocationPtr> stored);
    /// Writes refreshed weather locations into the saved ones of their keys and the store.
    void applyRefreshedLocations(const std::vector<NBLocation>& fetched);
    void sortSavedLocations();
    void syncToCloud();
    /// Asks the push controller to register the favourite when its key is no longer `previousKey`.
    void registerFavoriteIfChanged(const std::optional<std::string>& previousKey);
    std::optional<std::string> favoriteKey() const;

    UserLocationPtr m_geoLocation;                         // the held GPS location
    plat::Observable<UserLocationPtr> m_currentGeoLocation; // announces the setter's changes
    std::weak_ptr<NBUserLocationsControllerDelegate> m_delegate;
    std::vector<UserLocationPtr> m_savedLocations;
    plat::Observable<UserLocationPtr> m_activeUserLocation;
    std::weak_ptr<NBLocationsCloudSyncing> m_iCloudController;
    std::weak_ptr<NBFavoriteLocationRegistering> m_pushNotificationsController;
    std::shared_ptr<NBUserLocationsDAO> m_userLocationDao;
    std::shared_ptr<NBGeocodingQueue> m_geocodingQueue;
    std::shared_ptr<NBGPSLocationTracker> m_gpsTracker;
    /// The lookup of the latest picked street address; a newer pick cancels it.
    std::shared_ptr<NBLocationService> m_addressLookup;
    std::shared_ptr<NBStaleLocationsRefresher> m_staleLocationsRefresher;
    plat::ObserverToken m_backgroundObservation;
};
