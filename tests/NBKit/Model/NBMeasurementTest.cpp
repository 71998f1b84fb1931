/*
 * Feeds small JSON fixtures to the model parsers and checks the records that come out: their
 * fields, equality, hashes, descriptions and survival of keyed archiving. A fixture is passed by
 * pointer, and a null pointer stands for no input. Tests whose result depends on the chosen units
 * set the shared preferences through a scoped object first, because parsing a wind and picking a
 * side of a measurement pair both read that shared state at the moment of the call.
 */
#include "NBKit/Model/NBDirectionParser.h"
#include "NBKit/Model/NBMeasurementParser.h"
#include "NBKit/Model/NBPressureTendencyParser.h"
#include "NBKit/Model/NBUnitPreferences.h"
#include "NBKit/Model/NBUnitUtilities.h"
#include "NBKit/Model/NBWeatherMeasurementsParser.h"
#include "NBKit/Model/NBWindParser.h"
#include "Platform/Foundation/KeyedArchive.h"
#include "tests/NBKit/Model/ModelTestSupport.h"

#include <gtest/gtest.h>

using veldrin::test::fixture;
using veldrin::test::ScopedUnitSystem;

namespace {

// Archives a record and decodes it again, so comparing the result with the input covers both
// directions. A failed decode records a test failure and yields a default record rather than
// reading an empty optional. For an input that is itself a default record, that recorded failure
// is the only sign.
template<typename Record>
Record roundTrip(const Record& record)
{
    auto data = plat::archivedData(record);
    auto back = plat::unarchiveObject<Record>(data);
    EXPECT_TRUE(back);
    return back.value_or(Record {});
}

TEST(NBMeasurementParser, ReadsValueOnlyFromNumbersAndTheCodeFromUnitType)
{
    NBMeasurementParser parser;
    // The quoted "5" is not converted, so the value stays absent, yet the unit and its type are
    // still read from the same object.
    auto json = fixture(R"({"Value": "5", "Unit": "mi", "UnitType": 17})");
    auto measurement = parser.parseRecord(&json);
    EXPECT_FALSE(measurement.value());
    EXPECT_EQ(measurement.unitType(), 17);
    EXPECT_EQ(measurement.unit(), "mi");

    auto number = fixture(R"({"Value": 12.5, "Unit": "C", "UnitType": 17})");
    EXPECT_EQ(parser.parseRecord(&number), NBMeasurement::measurementWithValue(12.5, 17, "C"));

    // Value and unit stay empty without input, while an absent unit type reads as 0.
    auto empty = parser.parseRecord(nullptr);
    EXPECT_FALSE(empty.value());
    EXPECT_EQ(empty.unitType(), 0);
    EXPECT_FALSE(empty.unit());
}

TEST(NBMeasurement, EqualityHashAndArchiveRoundTrip)
{
    // The unit text takes part in equality: the same value and type 9 with "mi/h" and "mph" are
    // two different measurements.
    auto a = NBMeasurement::measurementWithValue(5, 9, "mi/h");
    auto sameValueOtherText = NBMeasurement::measurementWithValue(5, 9, "mph");
    EXPECT_NE(a, sameValueOtherText);
    EXPECT_EQ(a, NBMeasurement::measurementWithValue(5.0, 9, "mi/h"));
    EXPECT_EQ(a.hash(), NBMeasurement::measurementWithValue(5.0, 9, "mi/h").hash());
    EXPECT_EQ(roundTrip(a), a);
    EXPECT_EQ(roundTrip(NBMeasurement {}), NBMeasurement {});
    // The description leaves out the unit text and prints the whole number 5 without decimals.
    EXPECT_EQ(a.description(), "<NBWeatherUnit: unitType: 9; value: 5;>");
}

TEST(NBWeatherMeasurementsParser, MissingSidesAreEmptyMeasurements)
{
    NBWeatherMeasurementsParser parser;
    auto json = fixture(R"({"Imperial": {"Value": 68, "Unit": "F", "UnitType": 18}})");
    auto pair = parser.parseRecord(&json);
    EXPECT_EQ(pair.imperial(), NBMeasurement::measurementWithValue(68, 18, "F"));
    // A side missing from the JSON becomes a default measurement, so a caller can read either side
    // without a check for the pair being complete.
    EXPECT_EQ(pair.metric(), NBMeasurement {});
    EXPECT_EQ(roundTrip(pair), pair);
}

TEST(NBWeatherMeasurements, SideFollowsTheUnitSystemAtEachCall)
{
    NBWeatherMeasurementsParser parser;
    auto json = fixture(R"({"Metric": {"Value": 20, "Unit": "C", "UnitType": 17},
                            "Imperial": {"Value": 68, "Unit": "F", "UnitType": 18}})");
    auto pair = parser.parseRecord(&json);
    {
        // The pair is parsed once, before a system is set. It gives type 17 here and type 18
        // below, so the side is picked on each call and not fixed by the parser.
        ScopedUnitSystem metric(1);
        EXPECT_EQ(pair.nb_measurementForCurrentUnitSystem().unitType(), 17);
    }
    {
        ScopedUnitSystem imperial(0);
        EXPECT_EQ(pair.nb_measurementForCurrentUnitSystem().unitType(), 18);
        // A pressure choice of 14 must not pull a temperature pair to its metric side: the answer
        // stays 68 with type 18.
        NBUnitPreferences::sharedPreferences()->setPressureUnit(14);
        EXPECT_EQ(pair.nb_measurementForCurrentUnitPreference(), NBMeasurement::measurementWithValue(68, 18, "F"));
    }
}

TEST(NBDirection, ReadsAsCompassTextOrDegreesByPreference)
{
    NBDirectionParser parser;
    auto json = fixture(R"({"Degrees": 225, "Localized": "SW", "English": "SW"})");
    auto direction = parser.parseRecord(&json);
    ScopedUnitSystem units(1);
    // Code 97 asks for compass text and 98 for degrees. One parsed direction answers in both
    // forms, as the preference is read on each call.
    NBUnitPreferences::sharedPreferences()->setWindDirectionUnit(97);
    EXPECT_EQ(direction.nb_localizedStringForCurrentUnitPreference(), "SW");
    NBUnitPreferences::sharedPreferences()->setWindDirectionUnit(98);
    EXPECT_EQ(direction.nb_localizedStringForCurrentUnitPreference(), "225\u00B0");
}

TEST(NBDirection, ArchivesTheLocalizedTextUnderLocalized)
{
    NBDirectionParser parser;
    // The localized and English texts differ here, so the archived value shows which of the two
    // was stored.
    auto json = fixture(R"({"Degrees": 225, "Localized": "SO", "English": "SW"})");
    auto direction = parser.parseRecord(&json);
    auto archived = plat::KeyedArchiver::archive(direction);
    ASSERT_NE(archived.find("localized"), nullptr);
    EXPECT_EQ(*archived.find("localized")->asString(), "SO");
    EXPECT_EQ(roundTrip(direction), direction);
}

TEST(NBWindParser, SingleMeasurementLandsOnTheSideOfTheUnitSystem)
{
    NBWindParser parser;
    // This speed carries its value directly, without a Metric or Imperial member. The unit system
    // decides the side, not the unit: km/h lands on the imperial side under system 0.
    auto json = fixture(R"({"Direction": {"Degrees": 90}, "Speed": {"Value": 10, "Unit": "km/h", "UnitType": 7}})");
    const auto single = NBMeasurement::measurementWithValue(10, 7, "km/h");
    {
        ScopedUnitSystem metric(1);
        auto wind = parser.parseRecord(&json);
        EXPECT_EQ(wind.speed().metric(), single);
        EXPECT_FALSE(wind.speed().imperial().value());
        EXPECT_EQ(wind.direction().degrees(), 90);
    }
    {
        ScopedUnitSystem imperial(0);
        // The JSON is parsed again because the side is settled during parsing; the earlier wind
        // would keep its metric speed.
        auto wind = parser.parseRecord(&json);
        EXPECT_EQ(wind.speed().imperial(), single);
        EXPECT_FALSE(wind.speed().metric().value());
    }
}

TEST(NBWindParser, PairedSpeedIsKeptAndTopLevelValueIgnored)
{
    NBWindParser parser;
    ScopedUnitSystem metric(1);
    // The value 99 marks the top-level measurement, so it would stand out if it replaced the
    // paired 10 or 6.2.
    auto paired = fixture(R"({"Speed": {"Value": 99, "UnitType": 7,
        "Metric": {"Value": 10, "UnitType": 7}, "Imperial": {"Value": 6.2, "UnitType": 9}}})");
    auto wind = parser.parseRecord(&paired);
    EXPECT_EQ(wind.speed().metric().value(), 10);
    EXPECT_EQ(wind.speed().imperial().value(), 6.2);

    // Pairs without values fall back to the top-level measurement.
    auto emptyPair = fixture(R"({"Speed": {"Value": 99, "UnitType": 7, "Metric": {"UnitType": 7}}})");
    EXPECT_EQ(parser.parseRecord(&emptyPair).speed().metric().value(), 99);

    auto none = parser.parseRecord(nullptr);
    EXPECT_FALSE(none.speed().metric().value());
    EXPECT_FALSE(none.speed().imperial().value());
    EXPECT_EQ(roundTrip(wind), wind);
    EXPECT_EQ(roundTrip(wind).hash(), wind.hash());
}

TEST(NBPressureTendencyParser, ReadsTextAndCode)
{
    NBPressureTendencyParser parser;
    auto json = fixture(R"({"LocalizedText": "Falling", "Code": "F"})");
    auto tendency = parser.parseRecord(&json);
    EXPECT_EQ(tendency.localizedText(), "Falling");
    EXPECT_EQ(tendency.pressureTendencyCode(), "F");
    EXPECT_EQ(roundTrip(tendency), tendency);
    EXPECT_EQ(tendency.description(), "<NBPressureTendency: localizedText: Falling; code: F;>");
}

TEST(NBUnitUtilities, ShortLabels)
{
    // Compares two labels with each other, so the test holds for whatever text types 1 and 12
    // share.
    EXPECT_EQ(NBUnitUtilities::shortStringForUnitType(12), NBUnitUtilities::shortStringForUnitType(1));
    EXPECT_EQ(NBUnitUtilities::shortStringForUnitType(7), "km/h");
    EXPECT_EQ(NBUnitUtilities::shortStringForUnitType(21), "");
    // A negative type gives an empty label instead of reading outside the known units.
    EXPECT_EQ(NBUnitUtilities::shortStringForUnitType(-1), "");
    // The measurement has no unit text of its own, so "mb" must come from its type 14.
    EXPECT_EQ(NBMeasurement::measurementWithValue(1, 14, {}).nb_localizedUnit(), "mb");
}

}
