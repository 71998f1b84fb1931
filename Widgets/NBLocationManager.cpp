/*
 * Runs a chain of asynchronous steps: wait for a position fix, ask the weather service for its
 * location, reverse geocode the fix, store the record and report it. A failure in the first two
 * steps ends in the stored record together with an error. The waiting flag shuts out late timer
 * and fix callbacks, and comparing service pointers shuts out a replaced service lookup. The
 * timer, service and geocoding callbacks hold the manager weakly, so they do nothing once it is
 * gone.
 */
#include "Widgets/NBLocationManager.h"

#include "Locations/NBGeocodingQueue.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsDAO.h"
#include "NBKit/Model/NBUnitPreferences.h"
#include "NBKit/Services/NBLocationService.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Timer.h"

#include <cmath>

std::shared_ptr<NBLocationManager> NBLocationManager::create(std::shared_ptr<NBGeocodingQueue> geocodingQueue)
{
    // The private constructor rules out make_shared. Setup happens here rather than in the
    // constructor because the delegate link needs a shared pointer that already owns the object.
    auto manager = std::shared_ptr<NBLocationManager>(new NBLocationManager());
    manager->m_locationManager = plat::LocationManager::create();
    manager->m_locationManager->setDelegate(manager);
    manager->m_locationManager->setDesiredAccuracy(plat::accuracy::HundredMeters);
    manager->m_locationManager->requestWhenInUseAuthorization();
    manager->m_userLocationsDao = std::make_shared<NBUserLocationsDAO>();
    manager->m_geocodingQueue = geocodingQueue ? std::move(geocodingQueue) : NBGeocodingQueue::create();
    return manager;
}

NBLocationManager::~NBLocationManager()
{
    if (m_timeout)
        m_timeout->invalidate();
    if (m_locationService)
        m_locationService->cancel();
    // Used without a null check because create() is the way to get an instance and sets this
    // member right after construction.
    m_locationManager->stopUpdatingLocation();
}

void NBLocationManager::retrieveCurrentUserLocationWithCompletionHandler(CompletionHandler handler)
{
    m_completionHandler = std::move(handler);
    m_waitingForFix = true;
    // The earlier deadline is dropped, so it cannot cut the new lookup short; the new one gets the
    // full time.
    if (m_timeout)
        m_timeout->invalidate();
    std::weak_ptr<NBLocationManager> weak = weak_from_this();
    m_timeout = plat::Timer::createSingleShot(LookupTimeout, [weak] {
        auto self = weak.lock();
        if (!self || !self->m_waitingForFix)
            return;
        // Waiting ends before the outcome is reported. In the opposite order, a handler that
        // started another lookup would have its new timer and updates stopped here.
        self->stopWaitingForFix();
        plat::log::info("widget location: no usable fix within the time allowed; showing the stored location");
        self->finishWithStoredRecord(plat::Error::make(ErrorDomain, TimedOut, "No current position fix arrived in time"));
    });
    m_locationManager->startUpdatingLocation();
}

std::shared_ptr<NBUserLocation> NBLocationManager::cachedUserLocation() const
{
    auto entity = m_userLocationsDao->findById(LastKnownLocationId);
    if (!entity)
        return nullptr;
    auto stored = entity.as<NBUserLocation>();
    if (!stored) {
        plat::log::warning("widget location: the stored last known location is unreadable; treated as none");
        return nullptr;
    }
    auto userLocation = std::make_shared<NBUserLocation>(*stored);
    // The archive does not keep the GPS flag; the one record stored here is always the device's.
    userLocation->setGeoLocation(true);
    return userLocation;
}

// Closes the waiting stage alone: the completion handler and a running service lookup are left as
// they are.
void NBLocationManager::stopWaitingForFix()
{
    m_waitingForFix = false;
    if (m_timeout)
        m_timeout->invalidate();
    m_timeout.reset();
    m_locationManager->stopUpdatingLocation();
}

void NBLocationManager::didUpdateLocations(plat::LocationManager&, const std::vector<plat::Location>& locations)
{
    if (!m_waitingForFix || locations.empty())
        return;
    // Just the last fix of the batch is examined; if it is too old, the whole batch is passed over
    // and updates keep running.
    const plat::Location& fix = locations.back();
    // Whole seconds, truncated: a fix 59.9 s old is still taken, one of 60 s is not.
    double age = std::trunc(plat::Date::now().timeIntervalSince(fix.timestamp()));
    // The absolute value also turns away fixes stamped ahead of the clock: one 60 s ahead gives
    // -60 and is skipped, while one 59.9 s ahead truncates to -59 and is taken.
    if (std::fabs(age) > MaximumFixAge) {
        plat::log::debug("widget location: skipped a stale fix; waiting for a fresh one");
        return;
    }
    stopWaitingForFix();
    lookUp(fix);
}

// An error while waiting ends the lookup at once instead of letting the timer run out; one that
// comes after a fix was accepted is ignored.
void NBLocationManager::didFailWithError(plat::LocationManager&, const plat::Error& error)
{
    if (!m_waitingForFix)
        return;
    stopWaitingForFix();
    finishWithStoredRecord(error);
}

void NBLocationManager::lookUp(const plat::Location& fix)
{
    // The lookup it replaces never answers: a cancelled service calls no block.
    if (m_locationService)
        m_locationService->cancel();
    auto service = NBLocationService::serviceWithLocationCoordinate({ fix.coordinate().latitude, fix.coordinate().longitude });
    m_locationService = service;
    std::weak_ptr<NBLocationManager> weak = weak_from_this();
    service->retrieveLocationWithCompletionHandler([weak, service, fix](const NBEntity& result, const std::optional<plat::Error>& error) {
        auto self = weak.lock();
        // The captured service identifies the lookup this answer belongs to. If another has taken
        // its place, the pointers differ and the result is dropped.
        if (!self || self->m_locationService != service)
            return;
        // Cleared before either outcome, so locationService() is already null during the geocoding
        // and when the handler runs.
        self->m_locationService.reset();
        auto location = result.as<NBLocation>();
        if (!location) {
            self->finishWithStoredRecord(error ? *error
                                               : plat::Error::make(ErrorDomain, NoLocationFound, "The weather service found no location for the position"));
            return;
        }
        auto userLocation = std::make_shared<NBUserLocation>();
        userLocation->setLocation(*location);
        self->m_geocodingQueue->queueReverseGeocodeForLocation(fix, [weak, userLocation, location, fix](const std::optional<plat::Placemark>& placemark, const std::optional<plat::Error>& geocodingError) {
            auto self = weak.lock();
            if (!self)
                return;
            if (!geocodingError)
                userLocation->setPinpointLocation(placemark);
            userLocation->setLocation(*location);
            userLocation->setPrecisionCoordinate(fix.coordinate());
            userLocation->setGeoLocation(true);
            // The record is stored and the unit system chosen before the report, so a handler that
            // reads the cached location or formats values at once sees the new state.
            self->m_userLocationsDao->create(*userLocation, LastKnownLocationId);
            NBUnitPreferences::sharedPreferences()->selectUnitSystemWithLocation(&*userLocation->location());
            self->report(userLocation, std::nullopt);
        });
    });
}

void NBLocationManager::finishWithStoredRecord(const plat::Error& error)
{
    report(cachedUserLocation(), error);
}

// The manager holds a reference to itself until the handler returns, since the handler may release
// the last one held elsewhere.
void NBLocationManager::report(const std::shared_ptr<NBUserLocation>& userLocation, const std::optional<plat::Error>& error)
{
    // The handler stays set (a later lookup replaces it); a copy survives the handler replacing
    // itself while it runs.
    auto keep = shared_from_this();
    auto handler = m_completionHandler;
    if (handler)
        handler(userLocation, error);
}
