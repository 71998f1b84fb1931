#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Location/LocationManager.h"

#include <functional>
#include <memory>
#include <optional>

class NBGeocodingQueue;
class NBLocationService;
class NBUserLocation;
class NBUserLocationsDAO;
namespace plat {
class Timer;
}

/// A widget's own lookup of where the device is: one position fix, the weather service's location
/// for it, a street-level placemark, stored as the widget's one last known location
/// ("lastKnownLocation" in its saved-locations store) and handed to the caller. Every successful
/// lookup also sets the widget's unit system from the country it found (imperial in "US" and
/// "BZ", metric elsewhere, every unit reset).
///
/// A lookup keeps receiving fixes until one is no older than 59 whole seconds, or until 15 s have
/// passed: a stale fix never ends it, and it never hangs. Each lookup calls its handler once, on
/// the main thread: with the new record and no error, or with the stored record (none when nothing
/// is stored) and the error — the location manager's, the weather service's, or one of
/// `ErrorDomain` when the time ran out or the service found nothing without saying why. A new
/// lookup replaces the handler; a service lookup still running for the earlier one is cancelled
/// and never answers. A failed reverse geocoding still stores and reports the record, without a
/// placemark.
///
/// The fix's coordinate and the placemark are never logged. Main thread only.
class NBLocationManager : public plat::LocationManagerDelegate
    , public std::enable_shared_from_this<NBLocationManager> {
public:
    static constexpr const char* LastKnownLocationId = "lastKnownLocation";
    static constexpr const char* ErrorDomain = "com.nimbrix.NBLocationManagerErrorDomain";
    enum ErrorCode : int {
        /// The weather service ended without a location and without an error.
        NoLocationFound = 1,
        /// No fix young enough arrived in time.
        TimedOut = 2,
    };
    /// The oldest fix taken, in whole seconds.
    static constexpr double MaximumFixAge = 59;
    static constexpr double LookupTimeout = 15;

    using CompletionHandler = std::function<void(const std::shared_ptr<NBUserLocation>& userLocation, const std::optional<plat::Error>& error)>;

    /// Asks for access to the position while in use at once; no updates run yet. `geocodingQueue`
    /// is for tests; by default the manager makes its own.
    static std::shared_ptr<NBLocationManager> create(std::shared_ptr<NBGeocodingQueue> geocodingQueue = nullptr);
    ~NBLocationManager() override;

    /// Starts a lookup whose outcome goes to `handler` (replacing an earlier one).
    void retrieveCurrentUserLocationWithCompletionHandler(CompletionHandler handler);

    /// The stored last known location (a copy, flagged as the GPS location); none when nothing
    /// readable is stored.
    std::shared_ptr<NBUserLocation> cachedUserLocation() const;

    const std::shared_ptr<plat::LocationManager>& locationManager() const { return m_locationManager; }
    /// The service lookup running now; null otherwise.
    const std::shared_ptr<NBLocationService>& locationService() const { return m_locationService; }
    const std::shared_ptr<NBUserLocationsDAO>& userLocationsDao() const { return m_userLocationsDao; }
    const std::shared_ptr<NBGeocodingQueue>& geocodingQueue() const { return m_geocodingQueue; }
    bool isLookingUp() const { return m_waitingForFix; }

    // plat::LocationManagerDelegate.
    void didUpdateLocations(plat::LocationManager&, const std::vector<plat::Location>& locations) override;
    void didFailWithError(plat::LocationManager&, const plat::Error& error) override;

private:
    NBLocationManager() = default;
    void stopWaitingForFix();
    void lookUp(const plat::Location& fix);
    void finishWithStoredRecord(const plat::Error& error);
    void report(const std::shared_ptr<NBUserLocation>& userLocation, const std::optional<plat::Error>& error);

    std::shared_ptr<plat::LocationManager> m_locationManager;
    std::shared_ptr<NBLocationService> m_locationService;
    std::shared_ptr<NBUserLocationsDAO> m_userLocationsDao;
    std::shared_ptr<NBGeocodingQueue> m_geocodingQueue;
    CompletionHandler m_completionHandler;
    std::shared_ptr<plat::Timer> m_timeout;
    bool m_waitingForFix { false };
};
