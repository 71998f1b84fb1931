/*
 * Parses a fixed hourly answer and checks the values read, the defaults for missing members, and
 * that equality, hashes and archives agree on the result. The helper hour() supplies a fresh
 * forecast to the tests that need a full one. The choice of unit system is global to a scope, so
 * its order relative to parsing matters in these tests.
 */
#include "NBKit/Model/NBHourlyForecastParser.h"
#include "Platform/Foundation/KeyedArchive.h"
#include "tests/NBKit/Model/ModelTestSupport.h"

#include <gtest/gtest.h>

using veldrin::test::fixture;
using veldrin::test::ScopedUnitSystem;

namespace {

const char* const HourJson = R"({
  "DateTime": "2014-11-20T10:00:00-05:00", "EpochDateTime": 1416495600, "WeatherIcon": 12,
  "IconPhrase": "Showers", "PrecipitationProbability": 60, "RainProbability": 55,
  "SnowProbability": 5, "IceProbability": 1, "CloudCover": 80, "RelativeHumidity": 70,
  "UVIndex": 1, "UVIndexText": "Low", "MobileLink": "http://m.example/h", "Link": "http://example/h",
  "Temperature": {"Value": 41.0, "Unit": "F", "UnitType": 18},
  "ThermaraTemperature": {"Value": 36.0, "Unit": "F", "UnitType": 18},
  "WetBulbTemperature": {"Value": 39.0, "Unit": "F", "UnitType": 18},
  "DewPoint": {"Value": 33.0, "Unit": "F", "UnitType": 18},
  "Visibility": {"Value": 10.0, "Unit": "mi", "UnitType": 2},
  "Ceiling": {"Value": 3000.0, "Unit": "ft", "UnitType": 0},
  "TotalLiquid": {"Value": 0.02, "Unit": "in", "UnitType": 1},
  "Rain": {"Value": 0.02, "Unit": "in", "UnitType": 1},
  "Snow": {"Value": 0.0, "Unit": "in", "UnitType": 1},
  "Ice": {"Value": 0.0, "Unit": "in", "UnitType": 1},
  "Wind": {"Speed": {"Value": 9.2, "Unit": "mi/h", "UnitType": 9},
           "Direction": {"Degrees": 225, "Localized": "SW", "English": "SW"}},
  "WindGust": {"Speed": {"Value": 16.1, "Unit": "mi/h", "UnitType": 9}}
})";

// The parsed JSON is held in a local because the parser takes a pointer to it. Each call builds a
// new, equal forecast.
NBHourlyForecast hour()
{
    NBHourlyForecastParser parser;
    auto json = fixture(HourJson);
    return parser.parseRecord(&json);
}

TEST(NBHourlyForecastParser, ReadsTheHour)
{
    // Has to stand before hour(), since the wind speed is expected in the imperial half and the
    // metric half is expected to stay without a value.
    ScopedUnitSystem imperial(0);
    auto forecast = hour();
    EXPECT_TRUE(forecast.isForecast());
    // 10:00 at -05:00 is 15:00 UTC, the same instant as the epoch member.
    EXPECT_EQ(forecast.dateTime(), plat::Date::fromTimeIntervalSince1970(1416495600));
    EXPECT_EQ(forecast.timeZone()->secondsFromGMT(plat::Date()), -18000);
    EXPECT_EQ(forecast.epochDateTime(), 1416495600);
    // The weather text is filled from the "IconPhrase" member.
    EXPECT_EQ(forecast.weatherText(), "Showers");
    EXPECT_EQ(forecast.iceProbability(), 1);
    EXPECT_EQ(forecast.wetBulbTemperature().value(), 39.0);
    EXPECT_EQ(forecast.ceiling().unitType(), 0);
    EXPECT_EQ(forecast.wind().speed().imperial().value(), 9.2);
    EXPECT_FALSE(forecast.wind().speed().metric().value());
}

TEST(NBHourlyForecastParser, EmptyElementAndLooseKinds)
{
    NBHourlyForecastParser parser;
    auto empty = fixture("{}");
    auto forecast = parser.parseRecord(&empty);
    // The icon falls back to 0, whereas the date, zone, epoch and text are absent. Nested
    // measurements and winds are present but equal to default-built ones.
    EXPECT_EQ(forecast.weatherIcon(), 0);
    EXPECT_FALSE(forecast.dateTime());
    EXPECT_FALSE(forecast.timeZone());
    EXPECT_FALSE(forecast.epochDateTime());
    EXPECT_FALSE(forecast.weatherText());
    EXPECT_EQ(forecast.ice(), NBMeasurement {});
    EXPECT_EQ(forecast.windGust(), NBWind {});

    // Unlike an observation's epoch, the hour's epoch must be a number.
    auto text = fixture(R"({"EpochDateTime": "1416495600", "DateTime": "nonsense+05:30"})");
    forecast = parser.parseRecord(&text);
    EXPECT_FALSE(forecast.epochDateTime());
    EXPECT_FALSE(forecast.dateTime());
    // Date and zone are read separately from the same text: "nonsense" spoils the date, but the
    // suffix still gives 5.5 * 3600 = 19800 seconds.
    EXPECT_EQ(forecast.timeZone()->secondsFromGMT(plat::Date()), 19800);
}

TEST(NBHourlyForecast, MeasurementsStayInTheFetchedUnit)
{
    auto forecast = hour();
    // Metric is selected only after parsing, so a getter that converted to the current system
    // would no longer report unit type 18.
    ScopedUnitSystem metric(1);
    EXPECT_EQ(forecast.temperatureMeasurement().unitType(), 18);
    // Reading through the base type must give the fetched 10.0 as well.
    const NBConditions& common = forecast;
    EXPECT_EQ(common.visibilityMeasurement().value(), 10.0);
}

TEST(NBHourlyForecast, EqualityHashAndArchiveRoundTrip)
{
    auto a = hour();
    auto b = hour();
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
    b.setIceProbability(2);
    EXPECT_NE(a, b);
    // Resets b to equal a, so that the missing date alone makes the next comparison differ.
    b = a;
    b.setDateTime(std::nullopt);
    EXPECT_NE(a, b);

    // The default-built second element puts a record with absent members through the archive, and
    // the size and index checks below show that it keeps its place.
    auto data = plat::archivedData(std::vector<NBHourlyForecast> { a, NBHourlyForecast {} });
    auto back = plat::unarchiveArray<NBHourlyForecast>(data);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 2u);
    EXPECT_EQ((*back)[0], a);
    EXPECT_EQ((*back)[0].hash(), a.hash());
    EXPECT_EQ((*back)[0].timeZone(), a.timeZone());
    EXPECT_EQ((*back)[1], NBHourlyForecast {});
}

}
