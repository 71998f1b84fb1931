/*
 * Takes a location manager from a simulated position fix to the record it stores, with a fake
 * weather service answering the position search. The usual path is to place a fix, start a lookup
 * through the fixture, wait for the handler, and compare what it was handed with what the manager
 * reads back from its store. The tests settle which fixes count as fresh, when a lookup gives up,
 * how the units follow the country and what reaches the handler after a failure. Simulator,
 * geocoder, unit preferences and cache are shared state, so positions and failures are arranged
 * before a lookup starts, and looping tests put that state back between cases.
 */
#include "Widgets/NBLocationManager.h"

#include "Locations/NBUserLocation.h"
#include "NBKit/Cache/NBSharedCache.h"
#include "NBKit/Model/NBUnitPreferences.h"
#include "NBKit/Services/NBNetworkManager.h"
#include "NBKit/Services/NBNetworkService.h"
#include "Platform/Location/Geocoder.h"
#include "Platform/Location/LocationErrors.h"
#include "Platform/Location/LocationSimulator.h"
#include "tests/Locations/FakeWeatherLocations.h"
#include "tests/Widgets/WidgetsTestSupport.h"

using namespace veldrin::test;

namespace {

// What one lookup's handler saw (the handler keeps it alive, so a late call is harmless).
struct Lookup {
    // A count instead of a flag, so that a test can tell one answer from two, and can check that a
    // replaced or waiting lookup has had none.
    int calls { 0 };
    // Can be set together with an error: a failed lookup hands over the stored record, and null
    // only when there is none.
    std::shared_ptr<NBUserLocation> location;
    std::optional<plat::Error> error;
};

// Boulder as the weather service describes it: its own point lies a little away from the fixes.
const FakeWeatherLocations::Place Boulder { .key = "327348", .name = "Boulder", .latitude = 40.015, .longitude = -105.27, .country = "US" };
// Its latitude differs from Boulder's own 40.015, so a test can tell whether a record kept the fix
// or took over the service's point.
constexpr plat::LocationCoordinate2D BoulderFix { 40.02, -105.27 };
// The same fix as text, under which the fake registers the place. It has to change together with
// BoulderFix, or the search finds nothing.
const std::string BoulderQuery = "40.02,-105.27";

// Gives each test a new manager and a fake service that knows two places, so a test can move from
// one to the other and recognise the answer by its key.
class NBLocationManagerTest : public WidgetsTest {
protected:
    void SetUp() override
    {
        WidgetsTest::SetUp();
        service = std::make_unique<FakeWeatherLocations>();
        service->addPlace(Boulder, BoulderQuery);
        service->addPlace(Zurich, ZurichQuery);
        manager = NBLocationManager::create();
    }
    void TearDown() override
    {
        // The manager goes first, so that no lookup of it is left running while the state it uses
        // is taken apart; the fake service goes last.
        manager.reset();
        // This switch is static and would otherwise make the geocoder fail in the tests that
        // follow.
        plat::Geocoder::setSimulatedNetworkError(false);
        WidgetsTest::TearDown();
        service.reset();
    }

    // Starts a lookup at the position set beforehand and returns at once, for tests that need to
    // look at the manager while the lookup is still running.
    std::shared_ptr<Lookup> start()
    {
        auto lookup = std::make_shared<Lookup>();
        // The lambda holds the shared record by value, so a call that comes after the test dropped
        // its own pointer still writes to a living object.
        manager->retrieveCurrentUserLocationWithCompletionHandler([lookup](const std::shared_ptr<NBUserLocation>& location, const std::optional<plat::Error>& error) {
            ++lookup->calls;
            lookup->location = location;
            lookup->error = error;
        });
        return lookup;
    }
    // Sets the fix before it starts the lookup, then waits for the first call of the handler. An
    // age other than 0 makes the fix that many seconds old.
    std::shared_ptr<Lookup> lookUp(plat::LocationCoordinate2D fix, double age = 0)
    {
        plat::LocationSimulator::shared().setPosition(fix, 5, age);
        auto lookup = start();
        // EXPECT and not ASSERT, because a function that returns a value can't use the fatal form.
        // After a wait that ran out the result has calls at 0, so callers check the count or the
        // contents themselves.
        EXPECT_TRUE(runUntil([&] { return lookup->calls > 0; }, 20)) << "the lookup never answered";
        return lookup;
    }
    // A record of the weather location of Zurich, as an earlier lookup stored it.
    NBUserLocation storedZurich()
    {
        NBUserLocation record;
        record.setLocation(makeLocation(Zurich.key, Zurich.latitude, Zurich.longitude, "CH", "ZH", "Zurich"));
        record.setPrecisionCoordinate(ZurichFix);
        // Written straight to the store without a lookup, so the unit preferences stay untouched
        // and the service sees no request.
        storeLastKnownLocation(record);
        return record;
    }

    std::unique_ptr<FakeWeatherLocations> service;
    std::shared_ptr<NBLocationManager> manager;
};

TEST_F(NBLocationManagerTest, ASuccessfulLookupStoresTheServiceLocationWithTheExactFix)
{
    EXPECT_FALSE(manager->cachedUserLocation()) << "nothing is stored before the first lookup";
    EXPECT_EQ(manager->locationManager()->desiredAccuracy(), plat::accuracy::HundredMeters);
    auto lookup = lookUp(BoulderFix);
    ASSERT_EQ(lookup->calls, 1);
    EXPECT_FALSE(lookup->error);
    ASSERT_TRUE(lookup->location);
    const NBUserLocation& found = *lookup->location;
    EXPECT_EQ(found.key(), Boulder.key);
    EXPECT_TRUE(found.isGeoLocation());
    // The minute forecast is asked for at the fix, not at the service location's own point.
    EXPECT_EQ(found.precisionCoordinate(), BoulderFix);
    ASSERT_TRUE(found.pinpointLocation()) << "the geocoder names the fix's place";
    EXPECT_EQ(found.pinpointLocation()->locality, "Boulder");
    // A finished lookup leaves nothing running: the position updates are stopped and the service
    // object is let go.
    EXPECT_FALSE(manager->locationManager()->isUpdatingLocation());
    EXPECT_FALSE(manager->locationService());

    // The stored record is the same, also for the next process.
    restart();
    // A newly created manager has no result of its own in memory, so whatever it returns here was
    // read from the store.
    auto stored = NBLocationManager::create()->cachedUserLocation();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->key(), Boulder.key);
    EXPECT_TRUE(stored->isGeoLocation());
    EXPECT_EQ(stored->precisionCoordinate(), BoulderFix);
    ASSERT_TRUE(stored->pinpointLocation());
    EXPECT_EQ(stored->pinpointLocation()->locality, "Boulder");
}

// Age is compared in whole seconds and without its sign: 59.9 cuts to 59 and is taken, 60.0 is
// not. A negative age is a fix dated ahead of the clock, and -59.9 and -60.0 fall on the same two
// sides.
TEST_F(NBLocationManagerTest, FixesUpTo59WholeSecondsOldAreTakenOlderOnesAreWaitedPast)
{
    struct Case {
        double age;
        bool taken;
    };
    for (auto [age, taken] : { Case { 0, true }, Case { 59.9, true }, Case { -59.9, true }, Case { 60.0, false }, Case { -60.0, false }, Case { 600, false } }) {
        SCOPED_TRACE(age);
        // A new manager for each case, so that updates left on or a result kept by the case before
        // can't decide this one.
        manager = NBLocationManager::create();
        plat::LocationSimulator::shared().setPosition(BoulderFix, 5, age);
        auto lookup = start();
        if (taken) {
            ASSERT_TRUE(runUntil([&] { return lookup->calls > 0; }, 20));
            EXPECT_EQ(lookup->calls, 1);
            EXPECT_FALSE(lookup->error);
            continue;
        }
        // Lets the stale fix be delivered before the count is read; otherwise the 0 below could
        // just mean that it had not arrived yet.
        plat::RunLoop::main().runUntilIdle();
        EXPECT_EQ(lookup->calls, 0) << "a stale fix neither ends the lookup nor is used";
        EXPECT_TRUE(manager->locationManager()->isUpdatingLocation()) << "updates go on for a fresh fix";
        // The fresh fix that follows is taken.
        plat::LocationSimulator::shared().setPosition(BoulderFix, 5, 0);
        ASSERT_TRUE(runUntil([&] { return lookup->calls > 0; }, 20));
        EXPECT_EQ(lookup->calls, 1);
        EXPECT_FALSE(lookup->error);
        ASSERT_TRUE(lookup->location);
        EXPECT_EQ(lookup->location->key(), Boulder.key);
    }
}

TEST_F(NBLocationManagerTest, WithoutAFreshFixTheLookupEndsAfter15SecondsWithTheStoredRecord)
{
    storedZurich();
    // 300 seconds is far too old to be taken, so only the timeout can end this lookup.
    plat::LocationSimulator::shared().setPosition(BoulderFix, 5, 300);
    auto lookup = start();
    plat::RunLoop::main().runUntilIdle();
    // The two steps enclose the limit: with 15 seconds the handler must be silent at 14.9 and
    // called at 15.0.
    advance(NBLocationManager::LookupTimeout - 0.1);
    EXPECT_EQ(lookup->calls, 0);
    advance(0.1);
    ASSERT_EQ(lookup->calls, 1);
    ASSERT_TRUE(lookup->error);
    EXPECT_EQ(lookup->error->domain, NBLocationManager::ErrorDomain);
    EXPECT_EQ(lookup->error->code, NBLocationManager::TimedOut);
    ASSERT_TRUE(lookup->location);
    EXPECT_EQ(lookup->location->key(), Zurich.key);
    EXPECT_FALSE(manager->locationManager()->isUpdatingLocation());
    // A fix arriving afterwards starts nothing.
    plat::LocationSimulator::shared().setPosition(BoulderFix, 5, 0);
    // Handles the late fresh fix. The count must stay at 1 and no service lookup may begin, since
    // a handler is answered once.
    plat::RunLoop::main().runUntilIdle();
    EXPECT_EQ(lookup->calls, 1);
    EXPECT_FALSE(manager->locationService());
}

TEST_F(NBLocationManagerTest, EachLookupResetsTheUnitsToTheSystemOfItsCountry)
{
    struct Case {
        const char* country;
        int unitSystem;
        int windSpeedUnit; // the system's default
    };
    for (auto [country, unitSystem, windSpeedUnit] : { Case { "US", 0, 9 }, Case { "CH", 1, 7 }, Case { "BZ", 0, 9 }, Case { "CA", 1, 7 } }) {
        SCOPED_TRACE(country);
        auto place = Boulder;
        place.country = country;
        // Registered again under the same query, so the same fix now leads to a place in another
        // country while its key stays the same.
        service->addPlace(place, BoulderQuery);
        auto units = NBUnitPreferences::sharedPreferences();
        // Starts from the opposite system, 1 for an expected 0 and 0 for an expected 1, so a
        // lookup that changes nothing fails the case.
        units->setUnitSystem(1 - unitSystem);
        // 8 is neither of the two expected defaults, 9 and 7, so a leftover value can't pass for a
        // reset one.
        units->setWindSpeedUnit(8);
        auto lookup = lookUp(BoulderFix);
        ASSERT_FALSE(lookup->error);
        EXPECT_EQ(units->unitSystem(), unitSystem);
        EXPECT_EQ(units->windSpeedUnit(), windSpeedUnit) << "every unit goes back to the system's default";
    }
}

// Each failure is run without and with a stored record. The error's domain tells which stage
// failed: the location platform before a fix was available, or the weather service afterwards.
TEST_F(NBLocationManagerTest, FailuresHandOverTheStoredRecordWithTheErrorAndWriteNothing)
{
    struct Case {
        const char* name;
        std::function<void(FakeWeatherLocations&)> arrange;
        plat::LocationCoordinate2D fix;
        const char* domain;
    };
    const Case cases[] = {
        { "location access refused", [](FakeWeatherLocations&) { plat::LocationSimulator::shared().setAuthorizationAnswer(plat::AuthorizationStatus::Denied); },
            BoulderFix, plat::locationError::Domain },
        { "location services off", [](FakeWeatherLocations&) { plat::LocationSimulator::shared().setServicesEnabled(false); }, BoulderFix,
            plat::locationError::Domain },
        { "service failing", [](FakeWeatherLocations& s) { s.setFailing("/locations/", 500); }, BoulderFix, NBNetworkService::ErrorDomain },
        { "no place at the position", [](FakeWeatherLocations&) { }, { 10.0, 10.0 }, NBNetworkService::ErrorDomain },
    };
    // The pass without a record has to come first, because nothing in the loop removes the record
    // that the second pass stores.
    for (bool withStoredRecord : { false, true }) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (withStoredRecord ? ", with a stored record" : ", first run"));
            // Undoes a refused access or a switched-off service from the previous case; the next
            // line does the same for the fake's failure, where 0 means answering normally.
            plat::LocationSimulator::shared().reset();
            service->setFailing("/locations/", 0);
            if (withStoredRecord)
                storedZurich();
            // Boulder lies in the US, so a lookup that succeeded would turn this into 0. Finding 1
            // afterwards shows that the failure left the units alone.
            NBUnitPreferences::sharedPreferences()->setUnitSystem(1);
            c.arrange(*service);
            manager = NBLocationManager::create();
            auto lookup = lookUp(c.fix);
            ASSERT_EQ(lookup->calls, 1);
            ASSERT_TRUE(lookup->error);
            EXPECT_EQ(lookup->error->domain, c.domain);
            if (withStoredRecord) {
                ASSERT_TRUE(lookup->location);
                EXPECT_EQ(lookup->location->key(), Zurich.key);
                EXPECT_EQ(manager->cachedUserLocation()->key(), Zurich.key) << "nothing written";
            } else {
                EXPECT_FALSE(lookup->location);
                EXPECT_FALSE(manager->cachedUserLocation()) << "nothing written";
            }
            EXPECT_EQ(NBUnitPreferences::sharedPreferences()->unitSystem(), 1) << "units change only on success";
            EXPECT_FALSE(manager->locationManager()->isUpdatingLocation());
        }
    }
}

// The place name is an extra: without it the lookup still succeeds, and the record is stored with
// its key but no pinpoint location.
TEST_F(NBLocationManagerTest, AFailedGeocodingStillStoresAndReportsTheRecordWithoutAPlacemark)
{
    plat::Geocoder::setSimulatedNetworkError(true);
    auto lookup = lookUp(BoulderFix);
    EXPECT_FALSE(lookup->error);
    ASSERT_TRUE(lookup->location);
    EXPECT_FALSE(lookup->location->pinpointLocation());
    auto stored = manager->cachedUserLocation();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->key(), Boulder.key);
    EXPECT_FALSE(stored->pinpointLocation());
}

TEST_F(NBLocationManagerTest, AnUnreadableStoredRecordCountsAsNoneAndTheNextSuccessReplacesIt)
{
    // Puts a plain string where a location record belongs. The key is built from the same prefix
    // and id as the real one, so the manager does find the entry and has to reject its content.
    nb_sharedCache()->setObject(std::make_shared<const NBCacheValue>(plat::PropertyList(std::string("not a location"))),
        std::string(NBUserLocationsDAO::KeyPrefix) + "." + NBLocationManager::LastKnownLocationId);
    EXPECT_FALSE(manager->cachedUserLocation());
    // With the service failing, the handler can only be given what the store holds, and the
    // unreadable entry must arrive as null.
    service->setFailing("/locations/", 500);
    auto failed = lookUp(BoulderFix);
    EXPECT_TRUE(failed->error);
    EXPECT_FALSE(failed->location);

    service->setFailing("/locations/", 0);
    auto succeeded = lookUp(BoulderFix);
    EXPECT_FALSE(succeeded->error);
    ASSERT_TRUE(manager->cachedUserLocation());
    EXPECT_EQ(manager->cachedUserLocation()->key(), Boulder.key);
}

// Both searches are held at the server, so the second fix arrives while the first search is
// certainly unanswered. Only then does the test show a cancellation and not two lookups that ran
// one after the other.
TEST_F(NBLocationManagerTest, ANewFixCancelsTheRunningServiceLookupWhichNeverAnswers)
{
    service->server().setHoldsRequests(true);
    plat::LocationSimulator::shared().setPosition(BoulderFix);
    auto first = start();
    ASSERT_TRUE(runUntil([&] { return service->server().heldCount() == 1; }, 20));
    ASSERT_TRUE(manager->locationService());

    plat::LocationSimulator::shared().setPosition(ZurichFix);
    auto second = start();
    // Waiting for two held requests proves that the second search was really sent before anything
    // is released.
    ASSERT_TRUE(runUntil([&] { return service->server().heldCount() == 2; }, 20));
    // Holding ends before the release, so that requests made from here on pass straight through.
    service->server().setHoldsRequests(false);
    service->server().releaseAll();
    ASSERT_TRUE(runUntil([&] { return second->calls > 0; }, 20));
    // Once the network is quiet, nothing more can come.
    auto network = NBNetworkManager::sharedInstance();
    // The second answer alone doesn't prove that the first stays silent. Only with no request and
    // no connection left is the 0 below final.
    ASSERT_TRUE(runUntil([&] { return network->numberOfExecutingRequests() == 0 && network->numberOfConnectionIDs() == 0; }, 20));
    plat::RunLoop::main().runUntilIdle();
    EXPECT_EQ(first->calls, 0) << "a replaced lookup's handler is never called";
    EXPECT_EQ(second->calls, 1) << "the cancelled service lookup answered nobody";
    EXPECT_FALSE(second->error);
    ASSERT_TRUE(second->location);
    EXPECT_EQ(second->location->key(), Zurich.key);
}

}
