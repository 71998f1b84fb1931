/*
 * Checks how fixes, errors and authorization changes reach a LocationManager's delegate, with
 * positions, permission and the user's answer supplied by the shared LocationSimulator.
 * RecordingDelegate turns each callback into a line of text, so a test compares a whole history,
 * order included, as one vector. Callbacks arrive when the main run loop is pumped or the clock is
 * advanced, not during the call that causes them, and a test that does not want the opening status
 * report pumps and clears the record before it acts. Separate tests cover distances, coordinate
 * ranges and the parsing of scripts and coordinate text.
 */
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Location/LocationErrors.h"
#include "Platform/Location/LocationManager.h"
#include "Platform/Location/LocationSimulator.h"
#include "tests/Support/ManualClockTest.h"

#include <cmath>
#include <string>
#include <vector>

using namespace plat;

namespace {

// Records every delegate call as a line of text, plus the fixes themselves.
class RecordingDelegate final : public LocationManagerDelegate {
public:
    void didUpdateLocations(LocationManager&, const std::vector<Location>& locations) override
    {
        // A batch may hold several fixes: all are kept here, but the line of text shows just the
        // last, and back() needs the batch not to be empty.
        fixes.insert(fixes.end(), locations.begin(), locations.end());
        char text[64];
        // Two decimals are kept, so a fix at 47.012 is recorded as 47.01; expected lines must be
        // written rounded.
        std::snprintf(text, sizeof text, "fix %.2f,%.2f", locations.back().coordinate().latitude, locations.back().coordinate().longitude);
        calls.push_back(text);
    }
    void didFailWithError(LocationManager&, const Error& error) override
    {
        calls.push_back(error.domain + " " + std::to_string(error.code));
    }
    void didChangeAuthorizationStatus(LocationManager&, AuthorizationStatus status) override
    {
        // The status is recorded as the enum's number. The tests below see 0 while undetermined, 2
        // after a refusal and 4 after a when-in-use grant.
        calls.push_back("status " + std::to_string(int(status)));
    }

    std::vector<std::string> calls;
    std::vector<Location> fixes;
};

class LocationManagerTest : public veldrin::test::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        // The simulator is one object shared by all tests, so it is reset before the manager is
        // created, and again in TearDown, lest a position, script or permission carry over.
        simulator().reset();
        manager = LocationManager::create();
        manager->setDelegate(delegate);
    }
    void TearDown() override
    {
        ManualClockTest::TearDown();
        simulator().reset();
    }

    static LocationSimulator& simulator() { return LocationSimulator::shared(); }
    void pump() { RunLoop::main().runUntilIdle(); }

    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<LocationManager> manager;
};

}

// The expected 111195 m is one degree on a sphere of radius 6371 km: 6371000 × π / 180. The pair
// at 179.5 and -179.5 is also one degree apart, not 359.
TEST(LocationTest, DistanceIsZeroForTheSamePointAndGreatCircleOtherwise)
{
    Location zurich(47.3769, 8.5417);
    EXPECT_EQ(zurich.distanceFromLocation(Location(47.3769, 8.5417)), 0.0);
    // One degree of latitude is about 111.2 km on the mean sphere.
    EXPECT_NEAR(Location(0, 0).distanceFromLocation(Location(1, 0)), 111195, 5);
    // Across the antimeridian the short way round counts.
    EXPECT_NEAR(Location(0, 179.5).distanceFromLocation(Location(0, -179.5)), 111195, 5);
    // Both coordinates differ here: about 47.7 km north to south and 82.7 km east to west, which
    // together make roughly 95.5 km.
    EXPECT_NEAR(zurich.distanceFromLocation(Location(46.948, 7.4474)), 95500, 1500);
}

TEST(LocationTest, CoordinateValidity)
{
    // The limits themselves are valid. NaN needs its own case because every ordered comparison
    // with it is false, so a test for "outside the range" alone would let it pass.
    struct Case {
        LocationCoordinate2D coordinate;
        bool valid;
    } cases[] = {
        { { 0, 0 }, true },
        { { 90, 180 }, true },
        { { -90, -180 }, true },
        { { 90.0001, 0 }, false },
        { { 0, -180.0001 }, false },
        { LocationCoordinate2D::invalid(), false },
        { { std::nan(""), 0 }, false },
    };
    for (auto& c : cases)
        EXPECT_EQ(c.coordinate.isValid(), c.valid) << c.coordinate.latitude << "," << c.coordinate.longitude;
}

TEST_F(LocationManagerTest, CallbacksComeFromTheMainQueueNeverFromInsideTheCall)
{
    simulator().setAuthorizationStatus(AuthorizationStatus::AuthorizedWhenInUse);
    simulator().setFixedPosition({ 47.37, 8.54 });
    // Delivers the status reports queued so far, so that after the clear only the effects of
    // startUpdatingLocation are recorded.
    pump();
    delegate->calls.clear();

    manager->startUpdatingLocation();
    EXPECT_TRUE(delegate->calls.empty());
    pump();
    ASSERT_EQ(delegate->calls, std::vector<std::string> { "fix 47.37,8.54" });
    EXPECT_TRUE(delegate->fixes[0].isSimulated());
    EXPECT_EQ(delegate->fixes[0].timestamp(), Date::now());
    EXPECT_EQ(manager->location(), delegate->fixes[0]);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means
    // "begins with".
    EXPECT_EQ(simulator().description().rfind("simulated", 0), 0u);
}

TEST_F(LocationManagerTest, WhenInUseRequestIsAnsweredLaterAndStartsWaitingUpdates)
{
    simulator().setFixedPosition({ 40.0, -105.27 });
    manager->startUpdatingLocation();
    pump();
    // Setting the delegate reports the current status; updates wait for the user's answer.
    EXPECT_EQ(delegate->calls, std::vector<std::string> { "status 0" });
    EXPECT_EQ(LocationManager::authorizationStatus(), AuthorizationStatus::NotDetermined);

    manager->requestWhenInUseAuthorization();
    EXPECT_EQ(LocationManager::authorizationStatus(), AuthorizationStatus::NotDetermined);
    pump();
    // The fix arrives without a second startUpdatingLocation: the first call stayed pending until
    // permission was given.
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "status 0", "status 4", "fix 40.00,-105.27" }));

    // Once determined, a request changes nothing.
    manager->requestWhenInUseAuthorization();
    pump();
    EXPECT_EQ(delegate->calls.size(), 3u);
}

TEST_F(LocationManagerTest, RefusedAccessAndServicesOffFailWithDenied)
{
    simulator().setFixedPosition({ 40.0, -105.27 });
    // Sets only what a later request will be answered with. The status itself stays undetermined
    // until then, hence the leading "status 0".
    simulator().setAuthorizationAnswer(AuthorizationStatus::Denied);
    manager->startUpdatingLocation();
    manager->requestWhenInUseAuthorization();
    pump();
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "status 0", "status 2", "kCLErrorDomain 1" }));

    // Restarting while denied fails again; with access granted but services off it fails too.
    delegate->calls.clear();
    simulator().setAuthorizationStatus(AuthorizationStatus::AuthorizedAlways);
    simulator().setServicesEnabled(false);
    EXPECT_FALSE(LocationManager::locationServicesEnabled());
    // Stopping, pumping and clearing removes the callbacks caused by the changes above, so the
    // error compared below comes from the restart alone.
    manager->stopUpdatingLocation();
    pump();
    delegate->calls.clear();
    manager->startUpdatingLocation();
    pump();
    EXPECT_EQ(delegate->calls, std::vector<std::string> { "kCLErrorDomain 1" });
}

TEST_F(LocationManagerTest, DistanceFilterHoldsBackSmallMoves)
{
    simulator().setAuthorizationStatus(AuthorizationStatus::AuthorizedWhenInUse);
    simulator().setPosition({ 47.0, 8.0 });
    manager->setDistanceFilter(1250);
    manager->startUpdatingLocation();
    pump();
    delegate->calls.clear();

    simulator().setPosition({ 47.005, 8.0 }); // about 560 m
    simulator().setPosition({ 47.010, 8.0 }); // about 1110 m from the last reported fix
    pump();
    EXPECT_TRUE(delegate->calls.empty());
    // Distance counts from the last reported fix at 47.0, not from the previous position: 0.012
    // degrees is about 1334 m and passes the 1250 m filter, though the step from 47.010 is only
    // some 220 m.
    simulator().setPosition({ 47.012, 8.0 }); // about 1330 m
    pump();
    EXPECT_EQ(delegate->calls, std::vector<std::string> { "fix 47.01,8.00" });

    // A restart reports the current fix whatever the filter says.
    manager->startUpdatingLocation();
    pump();
    EXPECT_EQ(delegate->calls.size(), 2u);
}

TEST_F(LocationManagerTest, StoppingDropsWhatWasQueuedAndIgnoresLaterFixes)
{
    simulator().setAuthorizationStatus(AuthorizationStatus::AuthorizedWhenInUse);
    simulator().setFixedPosition({ 47.0, 8.0 });
    pump();
    delegate->calls.clear();
    manager->startUpdatingLocation();
    manager->stopUpdatingLocation();
    // The manager must neither deliver the fix that starting had under way nor wake up for this
    // new position.
    simulator().setPosition({ 48.0, 9.0 });
    pump();
    EXPECT_TRUE(delegate->calls.empty());
    EXPECT_FALSE(manager->isUpdatingLocation());
}

TEST_F(LocationManagerTest, WithoutAPositionUpdatesReportLocationUnknownThenTheFirstFix)
{
    simulator().setAuthorizationStatus(AuthorizationStatus::AuthorizedWhenInUse);
    pump();
    delegate->calls.clear();
    manager->startUpdatingLocation();
    pump();
    simulator().setPosition({ 1.0, 2.0 });
    pump();
    // The unknown-location error does not end the updates: the first position set later is
    // delivered without a restart.
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "kCLErrorDomain 0", "fix 1.00,2.00" }));
}

TEST_F(LocationManagerTest, ScriptPlaysTimedFixesErrorsAndStatusChanges)
{
    std::string problem;
    ASSERT_TRUE(simulator().setScript(R"(
        # time  event
        0   authorization 4
        10  fix 47.37 8.54
        30  fix 46.95 7.45 accuracy 65 age 120   # a stale fix
        45  error 0
        50  authorization 2
        60  fix 1 1
    )", &problem)) << problem;
    manager->startUpdatingLocation();

    // An event due exactly at the new time is included, so the fix at 10 arrives. The error before
    // it stems from permission being granted at 0 while there was no position yet.
    advance(10);
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "status 0", "status 4", "kCLErrorDomain 0", "fix 47.37,8.54" }));
    auto startOfScript = Date::now().addingTimeInterval(-10);

    // Moves on to second 70, past every event. The refusal at 50 ends with a denied error, and the
    // fix due at 60 is not delivered, which leaves two fixes.
    advance(60);
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "status 0", "status 4", "kCLErrorDomain 0", "fix 47.37,8.54",
                                   "fix 46.95,7.45", "kCLErrorDomain 0", "status 2", "kCLErrorDomain 1" }));
    ASSERT_EQ(delegate->fixes.size(), 2u);
    EXPECT_EQ(delegate->fixes[0].timestamp(), startOfScript.addingTimeInterval(10));
    // An age of 120 on a fix played at 30 dates it 90 seconds before the script began.
    EXPECT_EQ(delegate->fixes[1].timestamp(), startOfScript.addingTimeInterval(30 - 120));
    EXPECT_EQ(delegate->fixes[1].horizontalAccuracy(), 65);
}

TEST_F(LocationManagerTest, MalformedScriptIsRefusedWithItsLineAndChangesNothing)
{
    ASSERT_TRUE(simulator().setScript("5 fix 10 20\n"));
    struct Case {
        const char* text;
        const char* line;
    } cases[] = {
        { "0 fix 10\n", "line 1" },
        { "\n# ok\n1 fix 91 0\n", "line 3" },
        { "x fix 1 1\n", "line 1" },
        { "1 fix 1 1 height 3\n", "line 1" },
        { "1 authorization 5\n", "line 1" },
        { "1 services maybe\n", "line 1" },
        { "1 teleport\n", "line 1" },
        { "-1 error 0\n", "line 1" },
        { "1 fix 1 1\n1e308 fix 2 2\n", "line 2" },
        { "inf fix 1 1\n", "line 1" },
        { "nan fix 1 1\n", "line 1" },
    };
    for (auto& c : cases) {
        std::string problem;
        EXPECT_FALSE(simulator().setScript(c.text, &problem)) << c.text;
        EXPECT_EQ(problem.rfind(c.line, 0), 0u) << problem;
    }
    // The earlier script still runs.
    advance(5);
    ASSERT_TRUE(simulator().currentFix());
    EXPECT_EQ(simulator().currentFix()->coordinate(), (LocationCoordinate2D { 10, 20 }));
}

TEST(LocationSimulatorTest, ParsesTheLocationOption)
{
    // Exactly two numbers are required and they must form a valid coordinate: a third number or a
    // latitude of 91 gives no value, while a space after the comma is accepted.
    struct Case {
        const char* text;
        std::optional<LocationCoordinate2D> expected;
    } cases[] = {
        { "47.3769,8.5417", LocationCoordinate2D { 47.3769, 8.5417 } },
        { "-33.9, 151.2", LocationCoordinate2D { -33.9, 151.2 } },
        { "47.3769", std::nullopt },
        { "91,0", std::nullopt },
        { "a,b", std::nullopt },
        { "1,2,3", std::nullopt },
    };
    for (auto& c : cases)
        EXPECT_EQ(LocationSimulator::parseCoordinate(c.text), c.expected) << c.text;
}
