/*
 * Turns device position fixes into the GPS user location held by the controller. A recent enough
 * fix goes from didUpdateLocations to lookUp, which asks the weather service for its location,
 * then the geocoding queue for a placemark, and finally calls setCurrentGeoLocation and reports to
 * the waiting block. Both steps answer through callbacks that hold the tracker weakly, so they do
 * nothing once it is gone. m_locationService holds the lookup in flight, m_lookup publishes its
 * phase, and m_failedFix keeps what retryFailedLookup needs. Authorization changes start and stop
 * the tracking.
 */
#include "Locations/NBGPSLocationTracker.h"

#include "Locations/NBGeocodingQueue.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "NBKit/Model/NBLocation.h"
#include "NBKit/Services/NBLocationService.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Location/LocationErrors.h"

#include <cmath>
#include <utility>

std::shared_ptr<NBGPSLocationTracker> NBGPSLocationTracker::create(std::weak_ptr<NBUserLocationsController> controller,
    std::shared_ptr<NBGeocodingQueue> geocodingQueue)
{
    return std::shared_ptr<NBGPSLocationTracker>(new NBGPSLocationTracker(std::move(controller), std::move(geocodingQueue)));
}

NBGPSLocationTracker::NBGPSLocationTracker(std::weak_ptr<NBUserLocationsController> controller, std::shared_ptr<NBGeocodingQueue> geocodingQueue)
    : m_controller(std::move(controller))
    , m_geocodingQueue(std::move(geocodingQueue))
{
}

NBGPSLocationTracker::~NBGPSLocationTracker()
{
    // Shared ownership has already ended here, so a lookup callback set off by the cancel finds
    // its weak pointer expired and returns at once.
    if (m_locationService)
        m_locationService->cancel();
    if (m_locationManager)
        m_locationManager->stopUpdatingLocation();
}

void NBGPSLocationTracker::startTracking()
{
    if (m_locationManager) {
        m_locationManager->stopUpdatingLocation();
    } else {
        m_locationManager = plat::LocationManager::create();
        m_locationManager->setDistanceFilter(NBUserLocationsController::DistanceFilter);
        // weak_from_this gives an empty pointer inside the constructor, so the delegate is set
        // here, after create has put the tracker in a shared_ptr. Later starts reuse the manager
        // with its filter and delegate in place.
        m_locationManager->setDelegate(weak_from_this());
    }
    m_locationManager->startUpdatingLocation();
}

void NBGPSLocationTracker::stopTracking()
{
    if (m_locationManager)
        m_locationManager->stopUpdatingLocation();
    // Without tracking there is no position to find a location for.
    m_failedFix.reset();
    // A failed phase is cleared here too, along with its error; when the phase is already Idle the
    // observable is not written again.
    if (m_lookup.get().phase != NBGeoLocationLookup::Phase::Idle)
        setLookup(NBGeoLocationLookup::Phase::Idle);
    if (auto controller = m_controller.lock())
        controller->setCurrentGeoLocation(nullptr);
}

void NBGPSLocationTracker::notifyCompletionHandler(UserLocationPtr userLocation, std::optional<plat::Error> error)
{
    std::weak_ptr<NBGPSLocationTracker> weakSelf = weak_from_this();
    // The handler is looked up when the block runs, not when it is queued, so one set in between
    // still receives this result. Of two results queued together, the first uses up the handler
    // and the second finds none unless a new one was set.
    plat::dispatchAsyncMain([weakSelf, userLocation = std::move(userLocation), error = std::move(error)] {
        auto self = weakSelf.lock();
        if (!self || !self->m_completionHandler)
            return;
        // The member is emptied before the call, so a handler that sets a new one from inside
        // itself does not have it wiped afterwards.
        auto handler = std::exchange(self->m_completionHandler, nullptr);
        handler(userLocation, error);
    });
}

std::shared_ptr<NBLocationService> NBGPSLocationTracker::replaceLocationService(plat::LocationCoordinate2D coordinate)
{
    if (m_locationService)
        m_locationService->cancel();
    m_locationService = NBLocationService::serviceWithLocationCoordinate(NBCoordinate { coordinate.latitude, coordinate.longitude });
    return m_locationService;
}

void NBGPSLocationTracker::didUpdateLocations(plat::LocationManager&, const std::vector<plat::Location>& locations)
{
    if (locations.empty())
        return;
    auto fix = locations.back();
    // Whole seconds, the fraction dropped, in either direction.
    auto age = std::fabs(std::trunc(plat::Date::now().timeIntervalSince(fix.timestamp())));
    // An age of 5.9 seconds counts as 5, so a limit of 5 would drop that fix, while 4.9 counts as
    // 4 and would pass. A fix stamped 5.9 seconds in the future also counts as 5.
    if (age >= NBUserLocationsController::MaximumFixAge)
        return;
    lookUp(fix);
}

bool NBGPSLocationTracker::retryFailedLookup()
{
    // The stored fix alone is not enough: it stays in place while its retry runs, and the
    // LookingUp phase is what makes a second call return false meanwhile.
    if (!m_lookup.get().hasFailed() || !m_failedFix)
        return false;
    lookUp(*m_failedFix);
    return true;
}

void NBGPSLocationTracker::setLookup(NBGeoLocationLookup::Phase phase, std::optional<plat::Error> error)
{
    // Phase and error are replaced as one value, so leaving the error out erases that of an
    // earlier failure.
    m_lookup.set({ .phase = phase, .error = std::move(error) });
}

void NBGPSLocationTracker::lookUp(const plat::Location& fix)
{
    auto service = replaceLocationService(fix.coordinate());
    setLookup(NBGeoLocationLookup::Phase::LookingUp);
    std::weak_ptr<NBGPSLocationTracker> weakSelf = weak_from_this();
    // The fix is captured by copy because retryFailedLookup passes the one inside m_failedFix,
    // which may be reset before the answers arrive.
    service->retrieveLocationWithCompletionHandler([weakSelf, fix](const NBEntity& result, const std::optional<plat::Error>& error) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        auto location = result.as<NBLocation>();
        if (self->m_locationService && self->m_locationService->isCancelled()) {
            self->notifyCompletionHandler(nullptr, error);
        } else if (location) {
            auto userLocation = std::make_shared<NBUserLocation>();
            // Copied because the geocoding answer may come after this callback has returned, when
            // the result it was given may be gone.
            NBLocation found = *location;
            self->m_geocodingQueue->queueReverseGeocodeForLocation(fix,
                [weakSelf, userLocation, found, fix](const std::optional<plat::Placemark>& placemark, const std::optional<plat::Error>& geocodingError) {
                    auto self = weakSelf.lock();
                    auto controller = self ? self->m_controller.lock() : nullptr;
                    if (!controller)
                        return;
                    // A geocoding error only costs the placemark: the weather location is still
                    // handed to the controller and the lookup still counts as successful.
                    if (!geocodingError)
                        userLocation->setPinpointLocation(placemark);
                    userLocation->setLocation(found);
                    userLocation->setPrecisionCoordinate(fix.coordinate());
                    // The controller's rule decides whether it replaces the GPS location held;
                    // the caller hears the one held afterwards.
                    controller->setCurrentGeoLocation(userLocation);
                    // A newer fix's lookup may have begun meanwhile: it has the say.
                    if (!self->m_locationService) {
                        self->m_failedFix.reset();
                        self->setLookup(NBGeoLocationLookup::Phase::Idle);
                    }
                    self->notifyCompletionHandler(controller->currentGeoLocation(), std::nullopt);
                });
        } else {
            // The fix is stored before the phase turns to Failed, so whoever reacts to that phase
            // can already call retryFailedLookup.
            self->m_failedFix = fix;
            self->setLookup(NBGeoLocationLookup::Phase::Failed, error);
            self->notifyCompletionHandler(nullptr, error);
        }
        // The geocoding callback takes an empty m_locationService to mean that no newer lookup is
        // running, and only then sets the phase to Idle. Until that callback runs, a successful
        // lookup still shows as LookingUp.
        self->m_locationService = nullptr;
    });
}

void NBGPSLocationTracker::didFailWithError(plat::LocationManager&, const plat::Error& error)
{
    // The domain is compared as well because a code has meaning only within its domain. Other
    // errors leave tracking running.
    if (error.domain == plat::locationError::Domain && error.code == plat::locationError::Denied)
        stopTracking();
    notifyCompletionHandler(nullptr, error);
}

void NBGPSLocationTracker::didChangeAuthorizationStatus(plat::LocationManager& manager, plat::AuthorizationStatus status)
{
    switch (status) {
    case plat::AuthorizationStatus::Restricted:
    case plat::AuthorizationStatus::Denied: {
        stopTracking();
        auto preferences = NBUserPreferences::sharedUserPreferences();
        // Only this one mode is rewritten, and a later grant of access does not switch it back.
        if (preferences->launchToLocationMode() == NBUserPreferences::LaunchToFirstLocation)
            preferences->setLaunchToLocationMode(NBUserPreferences::LaunchToFavoriteLocation);
        break;
    }
    case plat::AuthorizationStatus::AuthorizedAlways:
    case plat::AuthorizationStatus::AuthorizedWhenInUse:
        startTracking();
        break;
    case plat::AuthorizationStatus::NotDetermined:
        manager.requestWhenInUseAuthorization();
        break;
    }
}
