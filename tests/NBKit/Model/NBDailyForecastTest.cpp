/*
 * Parses one fixed forecast answer and checks the resulting model from three sides: the values
 * read, what absent or ill-typed members turn into, and how equality, hashing and keyed archives
 * treat the result. The helper summary() turns the fixture text into a fresh forecast, which the
 * forecast tests then read, change or archive. The later tests build half days, moons and suns
 * directly or from small texts of their own. Measurements are read with a unit system selected for
 * the length of the test.
 */
#include "NBKit/Model/NBForecastSummaryParser.h"
#include "NBKit/Model/NBMoonParser.h"
#include "NBKit/Model/NBSunParser.h"
#include "Platform/Foundation/KeyedArchive.h"
#include "tests/NBKit/Model/ModelTestSupport.h"

#include <gtest/gtest.h>

using veldrin::test::fixture;
using veldrin::test::ScopedUnitSystem;

namespace {

// The answer mixes good members with ones of the wrong kind: a number and a text among the daily
// forecasts, a text in the pollen list, a number in the sources, and texts where numbers are
// expected. The assertions count what survives, so adding or removing an element here changes the
// expected sizes.
const char* const SummaryJson = R"({
  "Headline": {"EffectiveDate": "2014-11-21T07:00:00-05:00", "EffectiveEpochDate": 1416571200,
               "Severity": 4, "Text": "Snow Friday", "Category": "snow",
               "EndDate": "2014-11-21T19:00:00-05:00", "EndEpochDate": 1416614400},
  "DailyForecasts": [7, {
    "Date": "2014-11-20T07:00:00-05:00", "EpochDate": 1416484800, "HoursOfSun": 3.4,
    "Sun": {"Rise": "2014-11-20T06:52:00-05:00", "EpochRise": 1416484320,
            "Set": "2014-11-20T16:32:00-05:00", "EpochSet": 1416519120},
    "Moon": {"Rise": "2014-11-20T05:03:00-05:00", "EpochRise": 1416477780, "Set": null,
             "EpochSet": "1416522300", "Phase": "WaxingGibbous", "Age": "27"},
    "Temperature": {"Minimum": {"Value": 28.0, "Unit": "F", "UnitType": 18},
                    "Maximum": {"Value": 41.0, "Unit": "F", "UnitType": 18}},
    "AirAndPollen": [{"Name": "UVIndex", "Value": 1, "Category": "Low", "CategoryValue": 1, "Type": "x"}, "junk"],
    "Day": {"Icon": 12, "WeatherIcon": 99, "IconPhrase": "Showers", "PrecipitationProbability": 60,
            "ThunderstormProbability": 10, "HoursOfRain": 2.5, "HoursOfPrecipitation": "2",
            "Wind": {"Speed": {"Value": 9.0, "Unit": "mi/h", "UnitType": 9}},
            "Rain": {"Value": 0.1, "Unit": "in", "UnitType": 1}},
    "Sources": ["Nimbrix", 5, "Radar"]
  }, "text"]
})";

// Each call parses the text again, so two results share no parsing step and can be compared as
// independently built values.
NBForecastSummary summary()
{
    NBForecastSummaryParser parser;
    auto json = fixture(SummaryJson);
    return parser.parseRecord(&json);
}

TEST(NBForecastSummaryParser, ReadsHeadlineAndDays)
{
    // The unit system is selected before summary() parses. The single Speed measurement of the
    // wind is then expected under imperial().
    ScopedUnitSystem imperial(0);
    auto forecast = summary();
    EXPECT_EQ(forecast.effectiveDate(), plat::Date::fromTimeIntervalSince1970(1416571200));
    EXPECT_EQ(forecast.endEpochDate(), 1416614400);
    EXPECT_EQ(forecast.text(), "Snow Friday");
    EXPECT_EQ(forecast.severity(), 4);
    // Three elements are in the array, but the 7 and the "text" are no objects and are dropped.
    // The assertion ends the test here if the list is empty, before the index below is used.
    ASSERT_EQ(forecast.dailyForecasts().size(), 1u);

    const auto& day = forecast.dailyForecasts()[0];
    EXPECT_EQ(day.date(), plat::Date::fromTimeIntervalSince1970(1416484800));
    // The zone comes from the offset in the day's date text: -05:00 is -5 * 3600 = -18000 seconds.
    EXPECT_EQ(day.timeZone()->secondsFromGMT(plat::Date()), -18000);
    EXPECT_EQ(day.hoursOfSun(), 3.4);
    EXPECT_EQ(day.sun().rise(), plat::Date::fromTimeIntervalSince1970(1416484320));
    EXPECT_EQ(day.sun().epochSet(), 1416519120);
    EXPECT_EQ(day.temperature().maximum().value(), 41.0);
    // The fixture has no such member, and the getter then gives a range equal to a default-built
    // one.
    EXPECT_EQ(day.thermaraTemperature(), NBTemperatureRange {});
    // "Icon" is 12 and "WeatherIcon" is 99 in the fixture, so this pins down which of the two
    // members a half day reads.
    EXPECT_EQ(day.day().weatherIcon(), 12);
    EXPECT_EQ(day.day().hoursOfRain(), 2.5);
    // The fixture holds the text "2" here, and a text is not converted to a number for this
    // member.
    EXPECT_FALSE(day.day().hoursOfPrecipitation());
    EXPECT_EQ(day.day().wind().speed().imperial().value(), 9.0);
    EXPECT_EQ(day.day().rain().unitType(), 1);
    ASSERT_EQ(day.airAndPollen().size(), 1u);
    EXPECT_EQ(day.airAndPollen()[0].name(), "UVIndex");
    EXPECT_EQ(day.sources(), (std::vector<std::string> { "Nimbrix", "Radar" }));
}

TEST(NBForecastSummaryParser, EmptyAnswerAndMissingMembers)
{
    NBForecastSummaryParser parser;
    auto empty = fixture("{}");
    auto forecast = parser.parseRecord(&empty);
    EXPECT_EQ(forecast, NBForecastSummary {});
    EXPECT_FALSE(forecast.effectiveDate());
    // Severity has no absent state: a missing headline reads as 0, while the effective date above
    // is simply not there.
    EXPECT_EQ(forecast.severity(), 0);
    EXPECT_TRUE(forecast.dailyForecasts().empty());

    // The day is copied because summary() returns a temporary; a reference to its element would
    // dangle after this statement.
    auto day = summary().dailyForecasts()[0];
    // A day without "Night" still has an empty night half.
    EXPECT_EQ(day.night(), NBHalfDayForecast {});
    EXPECT_FALSE(day.night().iconPhrase());
    EXPECT_EQ(day.night().wind(), NBWind {});

    NBDailyForecastParser dayParser;
    // Both members are present but of the wrong kind: a text where a list is expected, and a text
    // where a number is expected.
    auto textSources = fixture(R"({"Sources": "Nimbrix", "HoursOfSun": "3.4"})");
    auto parsed = dayParser.parseRecord(&textSources);
    // Sources can be absent, which differs from an empty list. The pollen list below has no such
    // state and comes back empty.
    EXPECT_FALSE(parsed.sources());
    EXPECT_FALSE(parsed.hoursOfSun());
    EXPECT_TRUE(parsed.airAndPollen().empty());
}

TEST(NBForecastSummary, EqualityHashAndArchiveRoundTrip)
{
    auto a = summary();
    auto b = summary();
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());

    // The list and the half day are copies, so the change has to be handed back level by level:
    // half day into day, day into list, list into forecast. Without the setters b would still
    // equal a.
    auto days = b.dailyForecasts();
    auto half = days[0].day();
    half.setSnowProbability(40);
    days[0].setDay(half);
    b.setDailyForecasts(days);
    EXPECT_NE(a, b);
    // One probability two levels down must reach the hash of the whole forecast.
    EXPECT_NE(a.hash(), b.hash());

    auto data = plat::archivedData(a);
    auto back = plat::unarchiveObject<NBForecastSummary>(data);
    // Stops the test before the empty result would be dereferenced below.
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, a);
    EXPECT_EQ(back->hash(), a.hash());
    EXPECT_EQ(back->dailyForecasts()[0].sources(), a.dailyForecasts()[0].sources());
    EXPECT_EQ(back->dailyForecasts()[0].moon().phase(), 6);
}

TEST(NBHalfDayForecast, HashFoldsProbabilitiesInItsOwnOrder)
{
    // Swapping two probabilities that the hash folds in different positions changes the hash.
    NBHalfDayForecast a;
    // Both objects hold the same two numbers, 10 and 20, only swapped. A plain sum of the fields
    // would give 30 for each and could not tell them apart.
    a.setThunderstormProbability(10);
    a.setSnowProbability(20);
    NBHalfDayForecast b;
    b.setThunderstormProbability(20);
    b.setSnowProbability(10);
    EXPECT_NE(a, b);
    EXPECT_NE(a.hash(), b.hash());
}

TEST(NBMoon, PhasesAndTheirNames)
{
    struct Case {
        std::optional<std::string> code;
        int phase;
        std::optional<std::string> name;
    };
    // Codes are matched with regard to case: "waxinggibbous" is unknown, gets phase -1 and is
    // shown as it stands. With no code the phase is also -1, but there is no name either.
    const Case cases[] = {
        { "WaningGibbous", 0, "Waning Gibbous" },
        { "Last", 1, "Last Quarter" },
        { "New", 3, "New Moon" },
        { "First", 5, "First Quarter" },
        { "WaxingGibbous", 6, "Waxing Gibbous" },
        { "Full", 7, "Full Moon" },
        { "waxinggibbous", -1, "waxinggibbous" },
        { std::nullopt, -1, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code.value_or("absent"));
        NBMoon moon;
        moon.setPhaseCode(c.code);
        EXPECT_EQ(moon.phase(), c.phase);
        EXPECT_EQ(moon.localizedPhase(), c.name);
    }
}

TEST(NBSunAndMoon, ParsingEqualityAndArchive)
{
    NBMoonParser moonParser;
    // Age and EpochRise are both texts here. The age is converted to 27, the epoch is not read,
    // and the rise time still comes from its own date text.
    auto moonJson = fixture(R"({"Rise": "2014-11-20T05:03:00-05:00", "EpochRise": "1416477780", "Age": "27", "Phase": "Full"})");
    auto moon = moonParser.parseRecord(&moonJson);
    EXPECT_EQ(moon.age(), 27);
    EXPECT_FALSE(moon.epochRise());
    EXPECT_TRUE(moon.rise());
    auto older = moon;
    older.setAge(28);
    EXPECT_NE(moon, older);
    auto back = plat::unarchiveObject<NBMoon>(plat::archivedData(moon));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, moon);

    NBSunParser sunParser;
    auto empty = fixture("{}");
    auto sun = sunParser.parseRecord(&empty);
    EXPECT_FALSE(sun.rise() || sun.set() || sun.epochRise() || sun.epochSet());
    // A null pointer is accepted as input and gives the same record as an empty object.
    EXPECT_EQ(sun, sunParser.parseRecord(nullptr));
    // Writing through the base reference must change the sun itself, so the getter on sun sees the
    // 5.
    NBCelestialBody& body = sun;
    body.setEpochSet(5);
    EXPECT_EQ(sun.epochSet(), 5);
}

}
