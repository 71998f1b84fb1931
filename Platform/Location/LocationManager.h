#pragma once

#include "Platform/Location/Location.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace plat {

struct Error;
class LocationManager;

/// The phone's authorization states, with their numeric values (product code stores and compares
/// the numbers).
enum class AuthorizationStatus : int {
    NotDetermined = 0,
    Restricted = 1,
    Denied = 2,
    AuthorizedAlways = 3,
    AuthorizedWhenInUse = 4,
};

/// What a location manager tells its delegate. Every call arrives on the main thread from a block
/// queued on the main queue, never from inside the call that caused it.
class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;
    /// New fixes, oldest first; product code uses the last one.
    virtual void didUpdateLocations(LocationManager&, const std::vector<Location>&) { }
    /// Domain `locationError::Domain`; code 1 (`Denied`) when access is refused.
    virtual void didFailWithError(LocationManager&, const Error&) { }
    /// Sent once soon after the delegate is set (the status at that time) and on every change.
    virtual void didChangeAuthorizationStatus(LocationManager&, AuthorizationStatus) { }
};

/// Delivers position fixes to its delegate. There is no hardware here: fixes come from the
/// process-wide `LocationSimulator` (a fixed position, a script of fixes, or positions injected by
/// tests and app scripts), and so do the authorization status and whether location services are
/// on. Main thread only.
///
/// While updating, the manager reports the source's current fix once when updates start (when
/// access is granted) and then every new fix at least `distanceFilter` metres from the last one it
/// reported. Updates asked for before the user answered the authorization request wait for the
/// answer; updates with access refused or services off fail with `locationError::Denied`.
class LocationManager : public std::enable_shared_from_this<LocationManager> {
public:
    static std::shared_ptr<LocationManager> create();
    ~LocationManager();

    LocationManager(const LocationManager&) = delete;
    LocationManager& operator=(const LocationManager&) = delete;

    std::shared_ptr<LocationManagerDelegate> delegate() const { return m_delegate.lock(); }
    /// Held weakly. Setting a delegate queues `didChangeAuthorizationStatus` with the current
    /// status, as the phone does when a manager gets its delegate.
    void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate);

    LocationDistance distanceFilter() const { return m_distanceFilter; }
    void setDistanceFilter(LocationDistance metres) { m_distanceFilter = metres; }
    LocationAccuracy desiredAccuracy() const { return m_desiredAccuracy; }
    void setDesiredAccuracy(LocationAccuracy accuracy) { m_desiredAccuracy = accuracy; }

    /// Asks the user for access while the app is in use. Does nothing unless the status is
    /// `NotDetermined`; otherwise the simulated user answers (see
    /// `LocationSimulator::setAuthorizationAnswer`) and every manager's delegate hears the new
    /// status.
    void requestWhenInUseAuthorization();

    void startUpdatingLocation();
    /// Stops updates; fixes and errors already queued for the delegate are dropped.
    void stopUpdatingLocation();
    bool isUpdatingLocation() const { return m_updating; }

    /// The last fix reported to the delegate, if any.
    const std::optional<Location>& location() const { return m_lastReported; }

    static AuthorizationStatus authorizationStatus();
    static bool locationServicesEnabled();

private:
    friend class LocationSimulator;
    LocationManager() = default;

    // Called by the simulator on the main thread.
    void sourceDidUpdate();
    void sourceDidFail(const Error& error);
    void authorizationDidChange(AuthorizationStatus status);

    void deliverCurrentFix(bool onStart);
    void failDenied();
    void queue(std::function<void(LocationManager&, LocationManagerDelegate&)> call, bool whileUpdatingOnly);

    std::weak_ptr<LocationManagerDelegate> m_delegate;
    LocationDistance m_distanceFilter { DistanceFilterNone };
    LocationAccuracy m_desiredAccuracy { accuracy::Best };
    bool m_updating { false };
    // Bumped by start/stop so that blocks queued for an earlier run of updates are dropped.
    std::uint64_t m_generation { 0 };
    std::optional<Location> m_lastReported;
};

}
