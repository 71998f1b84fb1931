#pragma once

#include "Locations/Forward.h"
#include "Platform/Foundation/Error.h"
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

    std::weak_ptr<NBUserLocationsController> m_controller;
    std::shared_ptr<NBGeocodingQueue> m_geocodingQueue;
    std::shared_ptr<plat::LocationManager> m_locationManager;
    std::shared_ptr<NBLocationService> m_locationService;
    CompletionHandler m_completionHandler;
};
