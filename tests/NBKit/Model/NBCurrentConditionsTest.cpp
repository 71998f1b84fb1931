/*
 * Checks the current-conditions record from parsing to archiving, mostly on one shared fixture.
 * The observation time and zone are derived from the local time text and stay out of equality,
 * hash and archive, and several tests circle around that rule. Others cover missing or loosely
 * typed members, the choice between metric and imperial values, and reading from several threads.
 */
#include "NBKit/Model/NBCurrentConditionsParser.h"
#include "Platform/Foundation/KeyedArchive.h"
#include "tests/NBKit/Model/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using veldrin::test::fixture;
using veldrin::test::ScopedUnitSystem;

namespace {

// The local time and the epoch value name the same instant: 09:15 at -05:00 is 14:15 UTC, or
// 1416492900. The trailing string is no observation and must be skipped.
const char* const ObservationJson = R"([{
  "LocalObservationDateTime": "2014-11-20T09:15:00-05:00", "EpochTime": 1416492900,
  "WeatherText": "Cloudy", "WeatherIcon": 7, "IsDayTime": true, "RelativeHumidity": 64,
  "UVIndex": 1, "UVIndexText": "Low", "CloudCover": 90, "ObstructionsToVisibility": "F",
  "MobileLink": "http://m.example/1", "Link": "http://example/1",
  "Temperature": {"Metric": {"Value": 5.6, "Unit": "C", "UnitType": 17},
                  "Imperial": {"Value": 42.0, "Unit": "F", "UnitType": 18}},
  "ThermaraTemperatureShade": {"Metric": {"Value": 1.0, "Unit": "C", "UnitType": 17}},
  "Past24HourTemperatureDeparture": {"Metric": {"Value": -2.0, "Unit": "C", "UnitType": 17}},
  "Wind": {"Direction": {"Degrees": 225, "Localized": "SW", "English": "SW"},
           "Speed": {"Metric": {"Value": 14.8, "Unit": "km/h", "UnitType": 7},
                     "Imperial": {"Value": 9.2, "Unit": "mi/h", "UnitType": 9}}},
  "WindGust": {"Speed": {"Metric": {"Value": 25.9, "Unit": "km/h", "UnitType": 7}}},
  "PressureTendency": {"LocalizedText": "Falling", "Code": "F"}
}, "not an observation"])";

NBCurrentConditions observation()
{
    NBCurrentConditionsParser parser;
    auto json = fixture(ObservationJson);
    auto records = parser.parseFromArray(&json);
    // A non-fatal check, since the fatal gtest macros cannot be used in a function that returns a
    // value. The next line therefore has to cope with an empty result.
    EXPECT_EQ(records.size(), 1u);
    return records.empty() ? NBCurrentConditions {} : records.front();
}

TEST(NBCurrentConditionsParser, ReadsTheObservation)
{
    auto conditions = observation();
    EXPECT_TRUE(conditions.isDayTime());
    EXPECT_FALSE(conditions.isForecast());
    EXPECT_EQ(conditions.weatherIcon(), 7);
    EXPECT_EQ(conditions.relativeHumidity(), 64);
    EXPECT_EQ(conditions.weatherText(), "Cloudy");
    EXPECT_EQ(conditions.epochDateTime(), 1416492900);
    EXPECT_EQ(conditions.thermaraShadeTemperature().metric().value(), 1.0);
    EXPECT_EQ(conditions.pastTwentyFourHourTemperatureDeparture().metric().value(), -2.0);
    EXPECT_EQ(conditions.wind().direction().localizedText(), "SW");
    EXPECT_EQ(conditions.windGust().speed().metric().value(), 25.9);
    EXPECT_EQ(conditions.pressureTendency().pressureTendencyCode(), "F");
}

TEST(NBCurrentConditionsParser, EmptyElementGivesEmptyRecord)
{
    NBCurrentConditionsParser parser;
    auto empty = fixture("{}");
    auto conditions = parser.parseRecord(&empty);
    // Plain flags and numbers fall back to false and 0, while optional members stay empty, so a
    // missing epoch time can be told from zero.
    EXPECT_FALSE(conditions.isDayTime());
    EXPECT_EQ(conditions.weatherIcon(), 0);
    EXPECT_EQ(conditions.cloudCover(), 0);
    EXPECT_FALSE(conditions.epochTime());
    EXPECT_FALSE(conditions.weatherText());
    EXPECT_FALSE(conditions.dateTime());
    EXPECT_FALSE(conditions.timeZone());
    EXPECT_EQ(conditions.temperature(), NBWeatherMeasurements {});
    EXPECT_EQ(conditions.wind(), NBWind {});
    // A null element is accepted and gives the same record as an empty object.
    EXPECT_EQ(conditions, parser.parseRecord(nullptr));
}

TEST(NBCurrentConditionsParser, LooseMemberKinds)
{
    NBCurrentConditionsParser parser;
    // Numbers and flags written as text are converted: "7" becomes 7 and "YES" becomes true.
    auto text = fixture(R"({"EpochTime": "1416492900", "WeatherIcon": "7", "IsDayTime": "YES"})");
    auto conditions = parser.parseRecord(&text);
    EXPECT_EQ(conditions.epochTime(), 1416492900.0);
    EXPECT_EQ(conditions.weatherIcon(), 7);
    EXPECT_TRUE(conditions.isDayTime());
    // An object or array is not converted, even when it holds a number; the field stays empty.
    for (const char* wrong : { R"({"EpochTime": {"a": 1}})", R"({"EpochTime": [1]})" }) {
        auto json = fixture(wrong);
        EXPECT_FALSE(parser.parseRecord(&json).epochTime()) << wrong;
    }
}

TEST(NBCurrentConditions, ObservationTimeAndZoneAreDerivedFromTheLocalText)
{
    auto conditions = observation();
    EXPECT_EQ(conditions.dateTime(), plat::Date::fromTimeIntervalSince1970(1416492900));
    // The "-05:00" at the end of the local text gives -5 * 3600 = -18000 seconds.
    EXPECT_EQ(conditions.timeZone()->secondsFromGMT(plat::Date()), -5 * 3600);

    auto unchanged = conditions;
    // Changes only the derived time, so the record must still equal its untouched copy and hash
    // alike.
    conditions.setDateTime(plat::Date::fromTimeIntervalSince1970(0));
    EXPECT_EQ(conditions.dateTime(), plat::Date::fromTimeIntervalSince1970(0));
    EXPECT_EQ(conditions, unchanged);
    EXPECT_EQ(conditions.hash(), unchanged.hash());

    // A text whose date does not parse still gives the zone of its offset.
    conditions.setLocalObservationDateTime("garbage-03:30");
    EXPECT_FALSE(conditions.dateTime());
    EXPECT_EQ(conditions.timeZone()->secondsFromGMT(plat::Date()), -12600);
}

TEST(NBCurrentConditions, DerivedFieldsAreReadySafelyAcrossThreads)
{
    // Records are shared between the cache, services and screens: reading them from several
    // threads at once must not race (the sanitizers watch this test).
    const auto conditions = observation();
    // The threads start on a record whose derived fields this test has not read yet, so the first
    // reads can coincide.
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            for (int n = 0; n < 100; ++n) {
                EXPECT_TRUE(conditions.dateTime());
                EXPECT_TRUE(conditions.timeZone());
            }
        });
    }
    // The readers hold the record by reference, so they must end before it goes out of scope.
    for (auto& reader : readers)
        reader.join();
}

TEST(NBCurrentConditions, MeasurementsFollowTheUnitSystemWithoutANewRequest)
{
    auto conditions = observation();
    {
        // Each scope restores the earlier unit system on leaving, so the two blocks do not affect
        // each other or later tests.
        ScopedUnitSystem metric(1);
        EXPECT_EQ(conditions.temperatureMeasurement().unitType(), 17);
        EXPECT_EQ(conditions.temperatureMeasurement().value(), 5.6);
    }
    {
        // The same record now answers with its imperial value, 42.0 in place of 5.6, without being
        // parsed again.
        ScopedUnitSystem imperial(0);
        EXPECT_EQ(conditions.temperatureMeasurement().unitType(), 18);
        // Reading through the base type must give the same answers as the concrete one.
        const NBConditions& common = conditions;
        EXPECT_EQ(common.temperatureMeasurement().value(), 42.0);
        EXPECT_EQ(common.weatherText(), "Cloudy");
    }
}

TEST(NBCurrentConditions, AnyStoredFieldBreaksEquality)
{
    const auto base = observation();
    // Each entry changes one stored field to something the fixture does not hold. A field left out
    // of the comparison or the hash would make its entry fail.
    std::vector<std::pair<const char*, std::function<void(NBCurrentConditions&)>>> changes = {
        { "dayTime", [](auto& c) { c.setDayTime(false); } },
        { "epochTime", [](auto& c) { c.setEpochTime(1); } },
        { "uvIndex", [](auto& c) { c.setUvIndex(9); } },
        { "localObservationDateTime", [](auto& c) { c.setLocalObservationDateTime("2014-11-20T09:16:00-05:00"); } },
        { "link", [](auto& c) { c.setLink(std::nullopt); } },
        { "precip1hr", [](auto& c) { c.setPrecip1hr(NBWeatherMeasurements {}); auto m = c.precip1hr(); m.setMetric(NBMeasurement::measurementWithValue(1, 3, "mm")); c.setPrecip1hr(m); } },
        { "windGust", [](auto& c) { c.setWindGust(NBWind {}); } },
        { "pressureTendency", [](auto& c) { c.setPressureTendency(NBPressureTendency {}); } },
    };
    for (auto& [name, change] : changes) {
        // Starts from a fresh copy each time, so a change cannot hide behind an earlier one.
        auto changed = base;
        change(changed);
        EXPECT_NE(changed, base) << name;
        EXPECT_NE(changed.hash(), base.hash()) << name;
    }
}

TEST(NBCurrentConditions, ArchiveRoundTripDerivesTheSameTime)
{
    auto conditions = observation();
    // Set to a time that differs from the local text, so that the restored record shows which of
    // the two was archived.
    conditions.setDateTime(plat::Date::fromTimeIntervalSince1970(0));
    auto data = plat::archivedData(std::vector<NBCurrentConditions> { conditions });
    auto back = plat::unarchiveArray<NBCurrentConditions>(data);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 1u);
    const auto& restored = back->front();
    // Equality holds although the two times differ, because the derived time takes no part in it.
    EXPECT_EQ(restored, conditions);
    EXPECT_EQ(restored.hash(), conditions.hash());
    // The in-memory re-timing is not stored: the restored record derives its own time again.
    EXPECT_EQ(restored.dateTime(), plat::Date::fromTimeIntervalSince1970(1416492900));
    EXPECT_EQ(restored.timeZone(), conditions.timeZone());

    auto archived = plat::KeyedArchiver::archive(conditions);
    // The derived fields must not appear in the archive at all; the checks after them fix the
    // stored kinds, a flag as a boolean and the icon as an integer.
    EXPECT_EQ(archived.find("dateTime"), nullptr);
    EXPECT_EQ(archived.find("timeZone"), nullptr);
    EXPECT_TRUE(archived.find("dayTime")->isBool());
    EXPECT_TRUE(archived.find("weatherIcon")->isInteger());
    EXPECT_NE(archived.find("pastTwentyFourHourTemperatureDeparture"), nullptr);
}

TEST(NBCurrentConditions, Description)
{
    auto description = observation().description();
    // Both ends are compared, which fixes the order of the first and last fields and the nested
    // form of a member record.
    EXPECT_TRUE(description.starts_with("<NBCurrentConditions: dayTime: 1; weatherIcon: 7; relativeHumidity: 64;"));
    EXPECT_TRUE(description.ends_with("pressureTendency: <NBPressureTendency: localizedText: Falling; code: F;>;>"));
}

}
