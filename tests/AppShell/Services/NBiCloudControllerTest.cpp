/*
 * Checks how saved locations and unit settings travel between the app and the iCloud key-value
 * store. A second store opened on the same shared root plays another device: what it writes and
 * synchronises must reach the locations controller and the shared unit preferences, and what the
 * app saves must be readable from it. Incoming changes pass through the controller, which merges
 * the list, applies the units and asks the refresh object to reload from the cache. The unit
 * preferences are shared by the whole process, so they are put back after each test.
 */
#include "AppShell/Services/NBRefreshReloading.h"
#include "AppShell/Services/NBiCloudController.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "NBKit/Model/NBUnitPreferences.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Services/UbiquitousKeyValueStore.h"
#include "tests/Locations/FakeWeatherLocations.h"
#include "tests/Locations/LocationsTestSupport.h"

using namespace veldrin::test;

namespace {

// Counts the reloads the controller asks for. The expectation inside also fails a test whose
// reload is animated.
struct FakeRefresh : NBRefreshReloading {
    int reloads { 0 };
    void initiateReloadFromCacheForAllRefreshablesWithAnimation(bool animated) override
    {
        EXPECT_FALSE(animated);
        ++reloads;
    }
};

// Builds a location in the form in which the list is stored. The default name "Place" differs from
// the names the fake service gives, so a test can tell a merged entry from a fetched one.
plat::PropertyList cloudForm(const std::string& key, const std::string& name = "Place")
{
    return plat::PropertyList(makeLocation(key, 46.95, 7.45, "CH", std::nullopt, name).nb_dictionaryRepresentationForiCloud());
}

std::vector<std::string> storedKeys(const plat::UbiquitousKeyValueStore& store)
{
    std::vector<std::string> keys;
    auto array = store.arrayForKey(NBiCloudController::LocationsKey);
    if (!array)
        return { "<none>" };
    for (auto& element : *array) {
        // An element without a string key still takes a place in the result, as "?", so it cannot
        // go unnoticed.
        auto* key = element.find("key");
        keys.push_back(key && key->asString() ? *key->asString() : "?");
    }
    return keys;
}

}

// Leaves the controllers to make(), so that a test can fill the shared store before they first
// look at it.
class NBiCloudControllerTest : public LocationsTest {
protected:
    void SetUp() override
    {
        LocationsTest::SetUp();
        service = std::make_unique<FakeWeatherLocations>();
        // The places 1001 to 3003 are known to the service as "City 1001" and so on, ready for the
        // fetch that follows a merge.
        for (auto key : { "1001", "2002", "3003" })
            service->addPlace({ key, std::string("City ") + key, 46.95, 7.45 });
        refresh = std::make_shared<FakeRefresh>();
    }
    void TearDown() override
    {
        cloud.reset();
        locations.reset();
        service.reset();
        // The shared preferences outlive the fixture. Choosing a unit system also sets the single
        // units, so this one call undoes what a test has changed.
        NBUnitPreferences::sharedPreferences()->setUnitSystem(1);
        LocationsTest::TearDown();
    }

    // Creates the locations controller first, because the cloud controller works on it. When this
    // returns, what was stored beforehand has been merged and applied.
    void make()
    {
        locations = NBUserLocationsController::create();
        cloud = NBiCloudController::create(locations, refresh);
        cloud->startListeningForiCloudChanges();
    }
    /// The user's other device.
    std::shared_ptr<plat::UbiquitousKeyValueStore> otherDevice() { return plat::UbiquitousKeyValueStore::open(plat::UbiquitousKeyValueStore::sharedRoot()); }

    std::unique_ptr<FakeWeatherLocations> service;
    std::shared_ptr<FakeRefresh> refresh;
    std::shared_ptr<NBUserLocationsController> locations;
    std::shared_ptr<NBiCloudController> cloud;
};

TEST_F(NBiCloudControllerTest, SetUpMergesTheStoredListAndAppliesTheStoredUnits)
{
    auto other = otherDevice();
    other->setArray(NBiCloudController::LocationsKey, { cloudForm("2002"), cloudForm("1001") });
    // The stored system 0 brings wind unit 9 with it, as the table of unit cases shows, yet 7 is
    // expected: the single unit is applied on top of the system. Temperature 18 comes from the
    // system.
    other->setDictionary(NBiCloudController::UnitSettingsKey, {
        { NBiCloudController::UnitSystemSettingKey, plat::PropertyList(0) },
        { NBiCloudController::WindSpeedUnitSettingKey, plat::PropertyList(7) },
    });
    // Without this the other store's values would not be in the shared file when make() looks.
    ASSERT_TRUE(other->synchronize());

    make();
    EXPECT_EQ(locations->iCloudController(), cloud);
    // The order of the stored list is kept, so 2002 becomes the first location.
    EXPECT_EQ(keysOf(locations->savedLocations()), (std::vector<std::string> { "2002", "1001" }));
    auto units = NBUnitPreferences::sharedPreferences();
    EXPECT_EQ(units->unitSystem(), 0);
    EXPECT_EQ(units->windSpeedUnit(), 7);
    EXPECT_EQ(units->temperatureUnit(), 18);
    // One reload covers the whole settings dictionary, not one per unit.
    EXPECT_EQ(refresh->reloads, 1);
    // The merged locations are fetched in full.
    ASSERT_TRUE(runUntil([&] { return locations->serviceQueue() == nullptr; }));
    // The stored form was named "Place", so this name can have come from the service alone.
    EXPECT_EQ(locations->savedLocationWithKey("2002")->location()->localizedName(), "City 2002");
}

// Follows the uploaded list through two saves, a reorder and two deletes, reading it back from the
// app's own store and once from the other device.
TEST_F(NBiCloudControllerTest, TheSavedListIsUploadedAfterEverySaveReorderAndDelete)
{
    make();
    auto a = locations->saveLocationWithLocation(makeLocation("1001"), std::nullopt);
    auto b = locations->saveLocationWithLocation(makeLocation("2002"), std::nullopt);
    EXPECT_EQ(storedKeys(*cloud->iCloudStore()), (std::vector<std::string> { "1001", "2002" }));
    // Synchronised: the other device reads it from the shared file.
    EXPECT_EQ(storedKeys(*otherDevice()), (std::vector<std::string> { "1001", "2002" }));

    // Swapping the sort orders changes nothing in the store until the batch update passes them on.
    b->setSortOrder(0);
    a->setSortOrder(1);
    locations->batchUpdateLocations({ b, a });
    EXPECT_EQ(storedKeys(*cloud->iCloudStore()), (std::vector<std::string> { "2002", "1001" }));

    // The GPS location is never uploaded.
    locations->setCurrentGeoLocation([] {
        auto gps = std::make_shared<NBUserLocation>();
        // The GPS location gets a key of its own, so it would stand out as 3003 in the list.
        gps->setLocation(makeLocation("3003", 10, 10));
        return gps;
    }());
    // The delete causes an upload while the GPS location is set, which is the moment it could slip
    // in.
    locations->deleteLocationByKey("2002");
    EXPECT_EQ(storedKeys(*cloud->iCloudStore()), (std::vector<std::string> { "1001" }));
    locations->deleteLocationByKey("1001");
    EXPECT_EQ(storedKeys(*cloud->iCloudStore()), std::vector<std::string> {});
}

// The reason given with an external change decides whether it is handled. Changes from the server
// and changes of account are, a quota violation or a missing reason is not.
TEST_F(NBiCloudControllerTest, ChangesFromAnotherDeviceAreMergedByReason)
{
    make();
    locations->saveLocationWithLocation(makeLocation("1001"), std::nullopt);

    // The other device writes; our store notices on its next look at the shared file.
    auto other = otherDevice();
    other->setArray(NBiCloudController::LocationsKey, { cloudForm("3003"), cloudForm("1001") });
    other->setDictionary(NBiCloudController::UnitSettingsKey, { { NBiCloudController::PressureUnitSettingKey, plat::PropertyList(12) } });
    ASSERT_TRUE(other->synchronize());
    // Moves the clock on by one poll interval, after which the store looks at the shared file
    // again.
    advance(plat::UbiquitousKeyValueStore::PollInterval);
    ASSERT_TRUE(runUntil([&] { return locations->savedLocations().size() == 2; }));
    // The order comes from the other device: 3003 goes ahead of 1001, which was saved here first.
    EXPECT_EQ(keysOf(locations->savedLocations()), (std::vector<std::string> { "3003", "1001" }));
    EXPECT_EQ(NBUnitPreferences::sharedPreferences()->pressureUnit(), 12);
    // Both keys changed, but just the unit settings lead to a reload.
    EXPECT_EQ(refresh->reloads, 1);

    // A quota violation, or a change without a reason, changes nothing.
    cloud->iCloudStore()->setArray(NBiCloudController::LocationsKey, { cloudForm("2002") });
    // The store now lists 2002 alone, so handling this change by mistake would visibly replace the
    // two saved locations.
    cloud->iCloudStore()->simulateExternalChange(plat::UbiquitousKeyValueStore::QuotaViolationChange, { NBiCloudController::LocationsKey });
    // Posted by hand, because the simulated change always carries a reason. This one names the
    // changed key and nothing else.
    plat::NotificationCenter::defaultCenter().post(plat::UbiquitousKeyValueStore::DidChangeExternallyNotification, cloud->iCloudStore().get(),
        { { plat::UbiquitousKeyValueStore::ChangedKeysKey, std::vector<std::string> { NBiCloudController::LocationsKey } } });
    plat::RunLoop::main().runUntilIdle();
    EXPECT_EQ(keysOf(locations->savedLocations()), (std::vector<std::string> { "3003", "1001" }));

    // An account change with both keys: both are applied; other keys are ignored.
    cloud->iCloudStore()->setDictionary(NBiCloudController::UnitSettingsKey, { { NBiCloudController::UnitSystemSettingKey, plat::PropertyList(0) } });
    // The list with 2002, ignored a moment ago, is still in the store. This time it is taken over
    // and the other two locations go.
    cloud->iCloudStore()->simulateExternalChange(plat::UbiquitousKeyValueStore::AccountChange,
        { "SomethingElse", NBiCloudController::UnitSettingsKey, NBiCloudController::LocationsKey });
    ASSERT_TRUE(runUntil([&] { return locations->savedLocations().size() == 1; }));
    EXPECT_EQ(keysOf(locations->savedLocations()), (std::vector<std::string> { "2002" }));
    EXPECT_EQ(NBUnitPreferences::sharedPreferences()->unitSystem(), 0);

    // After stopping, external changes are not handled.
    cloud->stopListeningForiCloudChanges();
    // A different list makes the check meaningful: if the controller still listened, 1001 would
    // replace 2002.
    cloud->iCloudStore()->setArray(NBiCloudController::LocationsKey, { cloudForm("1001") });
    cloud->iCloudStore()->simulateExternalChange(plat::UbiquitousKeyValueStore::ServerChange, { NBiCloudController::LocationsKey });
    plat::RunLoop::main().runUntilIdle();
    EXPECT_EQ(keysOf(locations->savedLocations()), (std::vector<std::string> { "2002" }));
}

// Applies settings as they might be found in the store, and checks that a usable value is taken
// while an unknown code or a value of the wrong kind leaves its unit as it was.
TEST_F(NBiCloudControllerTest, UnitSettingsAreCheckedBeforeUse)
{
    make();
    auto units = NBUnitPreferences::sharedPreferences();
    // The six numbers are the units expected after the settings have been applied over system 0.
    struct Case {
        const char* name;
        plat::PropertyList::Dictionary settings;
        int system, temperature, pressure, windSpeed, windDirection, precipitation;
    };
    using D = plat::PropertyList::Dictionary;
    // System 0 alone gives 18, 12, 9, 97 and 99, so a row shows its effect by what differs. In the
    // last row 7 is no known system, and a string, a fraction and a boolean are not whole numbers.
    // But 100.0 has a whole value and is accepted, which moves precipitation from 99 to 100.
    const std::vector<Case> cases = {
        { "metric, then a wind unit", D { { "NBUnitSystemSetting", plat::PropertyList(1) }, { "NBWindSpeedUnitSetting", plat::PropertyList(8) } }, 1, 17, 14, 8, 97, 100 },
        { "only the named unit", D { { "NBPressureUnitSetting", plat::PropertyList(12) } }, 0, 18, 12, 9, 97, 99 },
        { "temperature is not read", D { { "NBTemperatureUnitSetting", plat::PropertyList(17) } }, 0, 18, 12, 9, 97, 99 },
        { "unknown codes and wrong kinds are skipped",
            D { { "NBUnitSystemSetting", plat::PropertyList(7) }, { "NBPressureUnitSetting", plat::PropertyList("13") },
                { "NBWindSpeedUnitSetting", plat::PropertyList(8.5) }, { "NBWindDirectionUnitSetting", plat::PropertyList(true) },
                { "NBPrecipitationUnitSetting", plat::PropertyList(100.0) } },
            0, 18, 12, 9, 97, 100 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets all units back, so that a row does not inherit what the row before it has changed.
        units->setUnitSystem(0);
        cloud->applyUnitSettingsFromiCloud(c.settings);
        EXPECT_EQ(units->unitSystem(), c.system);
        EXPECT_EQ(units->temperatureUnit(), c.temperature);
        EXPECT_EQ(units->pressureUnit(), c.pressure);
        EXPECT_EQ(units->windSpeedUnit(), c.windSpeed);
        EXPECT_EQ(units->windDirectionUnit(), c.windDirection);
        EXPECT_EQ(units->precipitationUnitSystem(), c.precipitation);
    }
    // Each call asks for one reload, even when none of its values could be used. make() adds none,
    // because no settings were stored.
    EXPECT_EQ(refresh->reloads, static_cast<int>(cases.size()));
}

TEST_F(NBiCloudControllerTest, SettingsAreUploadedOnRequestAndAtTermination)
{
    make();
    auto units = NBUnitPreferences::sharedPreferences();
    units->setUnitSystem(1);
    // Set after the system, since choosing a system would overwrite the wind unit.
    units->setWindSpeedUnit(8);
    // The controller uploads in answer to this notification. Reading through the other device
    // shows that the values were synchronised to the shared file and not just set locally.
    plat::NotificationCenter::defaultCenter().post("UIApplicationWillTerminateNotification");
    auto settings = otherDevice()->dictionaryForKey(NBiCloudController::UnitSettingsKey);
    ASSERT_TRUE(settings);
    std::map<std::string, std::int64_t> values;
    // A value that is not an integer becomes -1, so a wrong kind shows up as a mismatch instead of
    // being skipped.
    for (auto& [key, value] : *settings)
        values[key] = value.asInteger() ? *value.asInteger() : -1;
    // All six settings are written, including the temperature unit, which is not read back when
    // settings are applied.
    EXPECT_EQ(values, (std::map<std::string, std::int64_t> {
                          { "NBUnitSystemSetting", 1 }, { "NBTemperatureUnitSetting", 17 }, { "NBPressureUnitSetting", 14 },
                          { "NBWindSpeedUnitSetting", 8 }, { "NBWindDirectionUnitSetting", 97 }, { "NBPrecipitationUnitSetting", 100 } }));
}
