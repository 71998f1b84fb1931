/*
 * Checks the value behaviour of a user location: defaults, identity, archiving, minute-forecast
 * coverage and the looser same-place comparison. Equality and hash follow the key and the GPS
 * flag, while isEqualToUserLocation also looks at positions and placemarks. The exact coordinate
 * depends on the order of calls, since the first read fixes it from the location. Several tests
 * are tables of cases, so a new rule usually means a new row.
 */
#include "Locations/NBUserLocation.h"
#include "Platform/Foundation/KeyedArchive.h"
#include "tests/Locations/LocationsTestSupport.h"

using namespace veldrin::test;

namespace {

// Name and locality are the same for each placemark made here, so two of them differ in position
// alone. The same-place cases rely on that.
plat::Placemark placemarkAt(double latitude, double longitude)
{
    plat::Placemark placemark;
    placemark.name = "Somewhere";
    placemark.locality = "Zurich";
    placemark.location = plat::Location(latitude, longitude);
    return placemark;
}

}

class NBUserLocationTest : public LocationsTest { };

TEST_F(NBUserLocationTest, NewUserLocationDefaults)
{
    advance(1000);
    NBUserLocation u;
    EXPECT_EQ(u.sortOrder(), -1);
    EXPECT_FALSE(u.isGeoLocation());
    // Exact equality needs a clock that stands still between the constructor and this line.
    EXPECT_EQ(u.lastUpdated(), plat::Date::now());
    EXPECT_FALSE(u.location());
    EXPECT_FALSE(u.pinpointLocation());
    EXPECT_FALSE(u.key());
    EXPECT_FALSE(u.identifier());
    // Without a location the exact coordinate falls back to (0, 0).
    EXPECT_EQ(u.precisionCoordinate(), (plat::LocationCoordinate2D { 0, 0 }));
}

TEST_F(NBUserLocationTest, IdentifierAndEqualityFollowKeyAndGpsFlag)
{
    auto gps = userLocation("12345", 47.37, 8.54, true);
    auto saved = userLocation("12345", 10, 10);
    // The suffix keeps the GPS entry and a saved entry of the same place apart although both have
    // key 12345. The positions differ too, but they play no part in equality, as the pair below
    // shows.
    EXPECT_EQ(gps.identifier(), "12345_GEOLOCATION");
    EXPECT_EQ(saved.identifier(), "12345");
    EXPECT_FALSE(gps == saved);
    EXPECT_NE(gps.hash(), saved.hash());

    // Same key, different order and records: equal, same hash.
    auto other = userLocation("12345", 1, 2);
    other.setSortOrder(7);
    EXPECT_TRUE(saved == other);
    EXPECT_EQ(saved.hash(), other.hash());

    // Two locations without identifier are equal; the hash is then 31.
    NBUserLocation a, b;
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.hash(), 31u);
    // Without the GPS flag the hash is the key's string hash plus 31. With no key the first part
    // counts as 0, which leaves the 31 checked above.
    EXPECT_EQ(saved.hash(), std::hash<std::string> {}("12345") + 31);
}

TEST_F(NBUserLocationTest, PrecisionCoordinateIsFilledOnceFromTheLocation)
{
    auto u = userLocation("1", 47.1, 8.5);
    EXPECT_EQ(u.precisionCoordinate(), (plat::LocationCoordinate2D { 47.1, 8.5 }));
    // The read above has already fixed the coordinate at 47.1, 8.5, so a new location no longer
    // moves it. An explicit set still does.
    u.setLocation(makeLocation("1", 47.2, 8.6));
    EXPECT_EQ(u.precisionCoordinate(), (plat::LocationCoordinate2D { 47.1, 8.5 }));
    u.setPrecisionCoordinate({ 47.25, 8.65 });
    EXPECT_EQ(u.precisionCoordinate(), (plat::LocationCoordinate2D { 47.25, 8.65 }));
}

TEST_F(NBUserLocationTest, ArchiveRoundTripDropsTheGpsFlag)
{
    auto u = userLocation("12345", 47.37, 8.54, true);
    u.setSortOrder(3);
    u.setPinpointLocation(placemarkAt(47.38, 8.55));
    u.setLastUpdated(plat::Date::fromTimeIntervalSince1970(1'700'000'000));
    u.setPrecisionCoordinate({ 47.3812, 8.5523 });

    // The original is a GPS location, yet the restored one is not, so its identifier loses the
    // suffix and reads 12345. Code that stores a GPS location has to set the flag again after
    // loading.
    auto restored = plat::unarchiveObject<NBUserLocation>(plat::archivedData(u));
    ASSERT_TRUE(restored);
    EXPECT_FALSE(restored->isGeoLocation());
    EXPECT_EQ(restored->key(), "12345");
    EXPECT_EQ(restored->identifier(), "12345");
    EXPECT_EQ(restored->sortOrder(), 3);
    EXPECT_EQ(restored->lastUpdated(), u.lastUpdated());
    EXPECT_EQ(restored->pinpointLocation(), u.pinpointLocation());
    EXPECT_EQ(restored->precisionCoordinate(), u.precisionCoordinate());
    EXPECT_EQ(restored->location(), u.location());

    // An unset coordinate is archived as the location's position.
    auto fresh = userLocation("9", 12.5, -3.25);
    // Archived before anything has read the exact coordinate, so the archiver itself has to fall
    // back to the location: 12.5 and -3.25, not 0 and 0.
    auto archived = plat::KeyedArchiver::archive(fresh);
    auto* fields = archived.asDictionary();
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->at("precisionCoordinateLat").numberValue(), 12.5);
    EXPECT_EQ(fields->at("precisionCoordinateLon").numberValue(), -3.25);
    for (auto key : { "location", "sortOrder", "lastupdated" })
        EXPECT_TRUE(fields->contains(key)) << key;
    // An unset placemark leaves its entry out altogether.
    EXPECT_FALSE(fields->contains("pinpointLocation"));
}

TEST_F(NBUserLocationTest, MinuteForecastCoverageByCountryAndState)
{
    // In the US the state can take coverage away: HI and AK are excluded, while a missing state
    // still counts as covered. Country codes are matched with their case, so "us" is not covered.
    struct Case {
        std::optional<std::string> country;
        std::optional<std::string> state;
        bool covered;
    };
    const std::vector<Case> cases = {
        { "US", "CO", true }, { "US", "HI", false }, { "US", "AK", false }, { "US", std::nullopt, true },
        { "CA", "ON", true }, { "JP", std::nullopt, true }, { "GB", std::nullopt, true }, { "IE", std::nullopt, true },
        { "DE", std::nullopt, false }, { "us", "CO", false }, { std::nullopt, std::nullopt, false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.country.value_or("-") + "/" + c.state.value_or("-"));
        NBUserLocation u;
        u.setLocation(makeLocation("1", 0, 0, c.country, c.state));
        EXPECT_EQ(u.hasPrecipio(), c.covered);
    }
    NBUserLocation none;
    EXPECT_FALSE(none.hasPrecipio());

    // A location rebuilt from the cloud form knows no country record.
    NBUserLocation fromCloud;
    // Goes through the cloud dictionary and back. The source record is US and CO, which is covered
    // in the table above, so the lost country alone turns the answer to false.
    fromCloud.setLocation(NBLocation::nb_locationFromiCloudLocationDictionary(makeLocation("1", 40, -105, "US", "CO").nb_dictionaryRepresentationForiCloud()));
    EXPECT_FALSE(fromCloud.hasPrecipio());
}

TEST_F(NBUserLocationTest, SamePlaceTest)
{
    // The deltas are degrees added to 47.0, 8.0. Each axis is tested by itself and the bound is
    // exclusive: 0.0049999 is the same place, 0.005 is not.
    struct Case {
        const char* name;
        std::string otherKey;
        double latitudeDelta;
        double longitudeDelta;
        std::optional<plat::Placemark> mine;
        std::optional<plat::Placemark> theirs;
        bool same;
    };
    auto here = placemarkAt(47.38, 8.55);
    auto there = placemarkAt(47.381, 8.55);
    const std::vector<Case> cases = {
        { "0.004 apart", "1", 0.004, 0.004, {}, {}, true },
        { "0.005 apart in latitude", "1", 0.005, 0, {}, {}, false },
        { "0.005 apart in longitude", "1", 0, 0.005, {}, {}, false },
        { "just inside the bound", "1", 0.0049999, 0, {}, {}, true },
        { "other key", "2", 0, 0, {}, {}, false },
        { "receiver without placemark", "1", 0, 0, {}, here, true },
        { "other without placemark", "1", 0, 0, here, {}, false },
        { "same placemark position", "1", 0, 0, here, here, true },
        { "placemarks apart", "1", 0, 0, here, there, false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = userLocation("1", 47.0, 8.0);
        r.setPinpointLocation(c.mine);
        auto o = userLocation(c.otherKey, 47.0 + c.latitudeDelta, 8.0 + c.longitudeDelta);
        o.setPinpointLocation(c.theirs);
        // The comparison is not symmetric. A receiver without a placemark accepts another that has
        // one, but a receiver with a placemark rejects another without, so swapping r and o can
        // change the result.
        EXPECT_EQ(r.isEqualToUserLocation(&o), c.same);
    }
    auto r = userLocation("1");
    EXPECT_TRUE(r.isEqualToUserLocation(&r));
    EXPECT_FALSE(r.isEqualToUserLocation(nullptr));
    // The GPS flag, sort order and update time are not compared.
    auto gps = userLocation("1", 47.37, 8.54, true);
    gps.setSortOrder(4);
    gps.setLastUpdated(plat::Date::fromTimeIntervalSince1970(0));
    EXPECT_TRUE(r.isEqualToUserLocation(&gps));
}
