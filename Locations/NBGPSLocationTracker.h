#pragma once

#include "Locations/Forward.h"
#include "Locations/NBGeoLocationLookup.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Observable.h"
#include "Platform/Location/LocationManager.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class NBLocationService;

/// The GPS tracking of the locations controller: runs the location manager and turns each fresh
/// fix into a GPS user location — its weather location looked up by position, its placemark
/// reverse-geocoded — which it hands to the controller's `setCurrentGeoLocation`, where the
/// replacement rule decides. It keeps the one completion block waiting for the next GPS result.
///
/// It also holds the controller's one weather-location lookup by position: a fix and a street
/// address the user picked share it, so whichever starts later cancels the other.
///
/// It tells how the lookup of the latest fix stands (`lookupProperty`), and keeps a fix whose
/// lookup failed, so that a refresh can look it up again: a device that stays where it is sends
/// no new fix (the distance filter), and would otherwise wait for one for ever.
///
/// Owned by the controller, which it holds weakly; the controller forwards its GPS methods here.
/// Main thread only. The completion block is always called from a block queued on the main
/// queue, never from inside the call that produced the result.
class NBGPSLocationTracker : public plat::LocationManagerDelegate
    , public std::enable_shared_from_this<NBGPSLocationTracker> {
public:
    using UserLocationPtr = std::shared_ptr<NBUserLocation>;
    using CompletionHandler = std::function<void(const UserLocationPtr& userLocation, const std::optional<plat::Error>& error)>;

    /// Tracking starts off; the location manager is made on the first start.
    static std::shared_ptr<NBGPSLocationTracker> create(std::weak_ptr<NBUserLocationsController> controller,
        std::shared_ptr<NBGeocodingQueue> geocodingQueue);
    ~NBGPSLocationTracker() override;

    NBGPSLocationTracker(const NBGPSLocationTracker&) = delete;
    NBGPSLocationTracker& operator=(const NBGPSLocationTracker&) = delete;

    /// None until tracking first started.
    const std::shared_ptr<plat::LocationManager>& locationManager() const { return m_locationManager; }

    /// Keeps `completionHandler` for the next GPS result, replacing a waiting one (which is then
    /// never called).
    void setCompletionHandler(CompletionHandler completionHandler) { m_completionHandler = std::move(completionHandler); }
    /// (Re)starts location updates.
    void startTracking();
    /// Stops updates and clears the controller's GPS location.
    void stopTracking();
    /// Later, on the main queue: calls the waiting block once and forgets it.
    void notifyCompletionHandler(UserLocationPtr userLocation, std::optional<plat::Error> error);

    /// The weather-location lookup in flight, of a fix or of a picked address; none when idle.
    const std::shared_ptr<NBLocationService>& locationService() const { return m_locationService; }
    /// Cancels the lookup in flight and makes a lookup of `coordinate` the current one; the
    /// caller starts it.
    std::shared_ptr<NBLocationService> replaceLocationService(plat::LocationCoordinate2D coordinate);

    /// The lookup of the latest fix: running from the fix until its answer (and placemark) is in,
    /// then idle, or failed with the lookup's error. Stopping tracking makes it idle.
    plat::Observable<NBGeoLocationLookup>& lookupProperty() { return m_lookup; }
    /// Looks the fix whose lookup failed up again; false (and nothing happens) unless the latest
    /// lookup failed.
    bool retryFailedLookup();

    // plat::LocationManagerDelegate
    /// Uses the last fix unless it is `NBUserLocationsController::MaximumFixAge` seconds old or
    /// older (whole seconds, either direction).
    void didUpdateLocations(plat::LocationManager&, const std::vector<plat::Location>& locations) override;
    /// Denied access stops tracking; every failure reaches the waiting block.
    void didFailWithError(plat::LocationManager&, const plat::Error& error) override;
    /// Denied or restricted stops tracking (and an app set to open at the first page opens at the
    /// favourite instead); granted starts it; undetermined asks for access when in use.
    void didChangeAuthorizationStatus(plat::LocationManager&, plat::AuthorizationStatus status) override;

private:
    NBGPSLocationTracker(std::weak_ptr<NBUserLocationsController> controller, std::shared_ptr<NBGeocodingQueue> geocodingQueue);
    /// Looks the weather location of `fix` up, replacing the lookup in flight.
    void lookUp(const plat::Location& fix);
    void setLookup(NBGeoLocationLookup::Phase phase, std::optional<plat::Error> error = std::nullopt);

    std::weak_ptr<NBUserLocationsController> m_controller;
    std::shared_ptr<NBGeocodingQueue> m_geocodingQueue;
    std::shared_ptr<plat::LocationManager> m_locationManager;
    std::shared_ptr<NBLocationService> m_locationService;
    CompletionHandler m_completionHandler;
    plat::Observable<NBGeoLocationLookup> m_lookup;
    /// The fix whose lookup failed last; none once a lookup succeeded.
    std::optional<plat::Location> m_failedFix;
};
