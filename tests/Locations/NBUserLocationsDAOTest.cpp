/*
 * Checks how NBUserLocationsDAO stores, orders, reads back and deletes user locations on top of
 * the shared cache. Most tests write through one DAO and read through it or a fresh one, so the
 * results have to come from the cache, not from a particular DAO object. Clock moves and restarts
 * come from helpers of the fixture, while language and units are switched on the shared
 * preferences objects. The deletion test also fills the weather DAOs, because removing a location
 * can reach into their entries.
 */
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsDAO.h"
#include "NBKit/Cache/NBCurrentConditionsDAO.h"
#include "NBKit/Cache/NBHourlyForecastDAO.h"
#include "NBKit/Cache/NBSharedCache.h"
#include "NBKit/Model/NBAppPreferences.h"
#include "NBKit/Model/NBUnitPreferences.h"
#include "tests/Locations/LocationsTestSupport.h"

using namespace veldrin::test;

// Adds nothing to LocationsTest; the separate type gives these tests their own suite name.
class NBUserLocationsDAOTest : public LocationsTest { };

TEST_F(NBUserLocationsDAOTest, NewLocationsAreAppendedAndReadInSortOrder)
{
    NBUserLocationsDAO dao;
    for (auto key : { "300", "100", "200" }) {
        auto u = userLocation(key);
        dao.create(u, key);
    }
    auto all = dao.findAllUserLocations();
    EXPECT_EQ(keysOf(all), (std::vector<std::string> { "300", "100", "200" }));
    // Sort orders follow creation, not key value: "300" gets 0, "100" gets 1 and "200" gets 2.
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i]->sortOrder(), static_cast<int>(i));
    EXPECT_EQ(dao.count(), 3u);
    // Each location has its own entry under the prefix plus its id, beside one shared entry that
    // holds the id list.
    EXPECT_TRUE(nb_sharedCache()->objectForKey("com.nimbrix.UserLocations.300"));
    EXPECT_TRUE(nb_sharedCache()->objectForKey("com.nimbrix.UserLocations.all.keys"));

    // A reorder written with update: the list follows the sort orders, not the id list.
    all[0]->setSortOrder(2);
    // Swapping the ends gives "200" 0 and "300" 2, while "100" stays at 1.
    all[2]->setSortOrder(0);
    dao.update(*all[0], "300");
    dao.update(*all[2], "200");
    EXPECT_EQ(keysOf(NBUserLocationsDAO().findAllUserLocations()), (std::vector<std::string> { "200", "100", "300" }));

    // A stored sort order is kept by create; update never renumbers, even -1.
    auto again = userLocation("100");
    again.setSortOrder(1);
    dao.create(again, "100");
    EXPECT_EQ(again.sortOrder(), 1);
}

TEST_F(NBUserLocationsDAOTest, SavedLocationsSurviveARestartAndNeverExpire)
{
    {
        NBUserLocationsDAO dao;
        auto u = userLocation("42");
        dao.create(u, "42");
    }
    // 400 days in seconds, so an expiry of a year or less would show up here.
    advance(400 * 86400.0);
    restart();
    auto all = NBUserLocationsDAO().findAllUserLocations();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->key(), "42");
}

TEST_F(NBUserLocationsDAOTest, OtherLanguageMarksOldOtherUnitsAreIgnored)
{
    // The exact comparison below needs the clock to stand still between this line and the building
    // of the location.
    auto written = plat::Date::now();
    {
        NBUserLocationsDAO dao;
        auto u = userLocation("12345");
        dao.create(u, "12345");
    }
    // Another unit system: read unchanged.
    NBUnitPreferences::sharedPreferences()->setUnitSystem(0);
    auto all = NBUserLocationsDAO().findAllUserLocations();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->lastUpdated(), written);

    // Another API language: read, marked as fetched at the start of 1970, never deleted.
    NBAppPreferences::sharedPreferences()->setCurrentlanguageForAPI("de");
    // The second pass proves that the first read left the entry in place.
    for (int read = 0; read < 2; ++read) {
        auto old = NBUserLocationsDAO().findAllUserLocations();
        ASSERT_EQ(old.size(), 1u);
        EXPECT_EQ(old[0]->lastUpdated(), plat::Date::fromTimeIntervalSince1970(0));
    }
    // Written again in the new language, it reads as it was written.
    NBUserLocationsDAO dao;
    auto refreshed = userLocation("12345");
    // Set by hand because update stores the sort order as given; 0 is the place of the only
    // location.
    refreshed.setSortOrder(0);
    dao.update(refreshed, "12345");
    EXPECT_EQ(dao.findAllUserLocations().at(0)->lastUpdated(), refreshed.lastUpdated());
    NBAppPreferences::sharedPreferences()->setCurrentlanguageForAPI("en");
    NBUnitPreferences::sharedPreferences()->setUnitSystem(1);
}

TEST_F(NBUserLocationsDAOTest, DeletingRemovesTheCachedWeatherUnlessAskedNotTo)
{
    NBUserLocationsDAO dao;
    for (auto key : { "12345", "777" }) {
        auto u = userLocation(key);
        dao.create(u, key);
    }
    NBCurrentConditionsDAO conditions;
    NBHourlyForecastDAO hourly;
    for (auto key : { "12345", "777" }) {
        conditions.create(NBEntity::make(TestWeather { key }), key);
        // Hourly entries use the location id plus a suffix, such as "12345.72", so deletion has to
        // match more than the bare id.
        hourly.create(NBEntity::make(TestWeather { key }), std::string(key) + ".72");
    }

    dao.deleteEntityById("12345");
    EXPECT_EQ(keysOf(dao.findAllUserLocations()), (std::vector<std::string> { "777" }));
    EXPECT_FALSE(conditions.findById("12345"));
    EXPECT_FALSE(hourly.findById("12345.72"));
    EXPECT_TRUE(conditions.findById("777"));

    // With false, only the location goes; its weather entries must still be found.
    dao.deleteEntityById("777", false);
    EXPECT_TRUE(dao.findAllUserLocations().empty());
    EXPECT_TRUE(conditions.findById("777"));
    EXPECT_TRUE(hourly.findById("777.72"));
    EXPECT_EQ(dao.count(), 0u);
}

TEST_F(NBUserLocationsDAOTest, UnreadableEntriesAreLeftOut)
{
    NBUserLocationsDAO dao;
    auto u = userLocation("1");
    dao.create(u, "1");
    // An entry of a foreign kind under the store's prefix.
    dao.NBGenericArchiveDAO::create(NBEntity::make(TestWeather { "x" }), "2");
    // Entry "2" went in through the base class's create, and reading must skip it without losing
    // "1".
    auto all = dao.findAllUserLocations();
    EXPECT_EQ(keysOf(all), (std::vector<std::string> { "1" }));
}
