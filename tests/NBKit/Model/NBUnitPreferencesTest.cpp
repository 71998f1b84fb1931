/*
 * Checks how unit choices are stored, defaulted and applied to measurements. The preference tests
 * build their objects over a settings file in a directory owned by the fixture and open that file
 * again to imitate a relaunch. The conversion tests call the utilities directly, or go through the
 * shared preferences under a scoped unit system. Choosing a system overwrites the single units, so
 * a test that wants another unit sets it after the system.
 */
#include "NBKit/Model/NBLocation.h"
#include "NBKit/Model/NBMeasurement.h"
#include "NBKit/Model/NBUnitPreferences.h"
#include "NBKit/Model/NBUnitUtilities.h"
#include "Platform/Foundation/UserDefaults.h"
#include "tests/NBKit/Model/ModelTestSupport.h"
#include "tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

using veldrin::test::ScopedUnitSystem;

namespace {

class NBUnitPreferencesTest : public ::testing::Test {
protected:
    // Names the same file on each call, so a later store starts from what an earlier one left on
    // disk. Tests rely on this to imitate a relaunch.
    std::shared_ptr<plat::UserDefaults> store() { return plat::UserDefaults::open(directory.path() / "prefs.plist"); }
    std::shared_ptr<NBUnitPreferences> make() { return NBUnitPreferences::createWithStore(store()); }

    // Groups the five settings so that one comparison covers them and a table row can spell them
    // out in this order.
    struct Units {
        int temperature, speed, pressure, precipitation, direction;
        bool operator==(const Units&) const = default;
    };
    static Units units(const NBUnitPreferences& p)
    {
        // The order must follow the fields of Units: all five are ints, so a swapped pair would
        // still compile.
        return { p.temperatureUnit(), p.windSpeedUnit(), p.pressureUnit(), p.precipitationUnitSystem(), p.windDirectionUnit() };
    }

    veldrin::test::TemporaryDirectory directory;
};

TEST_F(NBUnitPreferencesTest, ChoosingASystemResetsEveryUnitToItsDefaults)
{
    auto preferences = make();
    struct Case {
        int chosen;
        int system;
        Units expected;
    };
    // The value 2 is neither system. It counts as a choice but reads back as 0, with the units of
    // system 0.
    const Case cases[] = {
        { 1, 1, { 17, 7, 14, 100, 97 } },
        { 0, 0, { 18, 9, 12, 99, 97 } },
        { 2, 0, { 18, 9, 12, 99, 97 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        // Speed unit 8 is the default of neither system, which use 7 and 9, so a reset that
        // skipped it would show in each row.
        preferences->setWindSpeedUnit(8);
        preferences->setUnitSystem(c.chosen);
        EXPECT_EQ(preferences->unitSystem(), c.system);
        EXPECT_TRUE(preferences->unitSystemHasBeenSet());
        EXPECT_EQ(units(*preferences), c.expected);
    }
    // After -1 the system still reads as 0, so only unitSystemHasBeenSet tells "none chosen" from
    // a real choice of 0.
    preferences->setUnitSystem(-1);
    EXPECT_EQ(preferences->unitSystem(), 0);
    EXPECT_FALSE(preferences->unitSystemHasBeenSet());
}

TEST_F(NBUnitPreferencesTest, FirstStartLeavesTheSystemUnchosenAcrossARelaunch)
{
    {
        // Lives in its own block, so the first object is gone before the file is opened again.
        auto first = make();
        EXPECT_FALSE(first->unitSystemHasBeenSet());
        EXPECT_EQ(units(*first), (Units { 18, 9, 12, 99, 97 }));
    }
    // Reopen the file from disk: "none chosen" must not come back as imperial.
    auto relaunched = NBUnitPreferences::createWithStore(store());
    EXPECT_FALSE(relaunched->unitSystemHasBeenSet());
    // The key must be missing from the store, since a stored 0 would read as a choice already
    // made.
    EXPECT_FALSE(store()->hasValueForKey(NBUnitPreferences::UnitSystemKey));

    NBLocation canada;
    NBAdminArea area;
    area.setCountryId("CA");
    canada.setAdminArea(area);
    // The country can pick system 1 here only because the relaunched preferences still count as
    // unchosen.
    relaunched->selectInitialUnitSystemIfNeededWithInitialLocation(&canada);
    EXPECT_EQ(relaunched->unitSystem(), 1);
}

TEST_F(NBUnitPreferencesTest, StoredSettingsSurviveAndMissingUnitsTakeTheSystemDefaults)
{
    {
        auto preferences = make();
        // The system comes first because choosing it resets the units; the other way round, 13 and
        // 98 would be lost.
        preferences->setUnitSystem(1);
        preferences->setPressureUnit(13);
        preferences->setWindDirectionUnit(98);
    }
    auto defaults = store();
    EXPECT_EQ(defaults->integerForKey(NBUnitPreferences::PressureKey), 13);
    // Removing one key imitates settings that lack a unit. The expected 7 is then the default of
    // system 1, while 13 and 98 come from the store.
    defaults->removeObjectForKey(NBUnitPreferences::SpeedKey);
    defaults->synchronize();
    auto reread = NBUnitPreferences::createWithStore(defaults);
    EXPECT_EQ(reread->unitSystem(), 1);
    EXPECT_EQ(units(*reread), (Units { 17, 7, 13, 100, 98 }));
}

TEST_F(NBUnitPreferencesTest, CountryRulePicksTheSystemOnlyWhileNoneIsChosen)
{
    auto locationIn = [](std::optional<std::string> country) {
        NBLocation location;
        if (country) {
            NBAdminArea area;
            area.setCountryId(*country);
            location.setAdminArea(area);
        }
        return location;
    };
    struct Case {
        std::optional<std::string> country;
        int system;
    };
    // A location without a country gets system 1, the same as "CA".
    const Case cases[] = { { "US", 0 }, { "BZ", 0 }, { "CA", 1 }, { std::nullopt, 1 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.country.value_or("none"));
        auto preferences = make();
        // Each row opens the same file, so the choice of the row before has to be cleared first.
        preferences->setUnitSystem(-1);
        auto location = locationIn(c.country);
        preferences->selectInitialUnitSystemIfNeededWithInitialLocation(&location);
        EXPECT_EQ(preferences->unitSystem(), c.system);
        // Asks again with another country. After a row that gave 1 this is "US", which would give
        // 0 if the choice were still open.
        auto other = locationIn(c.system == 0 ? "DE" : "US");
        preferences->selectInitialUnitSystemIfNeededWithInitialLocation(&other);
        EXPECT_EQ(preferences->unitSystem(), c.system);
    }
}

TEST(NBUnitUtilities, Conversions)
{
    // One inch is 25.4 mm and four inches are 10.16 cm, so types 1, 3 and 4 are inches,
    // millimetres and centimetres here.
    EXPECT_FLOAT_EQ(*NBUnitUtilities::convertLength(1, 1, 3), 25.4f);
    EXPECT_NEAR(*NBUnitUtilities::convertLength(4, 1, 4), 10.16, 1e-5);
    EXPECT_NEAR(*NBUnitUtilities::convertLength(2.54, 4, 1), 1.0, 1e-6);
    EXPECT_NEAR(*NBUnitUtilities::convertLength(10, 6, 2), 6.2137, 1e-4);
    // Type 9 is a speed, not a length, and the number comes back unchanged instead of absent.
    EXPECT_EQ(NBUnitUtilities::convertLength(10, 6, 9), 10);
    // 20 * 9 / 5 + 32 = 68, and the next line undoes it.
    EXPECT_EQ(*NBUnitUtilities::convertTemperature(20, 17, 18), 68);
    EXPECT_FLOAT_EQ(*NBUnitUtilities::convertTemperature(68, 18, 17), 20);
    EXPECT_NEAR(*NBUnitUtilities::convertPressure(1013.25, 14, 12), 29.92, 0.01);
    EXPECT_NEAR(*NBUnitUtilities::convertPressure(1013.25, 11, 14), 1013.25, 0.1);
    EXPECT_NEAR(*NBUnitUtilities::convertSpeed(100, 7, 9), 62.14, 0.01);
    EXPECT_NEAR(*NBUnitUtilities::convertSpeed(10, 8, 7), 18.52, 0.01);
    // No value in gives no value out, so callers need not check before converting.
    EXPECT_FALSE(NBUnitUtilities::convertSpeed(std::nullopt, 8, 7));
}

TEST(NBUnitUtilities, MeasurementsConvertIntoThePreferredUnit)
{
    ScopedUnitSystem metric(1);
    const auto metres = NBMeasurement::measurementWithValue(100, 5, "m");
    EXPECT_EQ(NBUnitUtilities::measurementForCurrentUnitPreferenceFromMeasurement(metres), metres);
    const auto inches = NBMeasurement::measurementWithValue(1, 1, "in");
    // The target for inches depends on the amount: 1 inch becomes type 3, while 4 inches below
    // become type 4.
    EXPECT_EQ(inches.nb_measurementForCurrentUnitPreference().unitType(), 3);
    EXPECT_EQ(NBMeasurement::measurementWithValue(4, 1, "in").nb_measurementForCurrentUnitPreference().unitType(), 4);
    const auto fahrenheit = NBMeasurement::measurementWithValue(68, 18, "F").nb_measurementForCurrentUnitPreference();
    EXPECT_EQ(fahrenheit.unitType(), 17);
    EXPECT_FLOAT_EQ(*fahrenheit.value(), 20);
    // The old text "F" no longer fits a Celsius value, so the converted measurement carries no
    // text.
    EXPECT_FALSE(fahrenheit.unit());
    // These types have no conversion, so the measurement comes back whole, its text included.
    for (int code : { 20, 21, 99 }) {
        const auto other = NBMeasurement::measurementWithValue(40, code, "%");
        EXPECT_EQ(other.nb_measurementForCurrentUnitPreference(), other);
    }

    // The precipitation setting decides for lengths even though the unit system is still 1: 100 m
    // become 100 / 0.3048 = 328.084 feet, which is type 0.
    NBUnitPreferences::sharedPreferences()->setPrecipitationUnitSystem(99);
    auto feet = metres.nb_measurementForCurrentUnitPreference();
    EXPECT_EQ(feet.unitType(), 0);
    EXPECT_NEAR(*feet.value(), 328.084, 1e-3);
}

}
