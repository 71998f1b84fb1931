/*
 * Checks how the warmest and coldest hours are picked for each day and over the whole list, for
 * temperature and for Thermara. The days go in as a list with an empty day at each end, so the
 * first real day is index 1. Per-day queries return the hour itself or its value, while the
 * ForExtremesType queries follow whichever type was set last.
 */
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastExtremes.h"

#include "tests/ViewControllers/ForecastCards/Hourly/NBHourlyTestSupport.h"

#include <gtest/gtest.h>

using namespace veldrin::test::hourly;

namespace {

using Hour = NBHourlyForecastExtremes::Hour;

// Hours share one timestamp, so "earliest" in these tests means the position within the day's
// list.
Hour hour(double temperature, double thermara, int unit = Celsius)
{
    return std::make_shared<NBHourlyForecast>(forecastHour(at(0), temperature, thermara, unit));
}

}

// Equal values: the earliest hour wins unless a later one is strictly warmer (maximum) or colder
// (minimum) by the other quantity.
TEST(NBHourlyForecastExtremesTest, TiesAreBrokenByTheOtherQuantity)
{
    ScopedUnitSystem metric(1);
    struct Case {
        const char* name;
        std::vector<Hour> day;
        std::size_t maxTemperature, minTemperature, maxThermara, minThermara;
    };
    // In the first case b and c tie at 22 degrees, and c wins because its Thermara is 25 against
    // 21. c and d tie at Thermara 25, and c stays because d is colder, 19 against 22.
    auto a = hour(20, 18), b = hour(22, 21), c = hour(22, 25), d = hour(19, 25);
    auto e = hour(22, 20), f = hour(22, 20);
    const std::vector<Case> cases {
        { "later 22 feels warmer", { a, b, c, d }, 2, 3, 2, 0 },
        { "equal on both: the first", { e, f }, 0, 0, 0, 0 },
        { "equal thermara: the warmer hour is its maximum", { d, c }, 1, 0, 1, 0 },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        NBHourlyForecastExtremes extremes({ {}, test.day, {} });
        // Compares pointers, not readings, so e and f count as different hours although their
        // values are equal.
        EXPECT_EQ(extremes.maxTemperatureForDay(1), test.day[test.maxTemperature]);
        EXPECT_EQ(extremes.minTemperatureForDay(1), test.day[test.minTemperature]);
        EXPECT_EQ(extremes.maxThermaraForDay(1), test.day[test.maxThermara]);
        EXPECT_EQ(extremes.minThermaraForDay(1), test.day[test.minThermara]);
        EXPECT_EQ(extremes.maxTemperatureForDay(0), nullptr);
    }
}

TEST(NBHourlyForecastExtremesTest, OverallValuesSpanAllDaysInTheUsersUnit)
{
    ScopedUnitSystem metric(1);
    // Chosen on the Fahrenheit values, reported in Celsius.
    NBHourlyForecastExtremes extremes({ {}, { hour(50, 41, Fahrenheit), hour(68, 59, Fahrenheit) }, { hour(32, 14, Fahrenheit) }, {} });
    // In Celsius the temperatures are 10, 20 and 0, and the Thermara values 5, 15 and -10.
    EXPECT_NEAR(extremes.overalMaxTemperature(), 20, 0.01);
    EXPECT_NEAR(extremes.overalMinTemperature(), 0, 0.01);
    EXPECT_NEAR(extremes.overalMaxThermara(), 15, 0.01);
    EXPECT_NEAR(extremes.overalMinThermara(), -10, 0.01);
    EXPECT_NEAR(extremes.maxTemperatureValueForDay(1), 20, 0.01);
    EXPECT_NEAR(extremes.minTemperatureValueForDay(2), 0, 0.01);
    // A day without hours gives 0, the same number as day 2's real minimum, so the value alone
    // cannot tell the two apart.
    EXPECT_EQ(extremes.maxTemperatureValueForDay(3), 0);

    struct Case {
        std::uint32_t type;
        float max, spread;
    };
    // The spread is maximum less minimum: 20 - 0 for type 0, and 15 - (-10) = 25 for type 1. Type
    // 2 has a fixed range of 100 whatever the hours hold.
    for (auto [type, max, spread] : { Case { 0, 20, 20 }, Case { 1, 15, 25 }, Case { 2, 100, 100 } }) {
        SCOPED_TRACE(type);
        extremes.setExtremesType(type);
        EXPECT_NEAR(extremes.overalMaxValueForExtremesType(), max, 0.01);
        EXPECT_NEAR(extremes.overalSpreadForExtremesType(), spread, 0.01);
    }
    // Type 2 is still set from the loop's last round, and it has no extreme hour to return for a
    // day.
    EXPECT_EQ(extremes.maxConditionForExtremesTypeForDay(1), nullptr);
    EXPECT_EQ(extremes.minValueForExtremesTypeForDay(1), 0);
}

TEST(NBHourlyForecastExtremesTest, NoHoursKeepTheStartingValues)
{
    NBHourlyForecastExtremes extremes({ {}, {} });
    // With no hours the maximum stays below the minimum, so their difference, the spread, is
    // negative.
    EXPECT_EQ(extremes.overalMaxTemperature(), -2147483648.0f);
    EXPECT_EQ(extremes.overalMinTemperature(), 2147483648.0f);
    EXPECT_EQ(extremes.overalSpreadForExtremesType(), -4294967296.0f);
    extremes.setExtremesType(NBHourlyForecastExtremes::Precipitation);
    EXPECT_EQ(extremes.overalSpreadForExtremesType(), 100);
}
