#include "Locations/NBFavoriteLocationRegistering.h"
#include "Locations/NBLocationsCloudSyncing.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "Locations/NBUserLocationsControllerDelegate.h"
#include "Locations/NBUserLocationsDAO.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "NBKit/Cache/NBCurrentConditionsDAO.h"
#include "NBKit/Model/NBAppPreferences.h"
#include "NBKit/Model/NBUnitPreferences.h"
#include "NBKit/Services/NBLocationService.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Location/LocationErrors.h"
#include "Platform/Location/LocationSimulator.h"
#include "tests/Locations/FakeWeatherLocations.h"
#include "tests/Locations/LocationsTestSupport.h"

using namespace veldrin::test;
using UserLocationPtr = std::shared_ptr<NBUserLocation>;

namespace {

// Flattens every callback into one list of strings, so a test can compare order and number across
// different callbacks at once. A missing key becomes "?", and a GPS location that went away
// becomes "gps none".
struct RecordingDelegate : NBUserLocationsControllerDelegate {
    std::vector<std::string> events;
    void savedUserLocation(NBUserLocationsController&, const UserLocationPtr& u) override { events.push_back("saved " + u->key().value_or("?")); }
    void userLocationsControllerWillMakeSignificantChangesToUserLocations(NBUserLocationsController&) override { events.push_back("will"); }
    void userLocationsControllerDidMakeSignificantChangesToUserLocations(NBUserLocationsController&) override { events.push_back("did"); }
    void didChangeCurrentGeoLocation(NBUserLocationsController&, const UserLocationPtr& u) override
    {
        events.push_back("gps " + (u ? u->identifier().value_or("?") : std::string("none")));
    }
};

// Reads the saved list back from the controller at the moment of the upload, so a sync requested
// before the list is up to date would show the old keys. The weak pointer keeps the fake from
// prolonging the controller's life; it must be set before the first upload because the result of
// lock() is used directly.
struct FakeCloud : NBLocationsCloudSyncing {
    std::weak_ptr<NBUserLocationsController> controller;
    std::vector<std::vector<std::string>> uploads; // the saved keys at each upload
    void syncLocationsToiCloud() override
    {
        std::vector<std::string> keys;
        for (auto& u : controller.lock()->savedLocations())
            keys.push_back(u->key().value_or("?"));
        uploads.push_back(keys);
    }
};

// Records which favourite the controller reports during the call, not after it. An entry "none"
// therefore means that a registration was asked for with an empty list, which differs from no call
// at all.
struct FakePush : NBFavoriteLocationRegistering {
    std::weak_ptr<NBUserLocationsController> controller;
    std::vector<std::string> registrations; // the favourite's key at each call, "none" without
    void updateFavoriteLocationForPushNotifications() override
    {
        auto favorite = controller.lock()->favoriteUserLocation();
        registrations.push_back(favorite ? favorite->key().value_or("?") : "none");
    }
};

// Uses identifiers rather than keys, so a GPS entry shows up as "1001_GEOLOCATION" and cannot be
// mistaken for the saved "1001".
std::vector<std::string> identifiersOf(const std::vector<UserLocationPtr>& list)
{
    std::vector<std::string> keys;
    for (auto& u : list)
        keys.push_back(u->identifier().value_or("?"));
    return keys;
}

}

class NBUserLocationsControllerTest : public LocationsTest {
protected:
    void SetUp() override
    {
        LocationsTest::SetUp();
        service = std::make_unique<FakeWeatherLocations>();
        // Zurich and Bern come with a position string, and the fixes and addresses that find a
        // place in these tests lie at or near those two. Basel and Geneva serve the tests that
        // work by key.
        service->addPlace({ "1001", "Zurich", 47.37, 8.54 }, "47.37,8.54");
        service->addPlace({ "2002", "Bern", 46.95, 7.45 }, "46.95,7.45");
        service->addPlace({ "3003", "Basel", 47.56, 7.59 });
        service->addPlace({ "4004", "Geneva", 46.20, 6.14 });
    }
    void TearDown() override
    {
        // The controller goes first, because it may still have lookups running against the
        // service.
        controller.reset();
        service.reset();
        LocationsTest::TearDown();
    }

    // Creates the controller over whatever is already stored, so a second call in a test acts as a
    // new start. The recorders are new each time and attached after create(), so their lists begin
    // empty and miss what happens during construction. create() runs before the assignment lets go
    // of an earlier controller; both exist for a moment unless the caller resets first.
    void makeController()
    {
        controller = NBUserLocationsController::create();
        delegate = std::make_shared<RecordingDelegate>();
        cloud = std::make_shared<FakeCloud>();
        push = std::make_shared<FakePush>();
        cloud->controller = controller;
        push->controller = controller;
        controller->setDelegate(delegate);
        controller->setICloudController(cloud);
        controller->setPushNotificationsController(push);
    }

    /// Saves `key` through the controller as a search screen would.
    UserLocationPtr save(const std::string& key, double latitude = 47.0, double longitude = 8.0)
    {
        return controller->saveLocationWithLocation(makeLocation(key, latitude, longitude), std::nullopt);
    }

    // Hands a fix straight to the controller's location callback, without the simulator and its
    // distance filter. Age is in seconds before now, so a negative age puts the timestamp in the
    // future.
    void fix(double latitude, double longitude, double age = 0)
    {
        auto manager = plat::LocationManager::create();
        controller->didUpdateLocations(*manager, { plat::Location({ latitude, longitude }, plat::Date::now().addingTimeInterval(-age)) });
    }

    void storeWeather(const std::string& key) { NBCurrentConditionsDAO().create(NBEntity::make(TestWeather { key }), key); }
    bool hasWeather(const std::string& key) { return bool(NBCurrentConditionsDAO().findById(key, true)); }

    std::unique_ptr<FakeWeatherLocations> service;
    std::shared_ptr<NBUserLocationsController> controller;
    std::shared_ptr<RecordingDelegate> delegate;
    std::shared_ptr<FakeCloud> cloud;
    std::shared_ptr<FakePush> push;
};

TEST_F(NBUserLocationsControllerTest, FirstFixOnAnEmptyInstallBecomesTheFirstSavedLocation)
{
    // A unit system left in the shared preferences would hide what the first fix chooses. The test
    // starts from -1 and expects 1 at the end.
    NBUnitPreferences::sharedPreferences()->setUnitSystem(-1);
    makeController();
    plat::LocationSimulator::shared().setFixedPosition({ 47.37, 8.54 });

    int calls = 0;
    UserLocationPtr received;
    controller->startTrackingGeoLocationWithCompletionHandler([&](const UserLocationPtr& u, const std::optional<plat::Error>& error) {
        ++calls;
        received = u;
        EXPECT_FALSE(error);
    });
    // The filter is in metres: once tracking runs, a smaller move brings no new fix.
    EXPECT_EQ(controller->locationManager()->distanceFilter(), 1250.0);
    ASSERT_TRUE(runUntil([&] { return calls == 1; }));

    auto gps = controller->currentGeoLocation();
    ASSERT_TRUE(gps);
    // Compares pointers: the caller receives the controller's own GPS object, not a copy.
    EXPECT_EQ(received, gps);
    EXPECT_TRUE(gps->isGeoLocation());
    EXPECT_EQ(gps->identifier(), "1001_GEOLOCATION");
    ASSERT_TRUE(gps->pinpointLocation());
    EXPECT_EQ(gps->precisionCoordinate(), (plat::LocationCoordinate2D { 47.37, 8.54 }));

    // Saved as a separate, ordinary location at the top of the list.
    ASSERT_EQ(controller->savedLocations().size(), 1u);
    auto saved = controller->savedLocations().front();
    // Also a pointer comparison. The saved entry has to be an object of its own, because the GPS
    // entry keeps its flag and is replaced or removed independently.
    EXPECT_NE(saved, gps);
    EXPECT_FALSE(saved->isGeoLocation());
    EXPECT_EQ(saved->sortOrder(), 0);
    EXPECT_EQ(saved->pinpointLocation(), gps->pinpointLocation());
    EXPECT_EQ(identifiersOf(controller->userLocations()), (std::vector<std::string> { "1001_GEOLOCATION", "1001" }));
    EXPECT_EQ(controller->activeUserLocation(), saved);
    // One fix on an empty list leads to exactly one registration and one upload, both made when
    // 1001 was already in the list.
    EXPECT_EQ(push->registrations, (std::vector<std::string> { "1001" }));
    EXPECT_EQ(cloud->uploads, (std::vector<std::vector<std::string>> { { "1001" } }));
    // The order matters to a listener: the saved copy is announced before the new GPS location.
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "saved 1001", "gps 1001_GEOLOCATION" }));
    // The unit system is chosen from the first location: Switzerland is metric.
    EXPECT_TRUE(NBUnitPreferences::sharedPreferences()->unitSystemHasBeenSet());
    EXPECT_EQ(NBUnitPreferences::sharedPreferences()->unitSystem(), 1);
    // The last GPS location is kept for the next run.
    EXPECT_EQ(NBUserPreferences::sharedUserPreferences()->lastKnownGpsLocation(), gps);
    // Tracking continues after the answer, so the loop is drained to show that the completion
    // handler is used once.
    plat::RunLoop::main().runUntilIdle();
    EXPECT_EQ(calls, 1);
}

TEST_F(NBUserLocationsControllerTest, FixesSixtySecondsOldOrOlderAreIgnored)
{
    struct Case {
        double age;
        bool used;
    };
    // The limit applies to the distance in time in either direction and is exclusive. A fix 59.9
    // seconds old or 59.9 seconds ahead is used; one exactly 60 seconds old is not.
    for (auto c : { Case { 59.9, true }, Case { 60, false }, Case { -59.9, true }, Case { -60.5, false }, Case { 3600, false } }) {
        SCOPED_TRACE(c.age);
        makeController();
        fix(47.37, 8.54, c.age);
        if (c.used) {
            // The service object exists as soon as the fix is accepted, before any answer. That
            // lets the other branch tell a refused fix from a lookup that has merely not finished.
            EXPECT_TRUE(controller->locationService());
            ASSERT_TRUE(runUntil([&] { return controller->currentGeoLocation() != nullptr; }));
        } else {
            EXPECT_FALSE(controller->locationService());
            plat::RunLoop::main().runUntilIdle();
            EXPECT_FALSE(controller->currentGeoLocation());
        }
        // Saved locations are stored and would reappear in the next case's controller. The loop
        // below walks a copy of the list because every delete removes an entry from the original.
        controller->stopTrackingGeoLocation();
        // Start each case from an empty installation.
        for (auto& u : std::vector(controller->savedLocations()))
            controller->deleteLocationByKey(*u->key());
    }
}

TEST_F(NBUserLocationsControllerTest, ANewFixCancelsTheLookupInFlight)
{
    makeController();
    std::vector<std::string> received;
    auto& server = service->server();
    // Held requests stay unanswered at the server, so the Zurich lookup is certain to be under way
    // when the second fix arrives.
    server.setHoldsRequests(true);
    plat::LocationSimulator::shared().setFixedPosition({ 47.37, 8.54 });
    controller->startTrackingGeoLocationWithCompletionHandler([&](const UserLocationPtr& u, const std::optional<plat::Error>& error) {
        // An error is recorded too, as "none" with its text, so a cancelled lookup that reported
        // its cancellation would show up in the list.
        received.push_back(u ? u->identifier().value_or("?") : "none " + (error ? error->localizedDescription() : std::string()));
    });
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; }));
    // Bern, 95 km away: past the distance filter.
    plat::LocationSimulator::shared().setPosition({ 46.95, 7.45 });
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 2; }));
    // Holding ends before the release, so that a request arriving later is not caught again.
    server.setHoldsRequests(false);
    server.releaseAll();
    ASSERT_TRUE(runUntil([&] { return !received.empty(); }));
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 0; }));
    plat::RunLoop::main().runUntilIdle();
    // Both requests were released, yet the caller hears one result, from the newer fix. The
    // replaced Zurich lookup leaves no entry, neither a location nor an error.
    EXPECT_EQ(received, (std::vector<std::string> { "2002_GEOLOCATION" }));
    ASSERT_TRUE(controller->currentGeoLocation());
    EXPECT_EQ(controller->currentGeoLocation()->key(), "2002");
}

TEST_F(NBUserLocationsControllerTest, AFixDuringAnAddressPickLeavesBothLookupsToAnswer)
{
    makeController();
    auto& server = service->server();
    // With answers held back, the pick and the fix are sure to overlap.
    server.setHoldsRequests(true);
    plat::Placemark address;
    address.thoroughfare = "Bundesplatz";
    address.location = plat::Location(46.9512, 7.4488);
    std::vector<std::string> picked;
    controller->userLocationWithPlacemark(address, [&](const UserLocationPtr& u, const std::optional<plat::Error>& error) {
        picked.push_back(u ? u->key().value_or("?") : "none " + (error ? error->localizedDescription() : std::string()));
    });
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; }));

    fix(47.37, 8.54);
    // Two held requests show that the fix started a lookup of its own beside the pick. Had they
    // shared one, the fix could have cancelled the pick and its handler would have stayed silent.
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 2; }));
    server.setHoldsRequests(false);
    server.releaseAll();

    // Waits for both results, since the two lookups may finish in either order.
    ASSERT_TRUE(runUntil([&] { return !picked.empty() && controller->currentGeoLocation() != nullptr; }));
    plat::RunLoop::main().runUntilIdle();
    EXPECT_EQ(picked, (std::vector<std::string> { "2002" })) << "the pick is answered once";
    EXPECT_EQ(controller->currentGeoLocation()->key(), "1001");

    // A second pick replaces the first: only the latest is answered.
    server.setHoldsRequests(true);
    picked.clear();
    auto record = [&](const UserLocationPtr& u, const std::optional<plat::Error>&) { picked.push_back(u ? u->key().value_or("?") : "none"); };
    controller->userLocationWithPlacemark(address, record);
    address.location = plat::Location(47.37, 8.54);
    // Started while the Bern pick is still held. The later pick takes its place, so the first
    // handler is not called and the list ends with 1001 alone.
    controller->userLocationWithPlacemark(address, record);
    server.setHoldsRequests(false);
    server.releaseAll();
    ASSERT_TRUE(runUntil([&] { return !picked.empty(); }));
    plat::RunLoop::main().runUntilIdle();
    EXPECT_EQ(picked, (std::vector<std::string> { "1001" }));
}

TEST_F(NBUserLocationsControllerTest, AFixAtTheSamePlaceKeepsTheGpsObject)
{
    makeController();
    fix(47.37, 8.54);
    ASSERT_TRUE(runUntil([&] { return controller->currentGeoLocation() != nullptr; }));
    // The pointer is kept to show below that a second fix nearby reuses this object. Events are
    // cleared because this first fix has already been announced.
    auto gps = controller->currentGeoLocation();
    delegate->events.clear();

    // 0.004° away: the same weather location, the same gazetteer place.
    UserLocationPtr received;
    plat::LocationSimulator::shared().setFixedPosition({ 47.374, 8.544 });
    controller->startTrackingGeoLocationWithCompletionHandler([&](const UserLocationPtr& u, const std::optional<plat::Error>&) { received = u; });
    ASSERT_TRUE(runUntil([&] { return received != nullptr; }));
    // The caller still gets an answer although nothing changed. The GPS object, its exact
    // coordinate of 47.37, 8.54 and the delegate's silence all show that the nearby fix was
    // treated as the same place.
    EXPECT_EQ(received, gps);
    EXPECT_EQ(controller->currentGeoLocation(), gps);
    EXPECT_EQ(gps->precisionCoordinate(), (plat::LocationCoordinate2D { 47.37, 8.54 }));
    EXPECT_TRUE(delegate->events.empty());
}

TEST_F(NBUserLocationsControllerTest, FailedLookupsAndDeniedAccess)
{
    makeController();
    std::optional<plat::Error> received;
    int calls = 0;
    // The handler expects no location, so it also fails the test if it is called again later with
    // a successful result.
    auto handler = [&](const UserLocationPtr& u, const std::optional<plat::Error>& error) {
        ++calls;
        EXPECT_FALSE(u);
        received = error;
    };
    // A position the service does not know: the caller hears the service error.
    plat::LocationSimulator::shared().setFixedPosition({ 10, 10 });
    controller->startTrackingGeoLocationWithCompletionHandler(handler);
    ASSERT_TRUE(runUntil([&] { return calls == 1; }));
    ASSERT_TRUE(received);
    EXPECT_EQ(received->domain, "com.nimbrix.NBNetworkServiceErrorDomain");
    EXPECT_FALSE(controller->currentGeoLocation());

    // A GPS location, then access is denied while the app opens at the first page.
    plat::LocationSimulator::shared().setPosition({ 47.37, 8.54 });
    // Tracking goes on after the failed lookup, so moving the simulator is enough to start
    // another. The handler was used up by the error and must not hear this success.
    ASSERT_TRUE(runUntil([&] { return controller->currentGeoLocation() != nullptr; }));
    auto preferences = NBUserPreferences::sharedUserPreferences();
    // The mode has to be 1 beforehand, because the wait below takes its change to 2 as the sign
    // that the denial has been handled.
    ASSERT_EQ(preferences->launchToLocationMode(), 1);
    delegate->events.clear();
    plat::LocationSimulator::shared().setAuthorizationStatus(plat::AuthorizationStatus::Denied);
    ASSERT_TRUE(runUntil([&] { return preferences->launchToLocationMode() == 2; }));
    EXPECT_FALSE(controller->currentGeoLocation());
    // The stored location goes as well; otherwise the next launch would offer a GPS page without
    // access. The ordinary saved copy, 1001, stays in the list.
    EXPECT_FALSE(preferences->lastKnownGpsLocation());
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "gps none" }));
    EXPECT_EQ(identifiersOf(controller->userLocations()), (std::vector<std::string> { "1001" }));
    EXPECT_FALSE(controller->locationManager()->isUpdatingLocation());

    // Asking again while denied: the denial reaches the caller unchanged, never inside the call.
    calls = 0;
    controller->startTrackingGeoLocationWithCompletionHandler(handler);
    // Even a denial known in advance is answered through the run loop, so callers can finish their
    // own setup before the handler runs.
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(runUntil([&] { return calls == 1; }));
    ASSERT_TRUE(received);
    EXPECT_EQ(received->domain, plat::locationError::Domain);
    EXPECT_EQ(received->code, plat::locationError::Denied);
    EXPECT_FALSE(controller->locationManager()->isUpdatingLocation());
}

TEST_F(NBUserLocationsControllerTest, AFailedLookupIsToldAndTriedAgainOnRequest)
{
    makeController();
    using Phase = NBGeoLocationLookup::Phase;
    std::vector<Phase> phases;
    // Collects each phase as it is entered. The full sequence is compared further down, which
    // catches short-lived phases that polling with runUntil could miss.
    auto observation = controller->geoLocationLookupProperty().observe([&](const NBGeoLocationLookup&, const NBGeoLocationLookup& now) {
        phases.push_back(now.phase);
    });
    EXPECT_FALSE(controller->retryGeoLocationLookup()) << "nothing has failed";
    auto lookup = [&] { return controller->geoLocationLookupProperty().get(); };

    // Makes requests under this path fail with status 500, which reaches the lookup state as
    // OtherFailure. Passing 0 later lets them succeed again.
    service->setFailing("/locations/", 500);
    plat::LocationSimulator::shared().setFixedPosition({ 47.37, 8.54 });
    controller->startTrackingGeoLocation();
    ASSERT_TRUE(runUntil([&] { return lookup().hasFailed(); }));
    ASSERT_TRUE(lookup().error);
    EXPECT_EQ(lookup().error->domain, NBNetworkService::ErrorDomain);
    EXPECT_EQ(lookup().error->code, NBNetworkService::OtherFailure);
    // The number of searches is followed through the whole test: 1 for the failure, 2 after the
    // retry, 3 after the move to Bern.
    EXPECT_EQ(service->positionSearches(), 1);

    // The device stays where it is, so no new fix comes: the retry looks the same fix up again.
    service->setFailing("/locations/", 0);
    EXPECT_TRUE(controller->retryGeoLocationLookup());
    // The state changes inside the call, so a screen can show progress at once without waiting for
    // the loop.
    EXPECT_TRUE(lookup().isLookingUp());
    // Both conditions are needed: the location and the phase are separate pieces of state, and the
    // checks below read both.
    ASSERT_TRUE(runUntil([&] { return controller->currentGeoLocation() != nullptr && lookup().phase == Phase::Idle; }));
    EXPECT_EQ(controller->currentGeoLocation()->key(), "1001");
    EXPECT_FALSE(lookup().error);
    EXPECT_EQ(service->positionSearches(), 2);
    EXPECT_FALSE(controller->retryGeoLocationLookup()) << "the lookup succeeded: nothing to try again";
    // Each lookup contributes a start and an outcome. The refused retries before and after add
    // nothing, so they have not touched the state.
    EXPECT_EQ(phases, (std::vector<Phase> { Phase::LookingUp, Phase::Failed, Phase::LookingUp, Phase::Idle }));

    // A lookup that failed is forgotten when tracking stops: there is no position to look up.
    service->setFailing("/locations/", 500);
    plat::LocationSimulator::shared().setPosition({ 46.95, 7.45 });
    ASSERT_TRUE(runUntil([&] { return lookup().hasFailed(); }));
    // Denial moves the state from Failed to Idle and drops the remembered fix, which is why the
    // retry that follows returns false.
    plat::LocationSimulator::shared().setAuthorizationStatus(plat::AuthorizationStatus::Denied);
    ASSERT_TRUE(runUntil([&] { return lookup().phase == Phase::Idle; }));
    EXPECT_FALSE(controller->retryGeoLocationLookup());
    plat::RunLoop::main().runUntilIdle();
    // Still 3 after draining the loop: the refused retry sent no request.
    EXPECT_EQ(service->positionSearches(), 3);
}

TEST_F(NBUserLocationsControllerTest, AFixWhoseAnswerHasNoUsableKeyFindsNoLocation)
{
    makeController();
    plat::LocationSimulator::shared().setFixedPosition({ 47.37, 8.54 });
    // The "Key" member as the answer brings it: of a wrong type, empty, or missing.
    for (std::string key : { R"("Key":1001,)", R"("Key":["1001"],)", R"("Key":null,)", R"("Key":"",)", "" }) {
        SCOPED_TRACE(key);
        // Replaces the service's position search for this round. The key text is captured by copy
        // because the handler runs later, when the loop variable may already have changed.
        service->server().setHandler("/locations/v1/cities/geoposition/search", [key](const LoopbackServer::Request&) -> LoopbackServer::Response {
            // Each variant carries its own trailing comma, so the empty one simply drops the
            // member and the answer remains valid JSON. The rest of the record is complete, which
            // leaves the key as the sole reason for refusal.
            return { 200, "{" + key + R"("LocalizedName":"Zurich","Country":{"ID":"CH"},"GeoPosition":{"Latitude":47.37,"Longitude":8.54}})" };
        });
        int calls = 0;
        std::optional<plat::Error> received;
        controller->startTrackingGeoLocationWithCompletionHandler([&](const UserLocationPtr& u, const std::optional<plat::Error>& error) {
            ++calls;
            EXPECT_FALSE(u);
            received = error;
        });
        ASSERT_TRUE(runUntil([&] { return calls == 1; }));
        ASSERT_TRUE(received);
        EXPECT_EQ(received->domain, NBNetworkService::ErrorDomain);
        // The request itself succeeded with status 200, so the error has to come from checking the
        // content.
        EXPECT_EQ(received->code, NBNetworkService::InvalidResponse);
        // Not a location: no GPS page, nothing saved, nothing stored for the next launch.
        EXPECT_FALSE(controller->currentGeoLocation());
        EXPECT_TRUE(controller->savedLocations().empty());
        EXPECT_FALSE(NBUserPreferences::sharedUserPreferences()->lastKnownGpsLocation());
        // The answer must not be cached either, or a later lookup of this position would be served
        // the same unusable record.
        EXPECT_FALSE(NBLocationService::serviceWithLocationCoordinate({ 47.37, 8.54 })->cachedResult());
    }
}

TEST_F(NBUserLocationsControllerTest, ARelaunchOffersTheLastGpsLocation)
{
    makeController();
    fix(47.37, 8.54);
    ASSERT_TRUE(runUntil([&] { return controller->currentGeoLocation() != nullptr; }));
    // Preferences are written out before the controller, the shared object and the open defaults
    // are dropped. The next controller then has to read from storage and cannot lean on values
    // still in memory.
    NBUserPreferences::sharedUserPreferences()->store()->synchronize();
    controller.reset();
    NBUserPreferences::resetShared();
    plat::UserDefaults::closeAll();
    restart();

    makeController();
    // No fix is made in this second run, so the GPS entry can only come from the stored location.
    // It stands before the saved ones, as it would after a real fix.
    auto locations = controller->userLocations();
    EXPECT_EQ(identifiersOf(locations), (std::vector<std::string> { "1001_GEOLOCATION", "1001" }));
    EXPECT_TRUE(locations[0]->isGeoLocation());
    // The saved Zurich at index 1 is active, not the GPS page in front of it. Index 2 is one past
    // the end and gives null.
    EXPECT_EQ(controller->activeUserLocation(), locations[1]);
    EXPECT_EQ(controller->userLocationAtIndex(1), locations[1]);
    EXPECT_FALSE(controller->userLocationAtIndex(2));
}

TEST_F(NBUserLocationsControllerTest, SaveReorderAndDelete)
{
    makeController();
    EXPECT_FALSE(controller->favoriteUserLocation());
    EXPECT_FALSE(controller->userLocationAtIndex(0));
    // Saved without any fix, so the list holds no GPS entry and sort orders run 0, 1, 2 in the
    // order of saving.
    auto a = save("3003");
    auto b = save("4004");
    auto c = save("2002");
    EXPECT_EQ(identifiersOf(controller->savedLocations()), (std::vector<std::string> { "3003", "4004", "2002" }));
    EXPECT_EQ(controller->activeUserLocation(), a);
    // The favourite is the first saved location. It is set by the first save and unchanged by the
    // next two, hence one registration but three uploads.
    EXPECT_EQ(push->registrations, (std::vector<std::string> { "3003" }));
    EXPECT_EQ(cloud->uploads.size(), 3u);

    // Saving a saved key again keeps its place; the delegate still hears it.
    delegate->events.clear();
    auto again = save("4004", 46.3, 6.2);
    // The same object comes back with its sort order of 1, although the save carried a new record
    // and position. Pointers held by screens therefore stay valid.
    EXPECT_EQ(again, b);
    EXPECT_EQ(b->sortOrder(), 1);
    EXPECT_EQ(identifiersOf(controller->savedLocations()), (std::vector<std::string> { "3003", "4004", "2002" }));
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "saved 4004" }));
    EXPECT_EQ(controller->savedLocationWithKey("4004"), b);
    EXPECT_FALSE(controller->savedLocationWithKey("9999"));

    // The list screen renumbers in its order: 2002, 3003, 4004.
    c->setSortOrder(0);
    a->setSortOrder(1);
    b->setSortOrder(2);
    // The caller numbers the entries first; the controller then takes over the order, stores it
    // and uploads it. Moving 2002 to the front changes the favourite from 3003, which brings a new
    // registration.
    controller->batchUpdateLocations({ c, a, b });
    EXPECT_EQ(identifiersOf(controller->savedLocations()), (std::vector<std::string> { "2002", "3003", "4004" }));
    EXPECT_EQ(push->registrations.back(), "2002");
    EXPECT_EQ(cloud->uploads.back(), (std::vector<std::string> { "2002", "3003", "4004" }));
    // Read through a DAO of its own, so this checks what was stored and not the controller's list.
    EXPECT_EQ(identifiersOf(NBUserLocationsDAO().findAllUserLocations()), (std::vector<std::string> { "2002", "3003", "4004" }));
    // A reorder that keeps the favourite does not register again.
    auto registrations = push->registrations.size();
    a->setSortOrder(2);
    b->setSortOrder(1);
    // 4004 and 3003 change places while 2002 stays first, so the favourite is the same and push is
    // left alone.
    controller->batchUpdateLocations({ c, b, a });
    EXPECT_EQ(push->registrations.size(), registrations);

    // Deleting: the cached weather goes with it, the favourite follows, the last one clears it.
    storeWeather("2002");
    storeWeather("4004");
    // An unknown key is harmless: the list checked below lacks 2002 and nothing else.
    controller->deleteLocationByKey("9999");
    controller->deleteLocationByKey("2002");
    EXPECT_FALSE(hasWeather("2002"));
    EXPECT_TRUE(hasWeather("4004"));
    // The earlier swap still holds, so 4004 moves up to be the favourite when 2002 goes.
    EXPECT_EQ(identifiersOf(controller->savedLocations()), (std::vector<std::string> { "4004", "3003" }));
    EXPECT_EQ(push->registrations.back(), "4004");
    controller->deleteLocationByKey("4004");
    controller->deleteLocationByKey("3003");
    EXPECT_TRUE(controller->savedLocations().empty());
    EXPECT_FALSE(controller->favoriteUserLocation());
    // Removing the last entry still registers, now without a favourite, and still uploads, now an
    // empty list. Without these calls push and cloud would keep the deleted location.
    EXPECT_EQ(push->registrations.back(), "none");
    EXPECT_EQ(cloud->uploads.back(), std::vector<std::string> {});
    EXPECT_TRUE(NBUserLocationsDAO().findAllUserLocations().empty());
}

TEST_F(NBUserLocationsControllerTest, DeletingTheGpsPlaceKeepsItsCachedWeather)
{
    makeController();
    fix(47.37, 8.54);
    ASSERT_TRUE(runUntil([&] { return controller->currentGeoLocation() != nullptr; }));
    storeWeather("1001");
    // The first fix saved 1001 by itself, so the place is in the list twice: as GPS entry and as
    // saved entry. Weather is cached by key and the GPS entry still uses it, so this delete must
    // leave it in place.
    controller->deleteLocationByKey("1001");
    EXPECT_TRUE(controller->savedLocations().empty());
    EXPECT_TRUE(hasWeather("1001"));
    EXPECT_EQ(identifiersOf(controller->userLocations()), (std::vector<std::string> { "1001_GEOLOCATION" }));
}

TEST_F(NBUserLocationsControllerTest, SavingTheGpsLocationSavesASeparateCopy)
{
    makeController();
    // Makes the list non-empty, so the fix does not save 1001 on its own as it does on an empty
    // install. The copy tested below then comes from the explicit save.
    save("3003");
    fix(47.37, 8.54);
    ASSERT_TRUE(runUntil([&] { return controller->currentGeoLocation() != nullptr; }));
    auto gps = controller->currentGeoLocation();

    // The search screen's GPS button hands the GPS object itself.
    controller->saveLocation(gps);
    // Saving must not turn the GPS object into a list entry. It keeps its flag and the sort order
    // of -1, while the copy gets the next free position, 1.
    EXPECT_TRUE(gps->isGeoLocation());
    EXPECT_EQ(gps->sortOrder(), -1);
    auto saved = controller->savedLocationWithKey("1001");
    ASSERT_TRUE(saved);
    EXPECT_NE(saved, gps);
    EXPECT_FALSE(saved->isGeoLocation());
    EXPECT_EQ(saved->sortOrder(), 1);
    EXPECT_EQ(identifiersOf(controller->userLocations()), (std::vector<std::string> { "1001_GEOLOCATION", "3003", "1001" }));
    EXPECT_EQ(identifiersOf(NBUserLocationsDAO().findAllUserLocations()), (std::vector<std::string> { "3003", "1001" }));

    // Saving it again updates the saved copy in place.
    EXPECT_EQ(controller->saveCurrentGeoLocation(), saved);
    // The second save went through saveCurrentGeoLocation and returned the existing copy. Its
    // position is unchanged and the list still has two entries.
    EXPECT_EQ(saved->sortOrder(), 1);
    EXPECT_EQ(controller->savedLocations().size(), 2u);
    EXPECT_TRUE(gps->isGeoLocation());
}

TEST_F(NBUserLocationsControllerTest, PickedCitiesAndAddresses)
{
    makeController();
    auto zurich = makeLocation("1001", 47.37, 8.54);
    UserLocationPtr picked;
    // The first pick has no entry yet, so the city is geocoded for a placemark and the answer
    // comes through the run loop.
    controller->userLocationWithLocation(zurich, [&](const UserLocationPtr& u, const std::optional<plat::Error>& error) {
        picked = u;
        EXPECT_FALSE(error);
    });
    ASSERT_TRUE(runUntil([&] { return picked != nullptr; }));
    ASSERT_TRUE(picked->pinpointLocation());
    EXPECT_EQ(picked->pinpointLocation()->locality, "Zürich");
    // Takes the next position, so the update further down can show that Zurich stays at 0 and does
    // not move behind it.
    save("3003");

    // The same record again: answered at once, without geocoding.
    UserLocationPtr again;
    controller->userLocationWithLocation(zurich, [&](const UserLocationPtr& u, const std::optional<plat::Error>&) { again = u; });
    // No wait in between: the handler ran inside the call. Callers must be ready for an immediate
    // answer here as well as a later one.
    EXPECT_EQ(again, picked);

    // A changed record is geocoded again and updates the saved entry in place.
    auto renamed = zurich;
    renamed.setLocalizedName("Zürich");
    UserLocationPtr updated;
    controller->userLocationWithLocation(renamed, [&](const UserLocationPtr& u, const std::optional<plat::Error>&) { updated = u; });
    // Still empty after the call, which shows that the changed name led to new geocoding and not
    // to the immediate answer.
    EXPECT_FALSE(updated);
    ASSERT_TRUE(runUntil([&] { return updated != nullptr; }));
    EXPECT_EQ(updated, picked);
    EXPECT_EQ(updated->sortOrder(), 0);
    EXPECT_EQ(updated->location()->localizedName(), "Zürich");

    // A street address: its weather location is looked up and saved with the placemark.
    plat::Placemark address;
    address.thoroughfare = "Bundesplatz";
    address.subThoroughfare = "3";
    address.location = plat::Location(46.9512, 7.4488);
    UserLocationPtr fromAddress;
    controller->userLocationWithPlacemark(address, [&](const UserLocationPtr& u, const std::optional<plat::Error>& error) {
        fromAddress = u;
        EXPECT_FALSE(error);
    });
    ASSERT_TRUE(runUntil([&] { return fromAddress != nullptr; }));
    EXPECT_EQ(fromAddress->key(), "2002");
    EXPECT_EQ(fromAddress->pinpointLocation(), address);
    // The exact coordinate is the address itself, not Bern's 46.95, 7.45 from the weather record.
    // Key and weather come from the nearest known place, while the pin stays on the street.
    EXPECT_EQ(fromAddress->precisionCoordinate(), (plat::LocationCoordinate2D { 46.9512, 7.4488 }));

    // A failed lookup reaches the caller and saves nothing.
    service->setFailing("/locations/v1/cities/geoposition/search", 500);
    // A position not used before, so no result kept from the earlier lookup can answer in place of
    // the failing service.
    address.location = plat::Location(30, 30);
    std::optional<plat::Error> failure;
    bool answered = false;
    controller->userLocationWithPlacemark(address, [&](const UserLocationPtr& u, const std::optional<plat::Error>& error) {
        answered = true;
        EXPECT_FALSE(u);
        failure = error;
    });
    ASSERT_TRUE(runUntil([&] { return answered; }));
    EXPECT_TRUE(failure);
    // The three are 1001, 3003 and 2002; the failed pick added nothing.
    EXPECT_EQ(controller->savedLocations().size(), 3u);
}

TEST_F(NBUserLocationsControllerTest, CloudMergeLetsTheCloudListDecide)
{
    makeController();
    auto x = save("3003");
    auto y = save("4004");
    // A local detail that must survive the merge. The list sent later gives 4004 another name, so
    // replacing the object or its record would be noticed.
    y->setPinpointLocation(plat::Placemark { .name = "Home" });
    controller->batchUpdateLocations({ y });
    storeWeather("3003");
    storeWeather("4004");
    delegate->events.clear();
    // Counted after the saves and the batch update, which upload too. An equal count at the end
    // then means that the merge sent nothing back to the cloud it came from.
    auto uploads = cloud->uploads.size();
    // This is 3003, the first one saved. The merge takes it off the list, yet it stays the active
    // location.
    auto active = controller->activeUserLocation();

    auto cloudForm = [](const std::string& key, const std::string& name) {
        return plat::PropertyList(makeLocation(key, 46.95, 7.45, "CH", std::nullopt, name).nb_dictionaryRepresentationForiCloud());
    };
    plat::PropertyList::Dictionary badKey = makeLocation("12/..", 1, 1).nb_dictionaryRepresentationForiCloud();
    plat::PropertyList::Dictionary noKey = makeLocation("1", 1, 1).nb_dictionaryRepresentationForiCloud();
    noKey.erase("key");
    // Of six entries three are unusable: one is no dictionary, one has a key with a slash and
    // dots, one has no key. The remaining three hold two different keys, since 2002 comes twice
    // and may be added once only.
    controller->mergeLocationsFromiCloud({ cloudForm("4004", "Cloud name"), plat::PropertyList("not a dictionary"),
        plat::PropertyList(badKey), plat::PropertyList(noKey), cloudForm("2002", "Bern"), cloudForm("2002", "Bern again") });

    // X is dropped with its cached weather; Y keeps its data and weather; Z (2002) is added.
    EXPECT_EQ(identifiersOf(controller->savedLocations()), (std::vector<std::string> { "4004", "2002" }));
    EXPECT_FALSE(hasWeather("3003"));
    EXPECT_TRUE(hasWeather("4004"));
    auto keptY = controller->savedLocationWithKey("4004");
    EXPECT_EQ(keptY, y);
    // The local name wins over "Cloud name". For a location that is already saved the cloud
    // decides presence and order, not content.
    EXPECT_EQ(y->location()->localizedName(), "Place");
    EXPECT_EQ(y->pinpointLocation()->name, "Home");
    // Sort orders follow the cloud order without gaps or repeats.
    EXPECT_EQ(y->sortOrder(), 0);
    auto z = controller->savedLocationWithKey("2002");
    ASSERT_TRUE(z);
    EXPECT_EQ(z->sortOrder(), 1);
    // One second after 1970 makes the entry older than any age limit, so it counts as due for a
    // full fetch.
    EXPECT_EQ(z->lastUpdated(), plat::Date::fromTimeIntervalSince1970(1));
    EXPECT_EQ(z->precisionCoordinate(), (plat::LocationCoordinate2D { 46.95, 7.45 }));
    // One pair encloses the whole merge. There is no separate "saved" event for 2002, so a
    // listener reloads once.
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "will", "did" }));
    // The favourite changed from 3003 to 4004: registered again. No upload, active unchanged.
    EXPECT_EQ(push->registrations.back(), "4004");
    EXPECT_EQ(cloud->uploads.size(), uploads);
    EXPECT_EQ(controller->activeUserLocation(), active);

    // The new one is fetched in full.
    ASSERT_TRUE(runUntil([&] { return controller->serviceQueue() == nullptr; }));
    // One lookup despite the repeated entry. The fetched record then replaces the cloud form and
    // the old date becomes the current time.
    EXPECT_EQ(service->keyLookups("2002"), 1);
    EXPECT_EQ(z->location()->localizedName(), "Bern");
    EXPECT_EQ(z->lastUpdated(), plat::Date::now());
    EXPECT_EQ(identifiersOf(NBUserLocationsDAO().findAllUserLocations()), (std::vector<std::string> { "4004", "2002" }));

    // An empty or entirely malformed list changes nothing and says nothing.
    delegate->events.clear();
    controller->mergeLocationsFromiCloud({});
    // The second call has entries but no usable one. It must count as empty input and not as a
    // list without locations, which would delete everything saved.
    controller->mergeLocationsFromiCloud({ plat::PropertyList(42), plat::PropertyList(badKey) });
    EXPECT_TRUE(delegate->events.empty());
    EXPECT_EQ(controller->savedLocations().size(), 2u);
}

TEST_F(NBUserLocationsControllerTest, ACloudListReachingADeviceWithoutLocationsMakesItsFavouriteActive)
{
    // Nothing saved, no fix: nothing is active, as on a tablet that launched without a location.
    makeController();
    ASSERT_FALSE(controller->activeUserLocation());
    std::vector<std::string> announced;
    // Observes changes of the active location, so an unwanted second change would be recorded even
    // if the final value looked right.
    auto observation = controller->activeUserLocationProperty().observe([&](const UserLocationPtr&, const UserLocationPtr& now) {
        announced.push_back(now && now->key() ? *now->key() : "none");
    });
    auto cloudForm = [](const std::string& key) { return plat::PropertyList(makeLocation(key, 46.95, 7.45).nb_dictionaryRepresentationForiCloud()); };

    // With nothing active, the first entry of the cloud list becomes both favourite and active,
    // and it is announced once.
    controller->mergeLocationsFromiCloud({ cloudForm("2002"), cloudForm("4004") });
    EXPECT_EQ(announced, (std::vector<std::string> { "2002" }));
    EXPECT_EQ(controller->activeUserLocation(), controller->favoriteUserLocation());

    // A later list leaves the active location alone, though another one leads it.
    controller->mergeLocationsFromiCloud({ cloudForm("4004"), cloudForm("2002") });
    EXPECT_EQ(announced, (std::vector<std::string> { "2002" }));
    // Lets the fetches for the new entries finish before the fixture is taken down.
    ASSERT_TRUE(runUntil([&] { return controller->serviceQueue() == nullptr; }));
}

TEST_F(NBUserLocationsControllerTest, OldLocationsAreFetchedAgainAtStartUp)
{
    {
        makeController();
        save("3003");
        save("4004");
        save("2002");
    }
    auto now = plat::Date::now();
    NBUserLocationsDAO dao;
    // The DAO returns the list in sort order, so indexes 0, 1 and 2 are 3003, 4004 and 2002.
    auto stored = dao.findAllUserLocations();
    // One hour short of six days, or 514,800 seconds against 518,400. This one must be left alone,
    // while the next, at exactly six days, is already due.
    stored[0]->setLastUpdated(now.addingTimeInterval(-(5 * 86400 + 23 * 3600)));
    stored[1]->setLastUpdated(now.addingTimeInterval(-6 * 86400));
    stored[2]->setLastUpdated(now.addingTimeInterval(-30 * 86400));
    for (auto& u : stored)
        dao.update(*u, *u->key());
    service->setFailing("/locations/v1/2002", 500);

    makeController();
    // The queue exists right after construction, so the refresh starts with the controller. It
    // becomes null when the last request has ended, whether it succeeded or failed.
    ASSERT_TRUE(controller->serviceQueue());
    ASSERT_TRUE(runUntil([&] { return controller->serviceQueue() == nullptr; }));
    EXPECT_EQ(service->keyLookups("3003"), 0);
    EXPECT_EQ(service->keyLookups("4004"), 1);
    // The failed request was sent once and not repeated within this start.
    EXPECT_EQ(service->keyLookups("2002"), 1);
    EXPECT_EQ(controller->savedLocationWithKey("4004")->lastUpdated(), plat::Date::now());
    EXPECT_EQ(controller->savedLocationWithKey("4004")->location()->localizedName(), "Geneva");
    // A failed fetch keeps the old record, which stays old.
    EXPECT_EQ(controller->savedLocationWithKey("2002")->lastUpdated(), now.addingTimeInterval(-30 * 86400));
    EXPECT_EQ(identifiersOf(controller->savedLocations()), (std::vector<std::string> { "3003", "4004", "2002" }));
}

TEST_F(NBUserLocationsControllerTest, LocationsSavedInAnotherLanguageAreFetchedAgain)
{
    makeController();
    save("3003");
    save("4004");
    controller.reset();

    // Changed between two controllers, so the stored records belong to the old language when the
    // next one starts.
    NBAppPreferences::sharedPreferences()->setCurrentlanguageForAPI("de");
    makeController();
    ASSERT_TRUE(controller->serviceQueue());
    ASSERT_TRUE(runUntil([&] { return controller->serviceQueue() == nullptr; }));
    // Both were saved moments ago and are far from the six-day limit. The language alone makes
    // them due.
    EXPECT_EQ(service->keyLookups("3003"), 1);
    EXPECT_EQ(service->keyLookups("4004"), 1);
    EXPECT_EQ(controller->savedLocationWithKey("3003")->location()->localizedName(), "Basel");
    EXPECT_EQ(controller->savedLocationWithKey("3003")->lastUpdated(), plat::Date::now());
    // Written again in the new language: the next start finds nothing old.
    controller.reset();
    makeController();
    // No queue means nothing was due, so the refreshed records must have been stored along with
    // the new language.
    EXPECT_FALSE(controller->serviceQueue());
    // The preferences are shared, so the language is put back for the tests that follow.
    NBAppPreferences::sharedPreferences()->setCurrentlanguageForAPI("en");
}

TEST_F(NBUserLocationsControllerTest, EnteringTheBackgroundRemembersTheActiveLocation)
{
    makeController();
    fix(47.37, 8.54);
    ASSERT_TRUE(runUntil([&] { return controller->currentGeoLocation() != nullptr; }));
    // The active location is normally the saved entry here, so the GPS page is chosen explicitly.
    // The stored identifier keeps its suffix, which tells this page from the saved 1001.
    controller->setActiveUserLocation(controller->currentGeoLocation());
    // The value is read straight afterwards without turning the run loop, so it has to be stored
    // while the notification is being delivered.
    plat::NotificationCenter::defaultCenter().post("UIApplicationDidEnterBackgroundNotification");
    EXPECT_EQ(NBUserPreferences::sharedUserPreferences()->lastViewedLocationIdentifier(), "1001_GEOLOCATION");
}
