/*
 * Turns changes in the shared simulator into delegate calls. Starting updates, or a push from the
 * simulator, leads to deliverCurrentFix or failDenied, which hand a closure to queue. That runs it
 * later on the main queue and, for fixes and errors, drops it when updates were stopped or
 * restarted meanwhile. Position, authorization status and services switch live in the simulator
 * and are read from there, so a manager holds just its settings, its run counter and its last fix.
 */
#include "Platform/Location/LocationManager.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Location/LocationErrors.h"
#include "Platform/Location/LocationSimulator.h"

namespace plat {

std::shared_ptr<LocationManager> LocationManager::create()
{
    // Shared ownership is required, because queue takes a weak reference to the manager with
    // weak_from_this. The constructor is private, which rules out make_shared.
    auto manager = std::shared_ptr<LocationManager>(new LocationManager());
    LocationSimulator::shared().registerManager(manager);
    return manager;
}

LocationManager::~LocationManager() = default;

AuthorizationStatus LocationManager::authorizationStatus()
{
    return LocationSimulator::shared().authorizationStatus();
}

bool LocationManager::locationServicesEnabled()
{
    return LocationSimulator::shared().servicesEnabled();
}

void LocationManager::setDelegate(std::weak_ptr<LocationManagerDelegate> delegate)
{
    m_delegate = std::move(delegate);
    if (m_delegate.expired())
        return;
    auto status = authorizationStatus();
    queue([status](LocationManager& self, LocationManagerDelegate& d) { d.didChangeAuthorizationStatus(self, status); }, false);
}

void LocationManager::requestWhenInUseAuthorization()
{
    if (authorizationStatus() != AuthorizationStatus::NotDetermined)
        return;
    LocationSimulator::shared().answerAuthorizationRequest();
}

void LocationManager::startUpdatingLocation()
{
    // Both fields change before anything is queued: the closure captures the new generation and
    // runs only while m_updating is set. The flag also stays set when access is refused or
    // undecided, so a later grant starts delivery through authorizationDidChange.
    m_updating = true;
    ++m_generation;
    auto status = authorizationStatus();
    if (!locationServicesEnabled() || status == AuthorizationStatus::Denied || status == AuthorizationStatus::Restricted) {
        failDenied();
        return;
    }
    if (status == AuthorizationStatus::NotDetermined)
        return; // waits for the user's answer
    deliverCurrentFix(true);
}

void LocationManager::stopUpdatingLocation()
{
    m_updating = false;
    ++m_generation;
}

void LocationManager::sourceDidUpdate()
{
    if (m_updating && locationServicesEnabled() && (authorizationStatus() == AuthorizationStatus::AuthorizedAlways || authorizationStatus() == AuthorizationStatus::AuthorizedWhenInUse))
        deliverCurrentFix(false);
}

void LocationManager::sourceDidFail(const Error& error)
{
    // Services are not checked here, since switching them off reports its error by this very path.
    if (!m_updating)
        return;
    queue([error](LocationManager& self, LocationManagerDelegate& d) { d.didFailWithError(self, error); }, true);
}

void LocationManager::authorizationDidChange(AuthorizationStatus status)
{
    queue([status](LocationManager& self, LocationManagerDelegate& d) { d.didChangeAuthorizationStatus(self, status); }, false);
    if (!m_updating)
        return;
    if (status == AuthorizationStatus::Denied || status == AuthorizationStatus::Restricted || !locationServicesEnabled())
        failDenied();
    else if (status != AuthorizationStatus::NotDetermined)
        deliverCurrentFix(true);
}

void LocationManager::deliverCurrentFix(bool onStart)
{
    auto fix = LocationSimulator::shared().currentFix();
    if (!fix) {
        if (onStart) {
            auto error = Error::make(locationError::Domain, locationError::LocationUnknown, "No position is known yet.");
            queue([error](LocationManager& self, LocationManagerDelegate& d) { d.didFailWithError(self, error); }, true);
        }
        return;
    }
    if (fix->horizontalAccuracy() <= 0) {
        // A desired accuracy of 100 gives a radius of 100 here; Best is -1, a setting and not a
        // radius, so it gives 5.
        auto accuracy = m_desiredAccuracy > 0 ? m_desiredAccuracy : 5.0;
        fix = Location(fix->coordinate(), fix->timestamp(), accuracy, true);
    }
    // The distance filter holds back small moves, but a fresh start always reports a fix.
    if (!onStart && m_lastReported && m_distanceFilter > 0 && fix->distanceFromLocation(*m_lastReported) < m_distanceFilter)
        return;
    // The filter measures from this fix: with a filter of 50, two steps of 30 metres in one
    // direction send nothing at first, then a fix at 60.
    m_lastReported = fix;
    queue([fix = *fix](LocationManager& self, LocationManagerDelegate& d) { d.didUpdateLocations(self, { fix }); }, true);
}

void LocationManager::failDenied()
{
    auto error = Error::make(locationError::Domain, locationError::Denied, "Location access is denied.");
    queue([error](LocationManager& self, LocationManagerDelegate& d) { d.didFailWithError(self, error); }, true);
}

void LocationManager::queue(std::function<void(LocationManager&, LocationManagerDelegate&)> call, bool whileUpdatingOnly)
{
    dispatchAsyncMain([weak = weak_from_this(), call = std::move(call), generation = m_generation, whileUpdatingOnly] {
        auto self = weak.lock();
        if (!self)
            return;
        // If updates start at generation 1 and again at 2, the first block still holds 1 and is
        // dropped though updates are on.
        if (whileUpdatingOnly && (!self->m_updating || self->m_generation != generation))
            return;
        if (auto delegate = self->m_delegate.lock())
            call(*self, *delegate);
    });
}

}
