/*
 * Runs the preferences object against a real property-list file under the fixture's home
 * directory. Each test sets or reads values through the preferences, then looks at the result in
 * one of three ways: through the same object, through the raw file, or through a new object after
 * relaunch(). Defaults that are only registered live in the open store and not in the file, so a
 * test that asks what was stored has to close the stores or parse the file itself.
 */
#include "Locations/NBUserLocation.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "Platform/Foundation/UserDefaults.h"
#include "tests/Locations/LocationsTestSupport.h"

#include <sys/stat.h>

using namespace veldrin::test;

class NBUserPreferencesTest : public LocationsTest {
protected:
    // One path for the whole test, so each call to open() and each direct UserDefaults::open()
    // works on the same stored values.
    std::filesystem::path file() { return home->path() / "prefs.plist"; }
    std::shared_ptr<NBUserPreferences> open() { return NBUserPreferences::createWithStore(plat::UserDefaults::open(file())); }
    /// Writes everything and opens the file again, as a new run would.
    std::shared_ptr<NBUserPreferences> relaunch()
    {
        // The order matters. The flush has to come before closeAll(), which drops the open stores,
        // and closeAll() before open(), so that the values are read from disk and not from memory.
        plat::UserDefaults::open(file())->synchronize();
        plat::UserDefaults::closeAll();
        return open();
    }
};

TEST_F(NBUserPreferencesTest, FreshInstallReadsTheDefaults)
{
    auto preferences = open();
    EXPECT_TRUE(preferences->isDailyForecastNumberOfDaysAdjusterExpanded());
    EXPECT_EQ(preferences->dailyForecastDayCount(), 5);
    EXPECT_FALSE(preferences->isOnDetailsView());
    EXPECT_EQ(preferences->hourlyForecastExtremesType(), 0u);
    EXPECT_EQ(preferences->launchToLocationMode(), 1);
    EXPECT_FLOAT_EQ(preferences->mapOverlayOpacity(), 0.75f);
    EXPECT_EQ(preferences->preferredMapOverlayCategory(), 0);
    EXPECT_TRUE(preferences->alertsViewExpanded());
    EXPECT_FLOAT_EQ(preferences->backgroundImageOpacity(), 1.0f);
    EXPECT_FALSE(preferences->areWeatherNotificationsEnabled());
    EXPECT_FALSE(preferences->isLocationListShowing());
    EXPECT_FALSE(preferences->hasSeenFirstLaunch());
    EXPECT_FALSE(preferences->lastViewedLocationIdentifier());
    EXPECT_FALSE(preferences->lastKnownGpsLocation());
    EXPECT_FALSE(preferences->firstLaunchDate());
    // The order counts as well: all nine types, 0 to 8, ascending.
    EXPECT_EQ(preferences->weatherBubbleTypes(), (std::vector<std::int64_t> { 0, 1, 2, 3, 4, 5, 6, 7, 8 }));

    // Only the bubble types are written; the defaults are registered, not stored.
    auto store = preferences->store();
    auto stored = store->arrayForKey(NBUserPreferences::WeatherBubbleTypesKey);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 9u);
    // Registered defaults go away with the closed store. The store opened next has no preferences
    // object on it to register them again, so it shows only what the file holds.
    plat::UserDefaults::closeAll();
    auto bare = plat::UserDefaults::open(file());
    EXPECT_FALSE(bare->hasValueForKey(NBUserPreferences::DailyForecastDayCountKey));
}

TEST_F(NBUserPreferencesTest, SettersWriteChangesThatANewRunReads)
{
    {
        // Each value set here differs from its default. A setter that wrote nothing would
        // therefore show up as a default after the relaunch.
        auto p = open();
        p->setWeatherNotificationsEnabled(true);
        p->setLaunchToLocationMode(0);
        p->setLastViewedLocationIdentifier(std::string("12345_GEOLOCATION"));
        p->setDailyForecastNumberOfDaysAdjusterExpanded(false);
        p->setDailyForecastDayCount(10);
        // Two of the nine types, out of ascending order: the list has to come back as it was set,
        // neither sorted nor filled up to nine.
        p->setWeatherBubbleTypes(std::vector<std::int64_t> { 3, 1 });
        p->setOnDetailsView(true);
        p->setHourlyForecastExtremesType(2);
        p->setMapOverlayOpacity(0.5f);
        p->setPreferredMapOverlayCategory(1);
        p->setAlertsViewExpanded(false);
        p->setBackgroundImageOpacity(0.4f);
        p->setLocationListShowing(true);
    }
    auto p = relaunch();
    EXPECT_TRUE(p->areWeatherNotificationsEnabled());
    EXPECT_EQ(p->launchToLocationMode(), 0);
    EXPECT_EQ(p->lastViewedLocationIdentifier(), "12345_GEOLOCATION");
    EXPECT_FALSE(p->isDailyForecastNumberOfDaysAdjusterExpanded());
    EXPECT_EQ(p->dailyForecastDayCount(), 10);
    EXPECT_EQ(p->weatherBubbleTypes(), (std::vector<std::int64_t> { 3, 1 }));
    EXPECT_TRUE(p->isOnDetailsView());
    EXPECT_EQ(p->hourlyForecastExtremesType(), 2u);
    EXPECT_FLOAT_EQ(p->mapOverlayOpacity(), 0.5f);
    EXPECT_EQ(p->preferredMapOverlayCategory(), 1);
    EXPECT_FALSE(p->alertsViewExpanded());
    EXPECT_FLOAT_EQ(p->backgroundImageOpacity(), 0.4f);
    EXPECT_TRUE(p->isLocationListShowing());

    // An absent identifier keeps the stored one.
    p->setLastViewedLocationIdentifier(std::nullopt);
    EXPECT_EQ(p->lastViewedLocationIdentifier(), "12345_GEOLOCATION");
}

TEST_F(NBUserPreferencesTest, UnchangedValuesAreNotWritten)
{
    auto p = open();
    auto store = p->store();
    // These five values equal the registered defaults, so the setters have to compare with what a
    // read gives and not with what the file holds.
    p->setDailyForecastDayCount(5);
    p->setLaunchToLocationMode(1);
    p->setMapOverlayOpacity(0.75f);
    p->setAlertsViewExpanded(true);
    p->setWeatherNotificationsEnabled(false);
    store->synchronize();
    // Parsing the file bypasses the store, whose registered defaults would answer for the missing
    // keys.
    auto stored = plat::PropertyList::readFile(file());
    ASSERT_TRUE(stored);
    for (auto key : { NBUserPreferences::DailyForecastDayCountKey, NBUserPreferences::LaunchToLocationModeKey,
             NBUserPreferences::MapOverlayOpacityKey, NBUserPreferences::AlertsViewExpandedKey,
             NBUserPreferences::WeatherNotificationsEnabledKey })
        EXPECT_FALSE(stored->find(key)) << key;
    // Shows that the file was really written, so the keys missing above are not just the result of
    // an empty file.
    EXPECT_TRUE(stored->find(NBUserPreferences::WeatherBubbleTypesKey));
}

TEST_F(NBUserPreferencesTest, CardOrderIsCompletedAndDeduplicated)
{
    auto p = open();
    auto store = p->store();
    EXPECT_EQ(p->retrieveViewControllerOrder(), (std::vector<std::int64_t> { 0, 1, 2, 3, 4, 5, 6 }));
    // A stored but empty order reads like no stored order: all seven cards in their default
    // sequence.
    store->setArray(NBUserPreferences::ViewControllerOrderKey, {});
    EXPECT_EQ(p->retrieveViewControllerOrder(), (std::vector<std::int64_t> { 0, 1, 2, 3, 4, 5, 6 }));

    // The stored 3, 0, 3, 9 loses its second 3 and gives 3, 0, 9. The number 9 is kept although it
    // is not in the default order. The missing 1, 2, 4, 5, 6 then follow in ascending order.
    store->setArray(NBUserPreferences::ViewControllerOrderKey, { plat::PropertyList(3), plat::PropertyList(0), plat::PropertyList(3), plat::PropertyList(9) });
    EXPECT_EQ(p->retrieveViewControllerOrder(), (std::vector<std::int64_t> { 3, 0, 9, 1, 2, 4, 5, 6 }));

    // A name that is not known is saved as 0, the number the landing screen has too, so the array
    // holds 6, 0, 0, 5. Saving does not remove the repeat; the next read does, giving 6, 0, 5 and
    // then 1, 2, 3, 4.
    p->saveViewControllerOrder({ "NBMapViewController", "NBLandingScreenViewController", "SomethingElse", "NBSunAndMoonViewController" });
    auto saved = store->arrayForKey(NBUserPreferences::ViewControllerOrderKey);
    ASSERT_TRUE(saved);
    std::vector<double> numbers;
    // An entry that is not a number becomes -1, which no expected value matches.
    for (auto& n : *saved)
        numbers.push_back(n.numberValue().value_or(-1));
    EXPECT_EQ(numbers, (std::vector<double> { 6, 0, 0, 5 }));
    EXPECT_EQ(p->retrieveViewControllerOrder(), (std::vector<std::int64_t> { 6, 0, 5, 1, 2, 3, 4 }));
}

TEST_F(NBUserPreferencesTest, FirstLaunchMarkers)
{
    auto p = open();
    // Compared exactly below, which needs a clock that moves only through advance(). The second
    // setFirstLaunchDate(), a day later, must leave the first date in place.
    auto first = plat::Date::now();
    p->setFirstLaunchDate();
    advance(86400);
    p->setFirstLaunchDate();
    EXPECT_EQ(p->firstLaunchDate(), first);

    // relaunch() would not do for this check: it synchronizes the store itself and would hide a
    // setter that does not.
    p->setHasSeenFirstLaunch(true);
    // Forced to disk: a new run sees it without any other synchronisation.
    plat::UserDefaults::closeAll();
    auto stored = plat::PropertyList::readFile(file());
    ASSERT_TRUE(stored);
    ASSERT_TRUE(stored->find(NBUserPreferences::FirstLaunchSeenKey));
    EXPECT_TRUE(open()->hasSeenFirstLaunch());
}

TEST_F(NBUserPreferencesTest, LastKnownGpsLocationIsArchivedOwnerOnlyAndRemovable)
{
    {
        auto p = open();
        auto gps = std::make_shared<NBUserLocation>();
        gps->setLocation(makeLocation("12345", 47.37, 8.54));
        gps->setGeoLocation(true);
        plat::Placemark placemark;
        placemark.locality = "Zurich";
        placemark.location = plat::Location(47.37, 8.54);
        gps->setPinpointLocation(placemark);
        p->setLastKnownGpsLocation(gps);
        // Within one run the very same object comes back, as comparing shared pointers compares
        // identity. After the relaunch it is a new object decoded from the file, so its contents
        // are compared instead.
        EXPECT_EQ(p->lastKnownGpsLocation(), gps);
    }
    auto p = relaunch();
    auto restored = p->lastKnownGpsLocation();
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->key(), "12345");
    EXPECT_EQ(restored->pinpointLocation()->locality, "Zurich");
    // The file holds a position and a place name: only its owner may read it.
    struct stat info {};
    // The mask 0777 drops the file type bits from st_mode and leaves the permissions.
    ASSERT_EQ(::stat(file().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Null removes the entry, both for this object and, as the relaunch shows, in the file.
    p->setLastKnownGpsLocation(nullptr);
    EXPECT_FALSE(p->lastKnownGpsLocation());
    EXPECT_FALSE(relaunch()->lastKnownGpsLocation());

    // Data that is not an archived user location reads as none.
    plat::UserDefaults::open(file())->setData(NBUserPreferences::LastKnownGpsLocationKey, plat::Data { 1, 2, 3 });
    // A new preferences object on the same store has to decode the three bytes itself.
    EXPECT_FALSE(open()->lastKnownGpsLocation());
}

TEST_F(NBUserPreferencesTest, BackgroundOpacityAnnouncesEverySetAndIsClampedWhenRead)
{
    auto p = open();
    std::vector<float> heard;
    // The observer gets the old and the new value; only the new one is recorded.
    auto token = p->backgroundImageOpacityProperty().observe([&](float, float value) { heard.push_back(value); });
    EXPECT_TRUE(heard.empty()) << "no initial call";

    struct Case {
        float set;
        float read;
    };
    // Setting 1.7 announces 1.7 but reads as 1.0, and -0.3 announces -0.3 but reads as 0.0. The
    // repeated 0.4 checks that an equal value is announced again.
    const Case cases[] = { { 0.4f, 0.4f }, { 0.4f, 0.4f }, { 1.7f, 1.0f }, { -0.3f, 0.0f }, { 0.0f, 0.0f } };
    std::vector<float> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        p->setBackgroundImageOpacity(c.set);
        // The value as set, not as read: clamping happens on the way out and observers hear the
        // raw number.
        expected.push_back(c.set);
        EXPECT_FLOAT_EQ(p->backgroundImageOpacity(), c.read);
    }
    EXPECT_EQ(heard, expected) << "an unchanged value is announced too";

    // A value outside 0...1 stored by another writer is clamped as well.
    p->store()->setFloat(NBUserPreferences::BackgroundImageOpacityKey, 3.0f);
    EXPECT_FLOAT_EQ(relaunch()->backgroundImageOpacity(), 1.0f);
}
